// How long each scene of the show takes to set up: reading its files, building
// its programs (Mesa compiles at link time), loading its textures and meshes
// and building its post chain, until the GL work is done. The picture falls
// behind the music by the sum of these, so it is what this measures, at
// 1280x720 like a typical window.
//
//   cd build && ../scripts/with-display.sh ./bench/setup_bench
//   MESA_SHADER_CACHE_DISABLE=true ... for a first run on a machine without
//   Mesa's shader cache.
#include <benchmark/benchmark.h>

#include "bench_window.h"
#include "driver/show.h"

namespace {

const ScreenConfig kScreen = benchScreen(1280, 720);

GLFWwindow* window() { return benchWindow(kScreen, "Orvalith set-up benchmark"); }

// Set-up of scene `position` with the GL state the show has at that point:
// the earlier factories' depth-test changes are replayed first.
void SceneSetUp(benchmark::State& state) {
    window();
    const int position = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        glEnable(GL_DEPTH_TEST);
        for (int earlier = 0; earlier < position; ++earlier) scenes[earlier].factory();
        glFinish();
        state.ResumeTiming();

        SceneRun run = setUpScene(scenes[position].factory, position + 1, kScreen);
        glFinish();

        state.PauseTiming();
        tearDownScene(run);
        glFinish();
        state.ResumeTiming();
    }
    state.SetLabel(scenes[position].name);
}

// The ten set-ups in play order, as the show does them.
void WholeShowSetUp(benchmark::State& state) {
    window();
    for (auto _ : state) {
        glEnable(GL_DEPTH_TEST);
        for (int position = 0; position < 10; ++position) {
            SceneRun run = setUpScene(scenes[position].factory, position + 1, kScreen);
            glFinish();
            state.PauseTiming();
            tearDownScene(run);
            glFinish();
            state.ResumeTiming();
        }
    }
}

}  // namespace

BENCHMARK(SceneSetUp)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WholeShowSetUp)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
