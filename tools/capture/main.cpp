// orvalith-capture: renders the show offline, frame by frame at exact times,
// into an MP4 video (through ffmpeg), numbered PNG frames, a single still or
// a contact sheet. It drives the live program's own scene set-up, frame and
// teardown functions; only the clock and the destination differ.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "encoder.h"
#include "estimate.h"
#include "options.h"
#include "output.h"
#include "palette.h"
#include "progress.h"
#include "render.h"
#include "sheet.h"
#include "timeline.h"
#include "video.h"

namespace {

// Options are parsed first, then one of three captures runs: a still, a sheet, or a moving capture
// as video or PNG frames. Each opens an invisible window, reserves its output under a temporary
// name, sets up scenes, draws and reads back frames, and commits the output only when everything
// has succeeded; the error paths discard it. Scenes depend on GL state left by the factories
// before them, so factories are run or replayed in play order. The sheet and moving loops poll a
// flag that the signal handler sets. Exit codes are 0 for done, 1 for a failed capture, 2 for bad
// options or set-up and 130 for an interruption.
const char* const musicPath = "media/orvalith.wav";

// Written by the signal handler and read by the loops, hence the one integer type the language
// lets a handler write. Nothing else happens in the handler; clean-up is left to ordinary code.
volatile std::sig_atomic_t stopRequested = 0;

// The video of a capture in progress; global so that an exit from anywhere
// can stop its encoder before the half-written output is removed.
VideoWriter* activeVideo = nullptr;

// Runs through atexit(), so also after a normal return, when activeVideo is null again. On
// std::exit() from deeper code the local encoder it points to still exists, because exit() does
// not unwind the stack.
void cleanUpAtExit() {
    if (activeVideo) activeVideo->abort();
    removePendingOutputs();
}

void onStopSignal(int) { stopRequested = 1; }

void installSignalHandlers() {
    // Zeroed flags leave SA_RESTART off, so a blocking system call can return early with EINTR.
    // The handler stays installed: a second Ctrl-C also only sets the flag.
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // A dead encoder shows up as a failed write, not as our death.
    signal(SIGPIPE, SIG_IGN);
}

// Returns the exit status, so that callers can report and leave in one statement.
int badOptions(const std::string& message) {
    std::fprintf(stderr, "orvalith-capture: %s\n", message.c_str());
    return 2;
}

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

std::string secondsText(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

std::string rateText(long frames, double seconds) {
    char text[48];
    // A capture too short to measure shows 0.0 instead of dividing by zero.
    std::snprintf(text, sizeof text, "%.1f frames/s", seconds > 0 ? frames / seconds : 0.0);
    return text;
}

ScreenConfig captureScreen(const CaptureOptions& o) {
    ScreenConfig screen;
    screen.width = o.width;
    screen.height = o.height;
    screen.fullscreen = false;
    return screen;
}

// Window plus size check; null after printing the reason.
GLFWwindow* openWindowFor(const CaptureOptions& o) {
    GLFWwindow* window = openCaptureWindow(captureScreen(o));
    std::string error;
    if (!checkCaptureSize(window, o.width, o.height, error)) {
        // The window is closed here on a size mismatch, so a caller that gets null has nothing to
        // release and just returns 2.
        closeCaptureWindow(window);
        badOptions(error);
        return nullptr;
    }
    return window;
}

// The scene built as the show builds it, after the factories before it.
SceneRun setUpChosenScene(const SceneChoice& choice, const ScreenConfig& screen, std::vector<float>& earlier) {
    // A scene at position 3 replays factories 0 to 2 and gets their durations in `earlier`. A test
    // scene has a negative position, so nothing is replayed and `earlier` stays empty.
    earlier = replayFactories(scenes, choice.position > 0 ? choice.position : 0);
    return setUpScene(choice.entry->factory, choice.cameraNumber, screen);
}

bool timeInScene(double time, float duration) {
    // Compared in float, because the duration is one. 22.3f is slightly below the double 22.3, so
    // without the cast a time typed as exactly the scene's length could be refused.
    return time >= 0 && static_cast<float>(time) <= duration;
}

int captureStill(const CaptureOptions& o) {
    const SceneChoice choice = findScene(o.sceneName);
    GLFWwindow* window = openWindowFor(o);
    if (!window) return 2;
    PendingFile file;
    std::string error;
    // Reserved before anything is rendered, so an unusable path is reported without waiting for a
    // scene to be built.
    if (!reserveOutput(o.output, file, error)) {
        closeCaptureWindow(window);
        return badOptions(error);
    }
    std::vector<float> earlier;
    SceneRun run = setUpChosenScene(choice, captureScreen(o), earlier);
    const float duration = run.scene.duration;
    // The length is known only once the scene is built, so --time cannot be checked with the other
    // options, and this exit has to undo the scene, the window and the reservation.
    if (!timeInScene(o.time, duration)) {
        tearDownScene(run);
        closeCaptureWindow(window);
        discardOutput(file);
        return badOptions("--time " + secondsText(o.time) + " is outside " + o.sceneName + ", which runs from 0 to " +
                          secondsText(writtenSeconds(duration)) + " s");
    }
    drawSceneFrame(run, static_cast<float>(o.time), o.width, o.height);
    // The pixels are read while the context still exists. Encoding needs only this copy, so the
    // window can go first.
    const Image frame = readFrame(o.width, o.height);
    tearDownScene(run);
    closeCaptureWindow(window);

    const std::vector<uint8_t> png = encodePng(frame);
    if (png.empty()) error = "cannot encode the still as PNG";
    // The chain stops at the first failing step, whose message stays in `error`; the commit is
    // reached only after the complete PNG has been written.
    if (png.empty() || !writeWhole(file, png, error) || !commitOutput(file, error)) {
        discardOutput(file);
        std::fprintf(stderr, "orvalith-capture: %s; nothing was written\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "orvalith-capture: wrote %s: %s at %s s, %s\n", o.output.c_str(), o.sceneName.c_str(),
                 secondsText(o.time).c_str(), sizeText(o.width, o.height).c_str());
    return 0;
}

int captureSheet(const CaptureOptions& o) {
    GLFWwindow* window = openWindowFor(o);
    if (!window) return 2;
    PendingFile file;
    std::string error;
    if (!reserveOutput(o.output, file, error)) {
        closeCaptureWindow(window);
        return badOptions(error);
    }
    const ScreenConfig screen = captureScreen(o);
    // Ten scenes with three moments each make 30 cells, and the bar advances by cells.
    Progress progress = startProgress(10 * 3, isatty(STDERR_FILENO) == 1);
    std::vector<SheetCell> cells;
    // Scene after scene in play order, so each inherits the GL state of the
    // factories before it as in the show.
    for (int k = 0; k < 10 && !stopRequested; ++k) {
        SceneRun run = setUpScene(scenes[k].factory, k + 1, screen);
        // A moment is a fraction of the scene's own length: 0.5 in a scene of 20 s is drawn at 10
        // s. The stop flag is not looked at in here, so an interrupt takes effect once the current
        // scene has its cells.
        for (float moment : sheetMoments) {
            const float time = moment * run.scene.duration;
            drawSceneFrame(run, time, o.width, o.height);
            cells.push_back({readFrame(o.width, o.height), momentLabel(scenes[k].name, time)});
            advanceProgress(progress, static_cast<long>(cells.size()));
        }
        tearDownScene(run);
    }
    closeCaptureWindow(window);

    // A signal during the last scene also ends here: the loop has run its course, but the sheet is
    // still given up.
    bool ok = !stopRequested;
    if (!ok) error = "interrupted";
    // Declared outside the block because the closing message reports the sheet's size.
    Image sheet;
    if (ok) {
        sheet = makeSheet(cells, sheetLayout(o.width, o.height));
        const std::vector<uint8_t> png = encodeIndexedPng(quantizeImage(sheet));
        if (png.empty()) error = "cannot encode the sheet as PNG";
        ok = !png.empty() && writeWhole(file, png, error) && commitOutput(file, error);
    }
    if (!ok) {
        discardOutput(file);
        finishProgress(progress, "orvalith-capture: " + error + "; nothing was written");
        // 130 is the shells' convention for an end by Ctrl-C, 128 plus signal number 2; here it
        // stands for all three handled signals.
        return stopRequested ? 130 : 1;
    }
    finishProgress(progress, "orvalith-capture: wrote " + o.output + ": 10 scenes at 20, 50 and 80 %, " +
                                 sizeText(sheet.width, sheet.height) + ", in " +
                                 clockText(elapsedSeconds(progress)));
    return 0;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The sample behind --estimate: each scene of the plan set up, drawn and
// torn down as the capture will do it, timed to the finished frame. Every
// bit of GL state the scenes touch is put back afterwards, so the capture
// itself starts from where it would have without the sample.
std::vector<SceneCost> measureSample(const std::vector<SceneSample>& plan, const Timeline& timeline,
                                     const SceneChoice* single, const ScreenConfig& screen) {
    // One entry per scene of the timeline, sampled or not; scenes outside the plan, or not reached
    // before an interrupt, keep zero costs.
    std::vector<SceneCost> costs(timeline.durations.size());
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    int nextFactory = 0;
    for (const SceneSample& s : plan) {
        // Leaves by break and not by return, so that both attribute stacks are popped below.
        if (stopRequested) break;
        if (!single) {
            // Only the factories between two sampled scenes are replayed, since setUpScene() runs
            // the scene's own. If scene 2 was sampled last, nextFactory is 3, and going on to
            // scene 5 replays 3 and 4.
            replayFactories(scenes + nextFactory, s.scene - nextFactory);
            nextFactory = s.scene + 1;
        }
        // Started after the replay, so the factories of skipped scenes are not charged to this
        // one.
        const auto start = std::chrono::steady_clock::now();
        SceneRun run = single ? setUpScene(single->entry->factory, single->cameraNumber, screen)
                              : setUpScene(scenes[s.scene].factory, s.scene + 1, screen);
        SceneCost& cost = costs[static_cast<size_t>(s.scene)];
        for (size_t i = 0; i < s.frames.size(); ++i) {
            const auto frameStart = std::chrono::steady_clock::now();
            drawSceneFrame(run, frameTime(timeline, s.frames[i]).time, screen.width, screen.height);
            // Waits for the GPU. Without it the clock would measure little more than handing over
            // the commands.
            glFinish();
            // Frame 0 is timed from before the set-up, the others each on their own. With 4
            // frames, each of the last three adds a third of its time, which gives their mean. A
            // single frame never reaches the division by size - 1, and frameSeconds stays 0.
            if (i == 0) cost.setUpSeconds = secondsSince(start);
            else cost.frameSeconds += secondsSince(frameStart) / static_cast<double>(s.frames.size() - 1);
        }
        tearDownScene(run);
    }
    glPopClientAttrib();
    glPopAttrib();
    // Bindings are no part of the attribute stacks: back to none, as the
    // window starts.
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return costs;
}

int captureMoving(const CaptureOptions& o) {
    const bool video = o.mode == CaptureMode::Video;
    // Missing tools and files are reported before a window is opened or an output reserved.
    if (video) {
        if (!findProgram("ffmpeg"))
            return badOptions("ffmpeg was not found on PATH: install Debian's ffmpeg package "
                              "(apt-get install ffmpeg), or write PNG frames with --frames DIR");
        if (access(musicPath, R_OK) != 0)
            return badOptions(std::string("cannot read the sound track ") + musicPath +
                              ": run from the build directory, where the build generates it");
    }
    GLFWwindow* window = openWindowFor(o);
    if (!window) return 2;
    PendingFile file;
    PendingDirectory dir;
    std::string error;
    // Only one of `file` and `dir` is reserved, depending on the mode. The shared failure paths
    // below still pass both to their discard functions.
    if (video ? !reserveOutput(o.output, file, error) : !reserveDirectory(o.output, dir, error)) {
        closeCaptureWindow(window);
        return badOptions(error);
    }
    const ScreenConfig screen = captureScreen(o);

    // The frames' clock: the whole show, or one scene on its own, whose music
    // starts where the show reaches that scene (test scenes: at 0). A scene
    // on its own is set up here, unless a sample comes first: then it is set
    // up in the loop, like the scenes of the show.
    Timeline timeline;
    // Seconds into the sound track at which the timeline's time 0 lies; stays 0 for the whole
    // show.
    double musicOffset = 0;
    SceneRun run;
    // The timeline index of the scene that is set up now, -1 for none. Every exit tears down a
    // scene only if this is not negative.
    int current = -1;
    // Its entry stays null when the whole show is captured; the code below tells the two cases
    // apart by that.
    SceneChoice single;
    if (o.sceneName.empty()) {
        timeline = makeTimeline(surveyDurations(scenes, 10), o.fps);
    } else {
        single = findScene(o.sceneName);
        std::vector<float> earlier;
        float duration = 0;
        if (o.estimate) {
            earlier = replayFactories(scenes, single.position > 0 ? single.position : 0);
            duration = surveyDurations(single.entry, 1).front();
        } else {
            run = setUpChosenScene(single, screen, earlier);
            // A lone scene has index 0 in its own timeline, so the frame loop finds it already
            // current and does not build it a second time.
            current = 0;
            duration = run.scene.duration;
        }
        timeline = makeTimeline({duration}, o.fps);
        // The earlier scenes go through makeTimeline() at the same frame rate as the show's, so
        // the music offset follows the same rules as the show's own cuts.
        musicOffset = timelineLength(makeTimeline(earlier, o.fps));
    }
    // Must come before the frame count, the sample plan and the music start, which all depend on
    // the narrowed range.
    if (!restrictTimeline(timeline, o.hasFrom, o.from, o.hasTo, o.to, error)) {
        if (current >= 0) tearDownScene(run);
        closeCaptureWindow(window);
        discardOutput(file);
        discardDirectory(dir);
        return badOptions(error);
    }
    const long frames = frameCount(timeline);

    std::vector<double> expected;
    if (o.estimate) {
        const std::vector<SceneSample> plan = samplePlan(timeline);
        long sampled = 0;
        for (const SceneSample& s : plan) sampled += static_cast<long>(s.frames.size());
        std::fprintf(stderr, "orvalith-capture: timing %ld frames of %zu scene%s for an estimate...\n", sampled,
                     plan.size(), plan.size() == 1 ? "" : "s");
        const auto start = std::chrono::steady_clock::now();
        // The result has one entry more than there are frames, from 0 frames to all of them, so
        // back() is the whole capture's time. It stays empty without --estimate.
        expected = expectedTimes(timeline, measureSample(plan, timeline, single.entry ? &single : nullptr, screen));
        std::fprintf(stderr, "orvalith-capture: %ld frames of %s at %d fps will take %s to render (sample: %s)\n",
                     frames, sizeText(o.width, o.height).c_str(), o.fps, roughDuration(expected.back()).c_str(),
                     clockText(secondsSince(start)).c_str());
    }

    VideoWriter encoder;
    if (video) {
        VideoSettings settings;
        settings.width = o.width;
        settings.height = o.height;
        settings.fps = o.fps;
        settings.music = musicPath;
        // The scene's place in the track plus the part skipped by --from: with an offset of 37.6 s
        // and a first frame of 120 at 60 fps, the music starts at 39.6 s.
        settings.musicStart = musicOffset + static_cast<double>(timeline.firstFrame) / o.fps;
        // Derived from the frame count, so sound and picture end together: 600 frames at 60 fps
        // take 10 s.
        settings.length = static_cast<double>(frames) / o.fps;
        settings.output = file.temporary;
        if (!encoder.start(ffmpegArguments(settings), o.width, o.height, error)) {
            if (current >= 0) tearDownScene(run);
            closeCaptureWindow(window);
            discardOutput(file);
            return badOptions(error);
        }
        // Set only after a successful start, so the early return above leaves no pointer to a
        // local object behind.
        activeVideo = &encoder;
    }

    Progress progress = startProgress(frames, isatty(STDERR_FILENO) == 1, stderr, expected);
    bool ok = !stopRequested;
    if (!ok) error = "interrupted";
    int nextFactory = 0;
    // lastFrame is included. `j` counts from the timeline's start, not from the range's, so a
    // frame keeps its time whatever --from says.
    for (long j = timeline.firstFrame; ok && j <= timeline.lastFrame; ++j) {
        if (stopRequested) {
            error = "interrupted";
            ok = false;
            break;
        }
        const FrameTime at = frameTime(timeline, j);
        if (at.scene != current) {
            // Scenes without a frame in the range still run their factories,
            // for the state they leave.
            if (current >= 0) tearDownScene(run);
            if (single.entry) {
                run = setUpScene(single.entry->factory, single.cameraNumber, screen);
            } else {
                // If the range begins in scene 4, nextFactory is still 0 and factories 0 to 3 run
                // here; when one scene follows directly on another the count is 0.
                replayFactories(scenes + nextFactory, at.scene - nextFactory);
                run = setUpScene(scenes[at.scene].factory, at.scene + 1, screen);
                nextFactory = at.scene + 1;
            }
            current = at.scene;
        }
        drawSceneFrame(run, at.time, o.width, o.height);
        if (video) {
            // No pixels are passed in, so this has to follow the drawing of the same frame, while
            // the context is current.
            ok = encoder.addFrame(error);
        } else {
            const Image frame = readFrame(o.width, o.height);
            const std::vector<uint8_t> png = encodePng(frame);
            if (png.empty()) error = "cannot encode a frame as PNG";
            // File numbers count from the start of the range: a capture that begins at frame 120
            // still writes number 0 first.
            ok = !png.empty() && writeIntoDirectory(dir, frameFileName(j - timeline.firstFrame), png, error);
        }
        advanceProgress(progress, j - timeline.firstFrame + 1);
    }
    // Before the window closes, because releasing GL objects needs its context.
    if (current >= 0) tearDownScene(run);
    closeCaptureWindow(window);
    if (video) {
        // The encoder is ended before the commit below, as it writes to the temporary file that
        // the commit puts in place. The global pointer is cleared because the encoder goes out of
        // scope on return.
        if (ok) ok = encoder.finish(error);
        else encoder.abort();
        activeVideo = nullptr;
    }
    if (ok) ok = video ? commitOutput(file, error) : commitDirectory(dir, error);
    if (!ok) {
        discardOutput(file);
        discardDirectory(dir);
        finishProgress(progress, "orvalith-capture: " + error + "; nothing was written");
        return stopRequested ? 130 : 1;
    }
    const double took = elapsedSeconds(progress);
    finishProgress(progress, "orvalith-capture: wrote " + o.output + ": " + std::to_string(frames) + " frames of " +
                                 sizeText(o.width, o.height) + " at " + std::to_string(o.fps) + " fps (" +
                                 secondsText(static_cast<double>(frames) / o.fps) + " s) in " + clockText(took) +
                                 ", " + rateText(frames, took));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed = parseCaptureOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) return badOptions(parsed.error);
    const CaptureOptions& o = parsed.options;
    installSignalHandlers();
    // Registered before any capture starts, so that no reserved output can exist without its
    // clean-up.
    std::atexit(cleanUpAtExit);
    switch (o.mode) {
    case CaptureMode::Help: std::fputs(helpText(displayCommand()).c_str(), stdout); return 0;
    case CaptureMode::Still: return captureStill(o);
    case CaptureMode::Sheet: return captureSheet(o);
    case CaptureMode::Video:
    case CaptureMode::Frames: return captureMoving(o);
    }
    return 2;
}
