// texgen: paints every texture of the show into the run directory's media/,
// or lays the painted textures out on a contact sheet for viewing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "sheet.h"
#include "textures.h"

// Exit status is 0 on success, 1 when painting or the sheet fails with its reason on stderr, and 2
// when the arguments fit neither form. The sheet form is tested first because its five arguments
// would otherwise fall into the usage message.
int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--sheet") == 0) {
    std::string error;
    if (!writeContactSheet(argv[2], argv[3], argv[4], &error)) {
      std::fprintf(stderr, "texgen: %s\n", error.c_str());
      return 1;
    }
    std::printf("texgen: contact sheet %s\n", argv[4]);
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: texgen MEDIA_DIR FONT_FILE\n"
                 "       texgen --sheet MEDIA_DIR FONT_FILE OUT.png\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  // hardware_concurrency() may return 0 when the count is unknown, so the floor of 2 also covers
  // that case. With the cap below, 1 core gives 2 threads and 16 give 4.
  int threads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  threads = std::min(threads, 4);
  TexgenOptions options;
  options.fontPath = argv[2];
  int written = 0;
  std::string error;
  if (!generateTextures(argv[1], options, threads, &written, &error)) {
    std::fprintf(stderr, "texgen: %s\n", error.c_str());
    return 1;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("texgen: %d textures in %.2f s on %d threads\n", written, seconds, threads);
  return 0;
}
