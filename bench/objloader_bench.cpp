// OBJ loading throughput: our loader against tinyobjloader on one large mesh
// written like an exporter writes it (six decimals for positions and texture
// coordinates, four for normals, position/texture/normal corners), generated
// once into a temporary file. Both report bytes per second of OBJ text.
#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "assets/objloader.h"

namespace {

// A torus of kRings x kSides quads, split into triangles: 2 * 360 * 300 =
// 216,000 faces over 108,000 positions, about 11 MB of text.
constexpr int kRings = 360;
constexpr int kSides = 300;

// Ties the temporary OBJ file to an object's lifetime: the constructor writes it and counts its
// bytes and faces, the destructor deletes it. A copy would delete the file too when it died, so
// the one instance is handed out by reference.
struct GeneratedMesh {
    std::string path;
    int64_t bytes = 0;
    int64_t faces = 0;

    GeneratedMesh() {
        // The process id keeps two runs at the same time from writing to one file.
        path = (std::filesystem::temp_directory_path() /
                ("orvalith_bench_" + std::to_string(getpid()) + ".obj"))
                   .string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return;
        std::fprintf(f, "# torus, %d x %d\no torus\n", kRings, kSides);
        const double R = 1.25, r = 0.4, pi = 3.14159265358979323846;
        for (int i = 0; i < kRings; ++i) {
            for (int j = 0; j < kSides; ++j) {
                const double u = 2 * pi * i / kRings, v = 2 * pi * j / kSides;
                const double cx = std::cos(u), sx = std::sin(u), cv = std::cos(v), sv = std::sin(v);
                std::fprintf(f, "v %.6f %.6f %.6f\n", (R + r * cv) * cx, (R + r * cv) * sx, r * sv);
            }
        }
        // Both bounds are inclusive, unlike those of the positions: the seam needs its own
        // coordinates, 0 at one edge and 1 at the other, giving 361 * 301 = 108,661 entries.
        for (int i = 0; i <= kRings; ++i)
            for (int j = 0; j <= kSides; ++j)
                std::fprintf(f, "vt %.6f %.6f\n", static_cast<double>(i) / kRings,
                             static_cast<double>(j) / kSides);
        // Same loop order as the positions, so one index serves for both in a face corner.
        for (int i = 0; i < kRings; ++i) {
            for (int j = 0; j < kSides; ++j) {
                const double u = 2 * pi * i / kRings, v = 2 * pi * j / kSides;
                std::fprintf(f, "vn %.4f %.4f %.4f\n", std::cos(v) * std::cos(u),
                             std::cos(v) * std::sin(u), std::sin(v));
            }
        }
        std::fprintf(f, "s off\n");
        // OBJ indices start at 1, and the modulo closes the torus: pos(359, 299) is 108000, while
        // pos(360, 0) is 1 again.
        auto pos = [](int i, int j) { return (i % kRings) * kSides + (j % kSides) + 1; };
        // No wrap here, and a row holds 301 entries: tex(0, 300) is 301 and tex(1, 0) is 302.
        auto tex = [](int i, int j) { return i * (kSides + 1) + j + 1; };
        for (int i = 0; i < kRings; ++i) {
            for (int j = 0; j < kSides; ++j) {
                const int a = pos(i, j), b = pos(i + 1, j), c = pos(i + 1, j + 1), d = pos(i, j + 1);
                const int ta = tex(i, j), tb = tex(i + 1, j), tc = tex(i + 1, j + 1), td = tex(i, j + 1);
                // The quad is split along its a-c diagonal, with both triangles wound the same
                // way.
                std::fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, ta, a, b, tb, b, c, tc, c);
                std::fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, ta, a, c, tc, c, d, td, d);
                faces += 2;
            }
        }
        // Must be read before the file is closed; it is the size behind both throughput figures.
        bytes = std::ftell(f);
        std::fclose(f);
    }
    ~GeneratedMesh() { std::remove(path.c_str()); }
};

// Built on the first call, which both benchmarks make before their timed loop, and deleted at
// program exit.
const GeneratedMesh& mesh() {
    static const GeneratedMesh generated;
    return generated;
}

void BM_LoadObj(benchmark::State& state) {
    const GeneratedMesh& m = mesh();
    for (auto _ : state) {
        // New vectors in each pass, so their growth is part of the measured time.
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        loadObj(m.path, vertices, indices, -1);
        if (static_cast<int64_t>(indices.size()) != 3 * m.faces) {
            state.SkipWithError("loadObj lost faces");
            break;
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetBytesProcessed(state.iterations() * m.bytes);
    state.counters["faces"] = static_cast<double>(m.faces);
}

void BM_TinyObjLoader(benchmark::State& state) {
    const GeneratedMesh& m = mesh();
    for (auto _ : state) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        const bool ok = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, m.path.c_str());
        // The emptiness test has to come before shapes[0]. The file declares a single object, so
        // the first shape should hold all 648,000 corners.
        if (!ok || shapes.empty() ||
            static_cast<int64_t>(shapes[0].mesh.indices.size()) != 3 * m.faces) {
            state.SkipWithError("tinyobjloader lost faces");
            break;
        }
        benchmark::DoNotOptimize(attrib.vertices.data());
    }
    state.SetBytesProcessed(state.iterations() * m.bytes);
    state.counters["faces"] = static_cast<double>(m.faces);
}

BENCHMARK(BM_LoadObj)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TinyObjLoader)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
