// What one frame of each scene costs: the scene pass, its post passes and the
// final draw, finished on the GPU, at 640x360. Frames are spread over the
// scene's length, since cost follows what is on screen. Times are wall-clock
// times: the work runs on the driver's threads, not on the calling one.
//
// FirstFrame is the frame right after a scene's set-up, when a software
// driver builds the machine code of the scene's programs: the pause a viewer
// sees at a cut. Run it with MESA_SHADER_CACHE_DISABLE=true for a first run.
//
//   cd build && ../scripts/with-display.sh ./bench/frame_bench
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_window.h"
#include "driver/show.h"

namespace {

const ScreenConfig kScreen = benchScreen(640, 360);

GLFWwindow* window() { return benchWindow(kScreen, "Orvalith frame benchmark"); }

// The depth-test state the show has when it reaches scene `position`.
void replayEarlierFactories(int position) {
    glEnable(GL_DEPTH_TEST);
    for (int earlier = 0; earlier < position; ++earlier) scenes[earlier].factory();
}

void SceneFrame(benchmark::State& state) {
    window();
    const int position = static_cast<int>(state.range(0));
    replayEarlierFactories(position);
    SceneRun run = setUpScene(scenes[position].factory, position + 1, kScreen);
    // The first draws build the driver's machine code; not part of a frame.
    for (int i = 0; i < 2; ++i) drawSceneFrame(run, 0.0f, kScreen.width, kScreen.height);
    glFinish();
    int frame = 0;
    for (auto _ : state) {
        const float time = run.scene.duration * static_cast<float>(frame % 16) / 16.0f;
        drawSceneFrame(run, time, kScreen.width, kScreen.height);
        glFinish();
        ++frame;
    }
    tearDownScene(run);
    state.SetLabel(scenes[position].name);
}

void FirstFrame(benchmark::State& state) {
    window();
    const int position = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        replayEarlierFactories(position);
        SceneRun run = setUpScene(scenes[position].factory, position + 1, kScreen);
        glFinish();
        state.ResumeTiming();

        drawSceneFrame(run, 0.0f, kScreen.width, kScreen.height);
        glFinish();

        state.PauseTiming();
        tearDownScene(run);
        glFinish();
        state.ResumeTiming();
    }
    state.SetLabel(scenes[position].name);
}

}  // namespace

BENCHMARK(SceneFrame)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->Iterations(32)->UseRealTime();
BENCHMARK(FirstFrame)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
