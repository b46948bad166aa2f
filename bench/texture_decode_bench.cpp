// How long stb_image takes to decode each texture that the show loads. The
// loader decodes every PNG again for each scene that names it, and that time
// delays the scene, so the sizes of the generated textures are chosen by
// these numbers.
#include <benchmark/benchmark.h>
#include <stb_image.h>  // the implementation is compiled into texgen_lib

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void decode(benchmark::State& state, const std::string& name) {
  std::string path = std::string(ORVALITH_MEDIA_DIR) + "/" + name;
  // Decode from memory, so that the time is the decoder's, not the disk's.
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    state.SkipWithError(("cannot read " + path + ": build the media target first").c_str());
    return;
  }
  for (auto _ : state) {
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 0);
    benchmark::DoNotOptimize(pixels);
    if (!pixels) {
      state.SkipWithError(("cannot decode " + path).c_str());
      return;
    }
    stbi_image_free(pixels);
  }
  state.counters["file_KiB"] = static_cast<double>(bytes.size()) / 1024.0;
}

}  // namespace

BENCHMARK_CAPTURE(decode, title, std::string("title.png"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, metal, std::string("metal.png"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, noise, std::string("noise.png"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, scratched_color, std::string("Metal/Metal_scratched_003_COLOR.png"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, scratched_normal, std::string("Metal/Metal_scratched_003_NRM.png"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, scratched_spec, std::string("Metal/Metal_scratched_003_SPEC.png"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, cuckoo, std::string("cuckoo.png"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, unoTex, std::string("unoTex.png"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, dosTex, std::string("dosTex.png"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, cube, std::string("cube.png"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, testnormal, std::string("testnormal.png"))->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
