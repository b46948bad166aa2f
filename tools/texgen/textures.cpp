// The catalogue: which file under media/ each picture goes to, at which
// size, and the parallel run that paints and writes them all.
//
// Sizes are powers of two and kept modest, because the show decodes every
// PNG between scenes and that time is taken from the picture: stb_image
// needs about 2.5 ms per mebibyte of pixels here, so the title (read by three
// scenes) is 1024 x 256 rather than 2048 x 512, and the cuckoo 512 x 512.
#include "textures.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

bool one(std::vector<OutputImage>* out, const char* path, Rgba8Image image) {
  out->push_back({path, std::move(image)});
  return true;
}

const std::vector<Recipe> kRecipes = {
    // The slow ones first, so the two threads finish together.
    {"cuckoo", [](const TexgenOptions&, std::vector<OutputImage>* out, std::string*) {
       return one(out, "cuckoo.png", makeCuckoo(512));
     }},
    {"scratched metal", [](const TexgenOptions&, std::vector<OutputImage>* out, std::string*) {
       ScratchedMetal m = makeScratchedMetal(512);
       out->push_back({"Metal/Metal_scratched_003_COLOR.png", std::move(m.color)});
       out->push_back({"Metal/Metal_scratched_003_NRM.png", std::move(m.normal)});
       out->push_back({"Metal/Metal_scratched_003_SPEC.png", std::move(m.specular)});
       return true;
     }},
    {"title", [](const TexgenOptions& options, std::vector<OutputImage>* out, std::string* error) {
       Rgba8Image image = makeTitle(options.fontPath, 1024, 256, error);
       if (image.pixels.empty()) return false;
       return one(out, "title.png", std::move(image));
     }},
    {"noise", [](const TexgenOptions&, std::vector<OutputImage>* out, std::string*) {
       return one(out, "noise.png", makeNoise(512));
     }},
    {"brushed brass", [](const TexgenOptions&, std::vector<OutputImage>* out, std::string*) {
       return one(out, "metal.png", makeBrushedBrass(512));
     }},
    {"test scenes", [](const TexgenOptions&, std::vector<OutputImage>* out, std::string*) {
       one(out, "unoTex.png", makeUnoTex(256));
       one(out, "dosTex.png", makeDosTex(256));
       one(out, "cube.png", makeCrateFace(256));
       return one(out, "testnormal.png", makeRivetNormals(256));
     }},
};

}  // namespace

const std::vector<Recipe>& textureRecipes() { return kRecipes; }

bool generateTextures(const std::string& mediaDir, const TexgenOptions& options, int threads, int* written,
                      std::string* error) {
  namespace fs = std::filesystem;
  std::atomic<size_t> next{0};
  std::atomic<int> files{0};
  std::mutex errorMutex;
  std::string firstError;
  auto fail = [&](const std::string& why) {
    std::lock_guard<std::mutex> lock(errorMutex);
    if (firstError.empty()) firstError = why;
  };
  auto worker = [&] {
    for (size_t i = next++; i < kRecipes.size(); i = next++) {
      std::vector<OutputImage> images;
      std::string why;
      if (!kRecipes[i].make(options, &images, &why)) {
        fail(std::string(kRecipes[i].name) + ": " + why);
        continue;
      }
      for (const OutputImage& out : images) {
        fs::path path = fs::path(mediaDir) / out.path;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) {
          fail("cannot create " + path.parent_path().string() + ": " + ec.message());
          continue;
        }
        if (!writePng(path.string(), out.image, &why)) {
          fail(why);
          continue;
        }
        ++files;
      }
    }
  };
  if (threads < 1) threads = 1;
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
  if (written) *written = files;
  if (!firstError.empty()) {
    if (error) *error = firstError;
    return false;
  }
  return true;
}
