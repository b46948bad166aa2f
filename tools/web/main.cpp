// Entry points of the browser build. The page (web/page.js) loads the data
// into Emscripten's file system, starts the music itself, and then calls one
// of these: the show, played frame by frame from the browser's frame
// callback; one still frame at an exact show time; or the frame benchmark.
// All three use the program's own window set-up, scene table and
// setUpScene / drawSceneFrame / tearDownScene; only the pacing is the
// browser's.
#include <emscripten.h>

#include <cstdio>

#include "driver/show.h"
#include "driver/window.h"

namespace {

// One canvas and one WebGL context for the page's whole life.
GLFWwindow* window = nullptr;
ShowPlayer player;

ScreenConfig screenOf(int width, int height) {
    ScreenConfig screen;
    screen.width = width;
    screen.height = height;
    // The page switches to full screen itself: a browser allows it only in
    // the click that asks for it, which C++ never sees.
    screen.fullscreen = false;
    return screen;
}

// The window of the desktop program's own set-up, made on first use. Later
// uses resize it and put back the initial state that the scenes change (the
// depth test), so that every run starts where a fresh window would.
void openWindow(const ScreenConfig& screen) {
    if (window == nullptr) {
        window = createWindow(screen, "Orvalith");
        return;
    }
    glfwSetWindowSize(window, screen.width, screen.height);
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    glEnable(GL_DEPTH_TEST);
}

bool firstFrameReported = false;

// The browser's frame callback: one step of the same sequencer the desktop
// loop runs, then the same swap and event poll (both no-ops for a canvas).
void showFrame() {
    const bool drawn = stepShow(player, window);
    // What the loaders printed reaches the page now, not at the next line
    // break (some messages have none).
    std::fflush(stdout);
    if (drawn) {
        glfwSwapBuffers(window);
        glfwPollEvents();
        if (!firstFrameReported) {
            firstFrameReported = true;
            EM_ASM(if (Module['onFirstFrame']) Module['onFirstFrame'](););
        }
        return;
    }
    emscripten_cancel_main_loop();
    EM_ASM(if (Module['onShowEnd']) Module['onShowEnd'](););
}

// The state the show is in when it reaches scene `position`: every earlier
// factory replayed for what it changes (the depth test), as the capture tool
// and the benchmarks do.
void replayEarlierFactories(int position) {
    for (int earlier = 0; earlier < position; ++earlier) scenes[earlier].factory();
}

// Waits until the GPU has drawn everything so far: reading a pixel back
// cannot return earlier, whatever the browser does with glFinish.
void waitForGpu() {
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

}  // namespace

extern "C" {

// Plays the whole show at width x height. The page has started the music
// just before, as the desktop starts it just before its loop; the first
// scene is set up right away and its clock starts when its set-up ends.
EMSCRIPTEN_KEEPALIVE void orvalith_play(int width, int height) {
    const ScreenConfig screen = screenOf(width, height);
    // The loop exists before the window, whose swap interval sets its pace.
    emscripten_set_main_loop(showFrame, 0, 0);
    openWindow(screen);
    firstFrameReported = false;
    player = startShow(screen, scenes, 10);
    showFrame();
}

// Ends the show after the frame already presented, as Escape does on the
// desktop (the page calls it when full screen is left).
EMSCRIPTEN_KEEPALIVE void orvalith_stop() {
    if (window != nullptr) glfwSetWindowShouldClose(window, GLFW_TRUE);
}

// Draws the frame of show time `showTime` (seconds from the start of the
// first scene, scenes back to back as in a capture) into the canvas and
// tears the scene down again; the page reads the canvas before it returns
// to the browser. Returns the scene's position; the page gets its name and
// scene time through Module.onStill.
EMSCRIPTEN_KEEPALIVE int orvalith_still(int width, int height, double showTime) {
    const ScreenConfig screen = screenOf(width, height);
    openWindow(screen);
    double start = 0;
    for (int position = 0; position < 10; ++position) {
        // Calling the factory here both replays it and tells its length.
        const double duration = scenes[position].factory().duration;
        if (showTime <= start + duration || position == 9) {
            SceneRun run = setUpScene(scenes[position].factory, position + 1, screen);
            const float time = static_cast<float>(showTime - start);
            drawSceneFrame(run, time, screen.width, screen.height);
            tearDownScene(run);
            std::fflush(stdout);
            EM_ASM({ if (Module['onStill']) Module['onStill'](UTF8ToString($0), $1, $2); }, scenes[position].name,
                   position, time);
            return position;
        }
        start += duration;
    }
    return -1;
}

// The frame benchmark of bench/frame_bench.cpp in the browser: scene
// `position` set up, two frames to build the shaders' machine code, then
// `frames` frames spread over the scene's length, each waited for. Returns
// the mean wall time of one frame in milliseconds; Module.onBench gets it
// with the time of the first frame after set-up.
EMSCRIPTEN_KEEPALIVE double orvalith_bench(int width, int height, int position, int frames) {
    if (position < 0 || position >= 10 || frames <= 0) return -1;
    const ScreenConfig screen = screenOf(width, height);
    openWindow(screen);
    replayEarlierFactories(position);
    const double setUpStart = emscripten_get_now();
    SceneRun run = setUpScene(scenes[position].factory, position + 1, screen);
    waitForGpu();
    const double firstStart = emscripten_get_now();
    drawSceneFrame(run, 0.0f, screen.width, screen.height);
    waitForGpu();
    const double firstFrame = emscripten_get_now() - firstStart;
    drawSceneFrame(run, 0.0f, screen.width, screen.height);
    waitForGpu();
    const double start = emscripten_get_now();
    for (int frame = 0; frame < frames; ++frame) {
        const float time = run.scene.duration * static_cast<float>(frame % 16) / 16.0f;
        drawSceneFrame(run, time, screen.width, screen.height);
        waitForGpu();
    }
    const double mean = (emscripten_get_now() - start) / frames;
    tearDownScene(run);
    std::fflush(stdout);
    EM_ASM({ if (Module['onBench']) Module['onBench'](UTF8ToString($0), $1, $2, $3); }, scenes[position].name, mean,
           firstFrame, firstStart - setUpStart);
    return mean;
}

}  // extern "C"
