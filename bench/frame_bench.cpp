// What one frame of each scene costs: the scene pass, its post passes and the
// final draw, finished on the GPU, at 640x360. Frames are spread over the
// scene's length, since cost follows what is on screen.
//
//   cd build && ../scripts/with-display.sh ./frame_bench
#include <benchmark/benchmark.h>

#include "bench_window.h"
#include "driver/show.h"

namespace {

const ScreenConfig kScreen = benchScreen(640, 360);

GLFWwindow* window() { return benchWindow(kScreen, "Orvalith frame benchmark"); }

void SceneFrame(benchmark::State& state) {
    window();
    const int position = static_cast<int>(state.range(0));
    // The depth-test state the show has when it reaches this scene.
    glEnable(GL_DEPTH_TEST);
    for (int earlier = 0; earlier < position; ++earlier) scenes[earlier].factory();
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

}  // namespace

BENCHMARK(SceneFrame)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->Iterations(32);
BENCHMARK_MAIN();
