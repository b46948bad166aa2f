// Mesh generation and mesh loading. BM_Build* and BM_ObjText time the
// generator's parts (the whole run prints its own timed line at build time);
// BM_LoadMedia reads each OBJ file the build wrote into media/ with the
// program's loader, as the scene factories do, and reports faces per second.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "assets/objloader.h"
#include "meshes.h"
#include "objwrite.h"

namespace {

using Builder = meshgen::Mesh (*)();

void BM_Build(benchmark::State& state, Builder build) {
    size_t tris = 0;
    for (auto _ : state) {
        meshgen::Mesh m = build();
        tris = m.tris.size();
        benchmark::DoNotOptimize(m.tris.data());
    }
    state.counters["triangles"] = static_cast<double>(tris);
}
BENCHMARK_CAPTURE(BM_Build, clock, meshgen::buildClock)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, pendulum, meshgen::buildPendulum)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, movement, meshgen::buildMovement)->Unit(benchmark::kMillisecond);

void BM_ObjText(benchmark::State& state) {
    meshgen::Mesh m = meshgen::buildMovement();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = meshgen::objText(m);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_ObjText)->Unit(benchmark::kMillisecond);

void BM_LoadMedia(benchmark::State& state, const char* file) {
    std::string path = std::string(ORVALITH_RUN_DIR) + "/media/" + file;
    if (!std::ifstream(path)) {
        state.SkipWithError("not generated (build with ORVALITH_MEDIA=ON)");
        return;
    }
    size_t faces = 0;
    for (auto _ : state) {
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        loadObj(path, vertices, indices, -1);
        faces = indices.size() / 3;
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(faces * state.iterations()));
    state.counters["faces"] = static_cast<double>(faces);
}
BENCHMARK_CAPTURE(BM_LoadMedia, clock, "clock.obj")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadMedia, pendulum, "pendulum.obj")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadMedia, hourhand, "hourhand.obj")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadMedia, minutehand, "minutehand.obj")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadMedia, movement, "movement.obj")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadMedia, cube, "cube.obj")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
