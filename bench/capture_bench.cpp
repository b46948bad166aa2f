// What a video capture costs beyond drawing: the same frames of every scene
// drawn alone (drawSceneFrame and glFinish) and through orvalith-capture's
// video path (drawSceneFrame, read-back, the frame queue and ffmpeg writing
// an MP4), at 960x540 by default, and the two rates side by side.
//
// Each scene is set up once and drawn alone, captured, and drawn alone
// again, so that both rates come from the same minutes of a machine whose
// load changes; its frames are runs of consecutive frames at 30 fps (the
// encoder's work depends on how much changes from frame to frame) at 20, 50
// and 80 % of its length. The capture of a scene ends when the encoder has
// every frame and has stopped working on them (its processor time stops
// growing); the encoder's final flush is timed and counted with the total.
// Processor time per frame, ours (with the renderer's threads) and the
// encoder's, is printed as well: on a shared machine it is the steadier
// measure of what each path costs.
//
//   cd build && ../scripts/with-display.sh ./bench/capture_bench
//   ./bench/capture_bench --frames 12 --scenes outro,cuckoo --preset medium --crf 18
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "encoder.h"
#include "options.h"
#include "progress.h"
#include "render.h"
#include "video.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
    int width = 960;
    int height = 540;
    int fps = 30;
    int framesPerScene = 24;  // in three runs of consecutive frames
    std::vector<int> scenes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    VideoSettings video;
};

struct Cost {
    long frames = 0;
    double wall = 0;     // seconds
    double ours = 0;     // processor seconds of this process, every thread
    double encoder = 0;  // processor seconds of ffmpeg

    void add(const Cost& c) {
        frames += c.frames;
        wall += c.wall;
        ours += c.ours;
        encoder += c.encoder;
    }
    double rate() const { return wall > 0 ? frames / wall : 0; }
    double cpuPerFrame() const { return frames > 0 ? 1000 * (ours + encoder) / frames : 0; }
};

double processCpu() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// User and system time of a child process so far, from /proc.
double childCpu(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    // Fields after the command name: state is field 3, utime 14, stime 15.
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size() && fields.size() < 13) {
        const size_t space = text.find(' ', at);
        fields.push_back(text.substr(at, space - at));
        if (space == std::string::npos) break;
        at = space + 1;
    }
    if (fields.size() < 13) return 0;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / tick;
}

// Waits until the encoder's processor time has stopped growing for a while;
// returns when it last grew (a tick of 10 ms is the finest it shows).
Clock::time_point encoderIdle(pid_t pid) {
    double last = childCpu(pid);
    Clock::time_point lastChange = Clock::now();
    while (Clock::now() - lastChange < std::chrono::milliseconds(250)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const double now = childCpu(pid);
        if (now != last) {
            last = now;
            lastChange = Clock::now();
        }
    }
    return lastChange;
}

// Runs of consecutive frames at 20, 50 and 80 % of the scene.
std::vector<float> sceneTimes(float duration, int frames, int fps) {
    std::vector<float> times;
    const float starts[3] = {0.2f, 0.5f, 0.8f};
    for (int run = 0; run < 3; ++run) {
        const int count = frames / 3 + (run < frames % 3 ? 1 : 0);
        for (int i = 0; i < count; ++i) times.push_back(duration * starts[run] + static_cast<float>(i) / fps);
    }
    return times;
}

Cost drawAlone(const SceneRun& run, const std::vector<float>& times, const Settings& s) {
    Cost c;
    const double cpu0 = processCpu();
    const auto t0 = Clock::now();
    for (float t : times) {
        drawSceneFrame(run, t, s.width, s.height);
        glFinish();
    }
    c.wall = seconds(t0, Clock::now());
    c.ours = processCpu() - cpu0;
    c.frames = static_cast<long>(times.size());
    return c;
}

Cost capture(const SceneRun& run, const std::vector<float>& times, const Settings& s, VideoWriter& video) {
    Cost c;
    std::string error;
    const double cpu0 = processCpu();
    const double encoder0 = childCpu(video.encoderPid());
    const auto t0 = Clock::now();
    for (float t : times) {
        drawSceneFrame(run, t, s.width, s.height);
        if (!video.addFrame(error)) {
            std::fprintf(stderr, "capture_bench: %s\n", error.c_str());
            std::exit(1);
        }
    }
    if (!video.drain(error)) {
        std::fprintf(stderr, "capture_bench: %s\n", error.c_str());
        std::exit(1);
    }
    c.wall = seconds(t0, encoderIdle(video.encoderPid()));
    c.ours = processCpu() - cpu0;
    c.encoder = childCpu(video.encoderPid()) - encoder0;
    c.frames = static_cast<long>(times.size());
    return c;
}

// Wall-clock rates (drawing alone before and after the capture, the capture)
// and the capture's against drawing's, then processor time per frame:
// drawing alone, the capture's own (renderer, read-back, queue) and the
// encoder's, and the ratio they give, which is what the rates would show on
// a machine with nothing else to do.
void printRow(const char* name, const Cost& first, const Cost& second, const Cost& captured) {
    Cost alone = first;
    alone.add(second);
    char again[16] = "";
    if (second.frames > 0) std::snprintf(again, sizeof again, "%.2f", second.rate());
    std::printf("%-15s %6ld %8.2f %8s %9.2f %7.3f %10.1f %10.1f %9.1f %7.3f\n", name, captured.frames, first.rate(),
                again, captured.rate(), alone.rate() > 0 ? captured.rate() / alone.rate() : 0, alone.cpuPerFrame(),
                captured.frames ? 1000 * captured.ours / captured.frames : 0,
                captured.frames ? 1000 * captured.encoder / captured.frames : 0,
                captured.cpuPerFrame() > 0 ? alone.cpuPerFrame() / captured.cpuPerFrame() : 0);
}

std::string loadAverage() {
    char load[64] = "?";
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(load, sizeof load, f)) std::strcpy(load, "?");
        std::fclose(f);
    }
    load[std::strcspn(load, "\n")] = 0;
    return load;
}

// Processor seconds of the children waited for so far: the encoder, once
// it has exited.
double exitedChildrenCpu() {
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

bool parse(int argc, char** argv, Settings& s) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!v) return false;
        ++i;
        if (a == "--size") {
            if (std::sscanf(v, "%dx%d", &s.width, &s.height) != 2 || s.width < 2 || s.height < 2) return false;
            s.width &= ~1;
            s.height &= ~1;
        } else if (a == "--frames") {
            s.framesPerScene = std::atoi(v);
            if (s.framesPerScene < 1) return false;
        } else if (a == "--preset") {
            s.video.preset = v;
        } else if (a == "--crf") {
            s.video.crf = std::atoi(v);
        } else if (a == "--scenes") {
            s.scenes.clear();
            std::string list = std::string(v) + ",";
            for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1) {
                const SceneChoice c = findScene(list.substr(at, comma - at));
                if (!c.entry || c.position < 0) return false;
                s.scenes.push_back(c.position);
            }
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!parse(argc, argv, s)) {
        std::fprintf(stderr,
                     "usage: capture_bench [--size WxH] [--frames N] [--scenes a,b,...] [--preset P] [--crf N]\n");
        return 2;
    }
    if (chdir(ORVALITH_RUN_DIR) != 0) {
        std::perror(ORVALITH_RUN_DIR);
        return 1;
    }
    ScreenConfig screen;
    screen.width = s.width;
    screen.height = s.height;
    GLFWwindow* window = openCaptureWindow(screen);

    char output[] = "/tmp/capture-bench-XXXXXX.mp4";
    const int fd = mkstemps(output, 4);
    if (fd < 0) {
        std::perror("mkstemps");
        return 1;
    }
    close(fd);
    s.video.width = s.width;
    s.video.height = s.height;
    s.video.fps = s.fps;
    s.video.music = "media/orvalith.wav";
    s.video.length = static_cast<double>(s.framesPerScene) * static_cast<double>(s.scenes.size()) / s.fps;
    s.video.output = output;
    VideoWriter video;
    std::string error;
    if (!video.start(ffmpegArguments(s.video), s.width, s.height, error)) {
        std::fprintf(stderr, "capture_bench: %s\n", error.c_str());
        return 1;
    }

    std::printf("%dx%d, %d frames a scene at %d fps; x264 preset %s, crf %d; %ld processors, load %s\n", s.width,
                s.height, s.framesPerScene, s.fps, s.video.preset.c_str(), s.video.crf,
                sysconf(_SC_NPROCESSORS_ONLN), loadAverage().c_str());
    std::printf("%-15s %6s %8s %8s %9s %7s %10s %10s %9s %7s\n", "", "", "drawing", "drawing", "capture", "",
                "drawing", "capture", "encoder", "cpu");
    std::printf("%-15s %6s %8s %8s %9s %7s %10s %10s %9s %7s\n", "scene", "frames", "fps", "again", "fps", "ratio",
                "cpu ms/f", "cpu ms/f", "cpu ms/f", "ratio");
    std::fflush(stdout);

    Cost aloneTotal, capturedTotal;
    // Seconds the scenes' frames in the show would take each way.
    double showAlone = 0, showCaptured = 0;
    int next = 0;
    for (int position : s.scenes) {
        // The GL state the show has when it reaches the scene.
        if (position < next) {
            next = 0;
            glEnable(GL_DEPTH_TEST);
        }
        replayFactories(scenes + next, position - next);
        next = position + 1;
        SceneRun run = setUpScene(scenes[position].factory, position + 1, screen);
        const std::vector<float> times = sceneTimes(run.scene.duration, s.framesPerScene, s.fps);
        // The first frames build the driver's machine code: not part of either.
        for (int i = 0; i < 2; ++i) drawSceneFrame(run, times.front(), s.width, s.height);
        glFinish();

        const Cost before = drawAlone(run, times, s);
        const Cost captured = capture(run, times, s, video);
        const Cost after = drawAlone(run, times, s);
        const double showFrames = run.scene.duration * s.fps;
        tearDownScene(run);
        printRow(scenes[position].name, before, after, captured);
        std::fflush(stdout);
        aloneTotal.add(before);
        aloneTotal.add(after);
        capturedTotal.add(captured);
        showAlone += showFrames * (before.wall + after.wall) / static_cast<double>(before.frames + after.frames);
        showCaptured += showFrames * captured.wall / static_cast<double>(captured.frames);
    }

    // The flush: the frames the encoder still holds for its look-ahead.
    const auto t0 = Clock::now();
    const double cpu0 = processCpu();
    if (!video.finish(error)) {
        std::fprintf(stderr, "capture_bench: %s\n", error.c_str());
        return 1;
    }
    Cost flush;
    flush.wall = seconds(t0, Clock::now());
    flush.ours = processCpu() - cpu0;
    capturedTotal.add(flush);
    // The encoder's whole life, flush included, now that it has exited.
    capturedTotal.encoder = exitedChildrenCpu();
    printRow("all, flush too", aloneTotal, Cost(), capturedTotal);
    std::printf("drawing alone %.2f frames/s, video capture %.2f frames/s: %.0f %% (final flush %.2f s);\n"
                "by processor time %.1f and %.1f ms a frame: %.0f %%\n",
                aloneTotal.rate(), capturedTotal.rate(), 100 * capturedTotal.rate() / aloneTotal.rate(), flush.wall,
                aloneTotal.cpuPerFrame(), capturedTotal.cpuPerFrame(),
                100 * aloneTotal.cpuPerFrame() / capturedTotal.cpuPerFrame());
    std::printf("these scenes at their length in the show: %s drawing alone, %s captured: %.0f %%\n",
                clockText(showAlone).c_str(), clockText(showCaptured).c_str(), 100 * showAlone / showCaptured);
    closeCaptureWindow(window);
    unlink(output);
    return 0;
}
