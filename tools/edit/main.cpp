// orvalith-edit: the show in a window with a timeline to move on, the music in
// step, and shaders that reload while they are edited. Same program, same GL
// context and the same set-up, frame and teardown calls as the live demo and
// the capture tool; only the clock, the keys and the file watching are its
// own. See the README's "Working on a scene".
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/show.h"
#include "driver/window.h"
#include "editoptions.h"
#include "image.h"
#include "music.h"
#include "options.h"
#include "output.h"
#include "playhead.h"
#include "render.h"
#include "rundir.h"
#include "stage.h"
#include "status.h"
#include "watcher.h"

#ifndef ORVALITH_EDIT_SHADER_DIR
#define ORVALITH_EDIT_SHADER_DIR ""
#endif

namespace {

// Saves often come as a few events in a row (a rename away and a new file);
// the reload waits this long after the last one.
constexpr double settleSeconds = 0.02;
// While paused, how often the loop wakes to look at the files.
constexpr double idleWaitSeconds = 0.01;

// The handler does no more than store the number, which is what a signal handler may safely do
// with this type. The main loop tests it once a pass, and the end of main raises the same signal
// again.
volatile std::sig_atomic_t stopSignal = 0;
void onStopSignal(int signal) { stopSignal = signal; }

// Global because an atexit handler takes no arguments. It is filled by makeRunDirectory and
// emptied once main has removed the directory itself; removeRunDirectory returns at once on an
// empty path, so the handler then does nothing.
std::string runDirectory;
void removeRunDirectoryAtExit() { removeRunDirectory(runDirectory.c_str()); }

void installSignalHandlers() {
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// Gives 2 for a command line that cannot be used; failures of the surroundings, such as no display
// or no run directory, return 1 from main.
int badOptions(const std::string& message) {
    std::fprintf(stderr, "orvalith-edit: %s\n", message.c_str());
    return 2;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Resolves links as well, so a name read through the run directory comes out as the real file
// being edited. realpath needs the file to exist; for a missing one the path is returned as given.
std::string absolutePath(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

std::string currentDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

// The directory set at build time wins while it exists on this machine; otherwise the shaders
// beside the program's working directory are used.
std::string defaultShaderDirectory(const std::string& runDir) {
    const std::string source = ORVALITH_EDIT_SHADER_DIR;
    if (!source.empty() && isDirectory(source)) return source;
    return runDir + "/shaders";
}

// %g drops trailing zeros and keeps six significant digits, so 15.6 prints as 15.6 and 20.0 as 20.
std::string secondsText(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

// Keys arrive in GLFW's callback and are acted on in the loop, where GL
// calls belong.
struct KeyPress {
    int key;
    int mods;
};
// GLFW calls onKey from inside its poll and wait functions, on the loop's own thread, so the queue
// needs no lock. The loop empties it after handling the keys of a pass.
std::vector<KeyPress> keyQueue;

void onKey(GLFWwindow*, int key, int, int action, int mods) {
    // Holding a key repeats the moves only: a held Space or Page Down must
    // not toggle on and off or run through the scenes.
    const bool move =
        key == GLFW_KEY_LEFT || key == GLFW_KEY_RIGHT || key == GLFW_KEY_COMMA || key == GLFW_KEY_PERIOD;
    if (action == GLFW_PRESS || (action == GLFW_REPEAT && move)) keyQueue.push_back({key, mods});
}

// Puts the file's name before each line of a shader log, so that a message still names its file
// when read alone. A log of "a", an empty line and "b" prints two lines.
void printProblems(const StageReport& report) {
    for (const ShaderProblem& p : report.problems) {
        const std::string file = absolutePath(p.file);
        std::fprintf(stderr, "orvalith-edit: %s %s\n", file.c_str(), p.what.c_str());
        size_t start = 0;
        while (start < p.log.size()) {
            size_t end = p.log.find('\n', start);
            // A last line without a newline ends at the end of the log.
            if (end == std::string::npos) end = p.log.size();
            if (end > start)
                std::fprintf(stderr, "%s: %s\n", file.c_str(), p.log.substr(start, end - start).c_str());
            start = end + 1;
        }
    }
    if (!report.problems.empty())
        std::fprintf(stderr, "orvalith-edit: %s\n",
                     report.fellBack ? "the last good shaders play on; the next good save takes effect"
                                     : "no good version of this scene yet; the next good save takes effect");
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedEditOptions parsed = parseEditOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) return badOptions(parsed.error);
    const EditOptions& o = parsed.options;
    // Taken before the chdir below. Relative media and still paths are meant from here, not from
    // the run directory the process moves into.
    const std::string startDir = currentDirectory();
    if (o.help) {
        std::fputs(editHelpText(defaultShaderDirectory(startDir)).c_str(), stdout);
        return 0;
    }
    // Has to be absolute: it becomes the target of symbolic links, and a relative target would be
    // looked up from the link's own directory.
    const std::string shaderDir =
        absolutePath(o.shaders.empty() ? defaultShaderDirectory(startDir) : o.shaders);
    if (!isDirectory(shaderDir)) return badOptions("--shaders " + shaderDir + " is not a directory");
    const std::string mediaDir = startDir + "/media";
    if (!isDirectory(mediaDir))
        std::fprintf(stderr,
                     "orvalith-edit: no media/ in %s: run from the build directory; scenes play without "
                     "their meshes, textures and music\n",
                     startDir.c_str());

    // The scene and its table: the show, or a test scene alone.
    const SceneChoice choice = o.sceneName.empty() ? findScene(scenes[0].name) : findScene(o.sceneName);
    // A negative position marks a scene outside the show's table. It is then played as a table of
    // one, with index 0, so the rest of the loop needs no special case for it.
    const bool testScene = choice.position < 0;
    const PlayEntry* table = testScene ? choice.entry : scenes;
    // The table is indexed up to this size, so the number must not exceed the entries in scenes.
    const int tableSize = testScene ? 1 : 10;
    // Camera numbers count from 1 and positions from 0: index 3 of the show gives position 3 and
    // camera 4. A test scene has position -1 and camera 1.
    auto stageScene = [&](int index) {
        StageScene s;
        s.entry = &table[index];
        s.position = testScene ? -1 : index;
        s.cameraNumber = testScene ? 1 : index + 1;
        return s;
    };

    std::string error;
    if (!makeRunDirectory(shaderDir, mediaDir, runDirectory, error)) {
        std::fprintf(stderr, "orvalith-edit: %s\n", error.c_str());
        return 1;
    }
    // Covers the returns from main further down, which would otherwise leave the directory behind.
    // A failed makeRunDirectory has already removed its own.
    std::atexit(removeRunDirectoryAtExit);
    // The default action of these signals ends the process without running exit handlers. From
    // here on they end the loop instead, and the normal teardown follows.
    installSignalHandlers();
    // Must come before scenes are set up, because they read their shaders and media by paths
    // relative to the working directory.
    if (chdir(runDirectory.c_str()) != 0) {
        std::fprintf(stderr, "orvalith-edit: cannot enter %s\n", runDirectory.c_str());
        return 1;
    }
    // Relative names are put under the starting directory, since a file written to the run
    // directory would be lost with it. Without --still, a scene called intro at 12.5 s gives
    // intro-12.500.png.
    auto stillPath = [&](const std::string& scene, double time) {
        if (!o.still.empty()) return o.still[0] == '/' ? o.still : startDir + "/" + o.still;
        char name[64];
        std::snprintf(name, sizeof name, "-%.3f.png", time);
        return startDir + "/" + scene + name;
    };

    ScreenConfig screen;
    screen.width = o.width;
    screen.height = o.height;
    screen.fullscreen = o.fullscreen;
    glfwSetErrorCallback(errorCallback);
    if (!glfwInit()) {
        std::fputs(
            "orvalith-edit: no window system: it needs a display (for a try without one, "
            "scripts/with-display.sh ./orvalith-edit ...)\n",
            stderr);
        return 1;
    }
    GLFWwindow* window = createWindow(screen, "Orvalith edit");
    glfwSetKeyCallback(window, onKey);
    if (!o.fullscreen && !checkCaptureSize(window, o.width, o.height, error)) {
        glfwDestroyWindow(window);
        return badOptions(error);
    }

    // The scene lengths are first known here, so --time is checked this late, and the window has
    // to be destroyed before a refusal. A time equal to the length is accepted.
    const Playhead playhead(surveyDurations(table, tableSize));
    Place place;
    if (testScene || !o.sceneName.empty()) {
        place.scene = testScene ? 0 : choice.position;
        place.time = o.time;
        if (o.time > playhead.duration(place.scene)) {
            glfwDestroyWindow(window);
            return badOptions("--time " + secondsText(o.time) + " is outside " + o.sceneName +
                              ", which runs from 0 to " + secondsText(playhead.duration(place.scene)) + " s");
        }
    } else {
        if (o.time > playhead.length()) {
            glfwDestroyWindow(window);
            return badOptions("--time " + secondsText(o.time) + " is past the end of the show (" +
                              secondsText(playhead.length()) + " s)");
        }
        // Turns show time into a place: if the first scene lasts 15.6 s and the second is longer
        // than 4.4 s, 20 becomes scene 1 at 4.4 s.
        place = playhead.at(o.time);
    }

    Music music;
    // When muted, or when opening fails, the player has no device and its calls do nothing, so the
    // loop calls it without asking.
    if (!o.mute) {
        std::string note;
        if (!music.open(mediaDir + "/orvalith.wav", note))
            std::fprintf(stderr, "orvalith-edit: %s\n", note.c_str());
    }
    std::fprintf(stderr, "orvalith-edit: shaders from %s (watched), media from %s, run directory %s\n",
                 shaderDir.c_str(), mediaDir.c_str(), runDirectory.c_str());

    Stage stage;
    stage.begin(screen);
    FileWatcher watcher;
    // No scene has this index, so the first pass of the loop sets up the starting scene by the
    // same branch as a later change of scene.
    int staged = -1;
    bool paused = o.paused;
    bool loop = o.loop;
    // Asks for the clock and the music to be started afresh from place. It is acted on after any
    // set-up or reload in the pass, so that work does not eat into the playing time.
    bool reanchor = !paused;
    // While playing, show time is anchorShow + (now - anchorWall). With anchors 20 and 5, a clock
    // of 6.5 means 21.5 s of show; in a scene starting at 15.6 that is 5.9 s of scene time.
    double anchorShow = 0, anchorWall = 0;
    bool redraw = true;
    bool wantStill = false;
    bool reloadNow = false;
    // The first and latest change of a save still settling; a negative firstChange means none is
    // pending. The first starts the reload measurement, the latest restarts the settling wait.
    double firstChange = -1, lastChange = -1;
    double reloadFrom = -1;
    double frameMs = 0;
    long statusNumber = 0;
    double lastStatus = 0;
    std::string lastTitle;
    std::vector<std::string> events = {"start"};

    while (!stopSignal && !glfwWindowShouldClose(window)) {
        // A save being settled is waited for rather than drawn over: a frame
        // can take longer than the whole reload.
        if (firstChange >= 0)
            glfwWaitEventsTimeout(std::max(0.001, lastChange + settleSeconds - glfwGetTime()));
        else if (paused && !redraw && !wantStill && events.empty())
            glfwWaitEventsTimeout(idleWaitSeconds);
        else
            glfwPollEvents();
        double now = glfwGetTime();
        // Brought up to date before the keys are handled, so a pause or seek works from the
        // present moment and not from the last frame. The result may lie past the scene's end,
        // which is dealt with below.
        if (!paused && !reanchor) place.time = anchorShow + (now - anchorWall) - playhead.start(place.scene);

        bool quit = false;
        for (const KeyPress& k : keyQueue) {
            const bool shift = (k.mods & GLFW_MOD_SHIFT) != 0;
            const Place before = place;
            switch (k.key) {
                case GLFW_KEY_ESCAPE:
                    quit = true;
                    break;
                case GLFW_KEY_SPACE:
                    paused = !paused;
                    if (paused)
                        music.pause();
                    else
                        reanchor = true;
                    events.push_back(paused ? "pause" : "resume");
                    break;
                case GLFW_KEY_LEFT:
                case GLFW_KEY_RIGHT:
                    // The move is made in show time and may cross a cut: one second back from
                    // 16.0, with a cut at 15.6, lands at 15.0 in the earlier scene.
                    place = playhead.moved(place, (k.key == GLFW_KEY_LEFT ? -1 : 1) * (shift ? 10.0 : 1.0));
                    events.push_back("seek");
                    break;
                case GLFW_KEY_PAGE_UP:
                    place = playhead.previousScene(place);
                    events.push_back("seek");
                    break;
                case GLFW_KEY_PAGE_DOWN:
                    place = playhead.nextScene(place);
                    events.push_back("seek");
                    break;
                case GLFW_KEY_HOME:
                    place = playhead.sceneStart(0);
                    events.push_back("seek");
                    break;
                case GLFW_KEY_COMMA:
                case GLFW_KEY_PERIOD:
                    // Stepping stops the clock first; otherwise the next pass would compute the
                    // time from the anchors and undo the step.
                    if (!paused) {
                        paused = true;
                        music.pause();
                    }
                    place = playhead.moved(place, k.key == GLFW_KEY_COMMA ? -frameSeconds : frameSeconds);
                    events.push_back("step");
                    break;
                case GLFW_KEY_L:
                    loop = !loop;
                    events.push_back("loop");
                    break;
                case GLFW_KEY_R:
                    // Skips the settling wait; the reload happens later in this same pass, unless
                    // the scene changes too, since that reads the files anyway.
                    reloadNow = true;
                    break;
                case GLFW_KEY_P:
                    wantStill = true;
                    break;
                default:
                    break;
            }
            // Compares places rather than keys, so a move that leads nowhere, such as Page Down in
            // the last scene, does not restart the music.
            if (place.scene != before.scene || place.time != before.time) {
                redraw = true;
                if (!paused) reanchor = true;
            }
        }
        keyQueue.clear();
        if (quit) break;

        std::vector<std::string> changed;
        if (watcher.poll(changed)) {
            lastChange = now;
            if (firstChange < 0) firstChange = now;
            for (const std::string& f : changed)
                std::fprintf(stderr, "orvalith-edit: changed: %s\n", absolutePath(f).c_str());
        }
        // With changes at 0, 10 and 15 ms the reload comes at about 35 ms, but its reported
        // duration counts from 0.
        if (firstChange >= 0 && now - lastChange >= settleSeconds) {
            reloadNow = true;
            reloadFrom = firstChange;
            firstChange = -1;
        }

        // The running clock at a scene's end: start it over, go on into the
        // next scene (the music plays on), or stop at the show's end.
        if (!paused && !reanchor && place.time > playhead.duration(place.scene)) {
            const double show = playhead.showTime(place);
            if (loop) {
                // In a 15.6 s scene, 15.62 becomes 0.02. Show time jumps back here, so the clock
                // and the music need a new anchor.
                place = playhead.looped(place, show);
                reanchor = true;
                events.push_back("wrap");
            } else if (place.scene + 1 < playhead.sceneCount()) {
                // Show time runs on unbroken across the cut, so the anchors stay valid and must
                // not be reset; doing so would make the music start again.
                place = playhead.at(show);
                events.push_back("scene");
            } else {
                // The end of the last scene. It is drawn once more and then held; resuming from
                // here without loop stops again at once.
                place = playhead.at(playhead.length());
                paused = true;
                redraw = true;
                music.pause();
                events.push_back("end");
            }
        }

        if (place.scene != staged) {
            const StageReport report = stage.enter(stageScene(place.scene));
            staged = place.scene;
            // The watched set follows the staged scene, and is renewed after a reload too, as an
            // edit may change which files are used.
            watcher.watch(stage.files());
            printProblems(report);
            if (!report.problems.empty()) events.push_back("broken");
            redraw = true;
            // Changes to the old scene's files no longer matter.
            reloadNow = false;
            reloadFrom = -1;
            firstChange = -1;
        } else if (reloadNow) {
            // Still unset when R asked for the reload, as no file change started the measurement.
            if (reloadFrom < 0) reloadFrom = glfwGetTime();
            const StageReport report = stage.reload();
            watcher.watch(stage.files());
            printProblems(report);
            events.push_back(report.problems.empty() ? "reload" : "broken");
            redraw = true;
            reloadNow = false;
        }

        // The music starts from the picture's time once the picture is ready
        // to show it; a scene reached by playing on keeps the music going and
        // the picture catches up with it.
        now = glfwGetTime();
        if (!paused) {
            // A reload alone does not set this: the clock and the music run on meanwhile, and the
            // picture skips ahead to them.
            if (reanchor) {
                anchorShow = playhead.showTime(place);
                anchorWall = now;
                music.playFrom(anchorShow);
                reanchor = false;
            } else {
                // Set-up may have taken longer than the scene has left, so the drawn time is held
                // to its end. The anchors are untouched, and the next pass sees the overrun and
                // moves on.
                place.time = std::min(anchorShow + (now - anchorWall) - playhead.start(place.scene),
                                      playhead.duration(place.scene));
            }
        }

        StatusView view;
        view.scene = table[place.scene].name;
        view.sceneTime = static_cast<float>(place.time);
        view.showTime = playhead.showTime(place);
        // Nothing is drawn while a save settles; redraw and wantStill stay set and are honoured
        // afterwards.
        if ((!paused || redraw || wantStill) && firstChange < 0) {
            int width = 0, height = 0;
            glfwGetFramebufferSize(window, &width, &height);
            const double t0 = glfwGetTime();
            stage.draw(view.sceneTime, width, height);
            // Drawing calls may return before the work is done. Waiting here makes frameMs cover
            // the rendering itself.
            glFinish();
            frameMs = (glfwGetTime() - t0) * 1000.0;
            // Has to come before the swap, after which the contents of the back buffer are
            // undefined.
            if (wantStill) {
                const std::string path = stillPath(view.scene, place.time);
                const std::vector<uint8_t> png = encodePng(readFrame(width, height));
                PendingFile file;
                if (png.empty()) error = "cannot encode the picture as PNG";
                // Each step runs only if the one before it succeeded, and the file takes its place
                // at the commit. On failure the partial output is discarded, and error holds the
                // reason.
                if (!png.empty() && reserveOutput(path, file, error) && writeWhole(file, png, error) &&
                    commitOutput(file, error)) {
                    std::fprintf(stderr, "orvalith-edit: wrote %s\n", path.c_str());
                    events.push_back("still");
                } else {
                    discardOutput(file);
                    std::fprintf(stderr, "orvalith-edit: no still written: %s\n", error.c_str());
                }
                wantStill = false;
            }
            glfwSwapBuffers(window);
            redraw = false;
            if (reloadFrom >= 0) {
                // Measured after the swap, so it spans settling, reloading and the first new
                // frame. The view is rebuilt each pass, so the figure appears in that pass's
                // status line alone.
                view.reloadMs = (glfwGetTime() - reloadFrom) * 1000.0;
                reloadFrom = -1;
            }
        }
        view.paused = paused;
        view.loop = loop;
        view.broken = stage.broken();
        view.frameMs = frameMs;

        const std::string title = titleText(view);
        if (title != lastTitle) {
            glfwSetWindowTitle(window, title.c_str());
            lastTitle = title;
        }
        now = glfwGetTime();
        // A sign of life while playing. Other events also reset lastStatus, so a tick comes after
        // a full second without a status line.
        if (events.empty() && !paused && now - lastStatus >= 1.0) events.push_back("tick");
        if (!events.empty()) {
            std::string joined;
            // What happened in one pass shares one line, for example pause,seek.
            for (const std::string& e : events) joined += (joined.empty() ? "" : ",") + e;
            std::fprintf(stderr, "%s\n", statusLine(++statusNumber, joined, view).c_str());
            std::fflush(stderr);
            events.clear();
            lastStatus = now;
        }
    }

    // Comes before the window is destroyed, because releasing GL objects needs its context.
    stage.end();
    music.close();
    // No glfwTerminate, as in the capture tool: unloading the driver would
    // show its few lifelong allocations as leaks under the sanitizers.
    glfwDestroyWindow(window);
    // Done here and not left to the exit handler, because the raise below ends the process without
    // running it.
    removeRunDirectory(runDirectory.c_str());
    runDirectory.clear();
    // Ending by the signal itself, with its default action restored, lets the calling shell or
    // script see that the program was interrupted rather than finished.
    if (stopSignal) {
        const int s = stopSignal;
        signal(s, SIG_DFL);
        raise(s);
    }
    return 0;
}
