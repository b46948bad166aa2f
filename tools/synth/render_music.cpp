// orvalith_music: renders the soundtrack from its score into a WAV file.
//   orvalith_music SCORE OUTPUT.wav [--solo INSTRUMENT]
// --solo keeps only one instrument (with its echo and room), to judge the
// balance of the mix by ear or by measurement.
// Prints its progress (in place on a terminal of its own, else as whole
// lines) and a closing line with the length, the peak and the time it took.
// The file is written under a temporary name and renamed when complete, so
// an interrupted build never leaves a truncated track that looks up to date.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "render.h"
#include "score.h"

int main(int argc, char** argv) {
  const bool solo = argc == 5 && std::string(argv[3]) == "--solo";
  if (argc != 3 && !solo) {
    std::fprintf(stderr, "usage: orvalith_music SCORE OUTPUT.wav [--solo INSTRUMENT]\n");
    return 2;
  }
  const std::string scorePath = argv[1], outPath = argv[2];
  std::ifstream in(scorePath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "orvalith_music: cannot open score %s\n", scorePath.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  synth::Score score;
  const synth::ParseResult parsed = synth::parseScore(text.str(), score);
  if (!parsed.ok) {
    std::fprintf(stderr, "%s: %s\n", scorePath.c_str(), parsed.error.c_str());
    return 1;
  }

  if (solo) {
    bool found = false;
    for (synth::Channel& c : score.channels) {
      if (c.inst.name == argv[4]) found = true;
      else c.notes.clear();
    }
    if (!found) {
      std::fprintf(stderr, "orvalith_music: no instrument \"%s\" in the score\n", argv[4]);
      return 1;
    }
  }

  // Find out before a render of several seconds whether the output can be written.
  const std::string tmp = outPath + ".part";
  if (std::FILE* probe = std::fopen(tmp.c_str(), "wb")) {
    std::fclose(probe);
  } else {
    std::fprintf(stderr, "orvalith_music: cannot write %s\n", tmp.c_str());
    return 1;
  }

  const auto t0 = std::chrono::steady_clock::now();
  // Drawn in place only on a terminal of its own. The build runs us through
  // make, which writes its own lines to the same terminal (and tells us so
  // with MAKELEVEL): a figure drawn in place would end up glued to the front
  // of make's next line. There, and in logs, whole lines a quarter apart.
  const bool inPlace = isatty(STDOUT_FILENO) != 0 && std::getenv("MAKELEVEL") == nullptr;
  int shown = -1;
  auto progress = [&](double f) {
    const int pct = static_cast<int>(f * 100.0);
    if (inPlace) {
      if (pct == shown) return;
      shown = pct;
      std::printf("\rorvalith_music: rendering %3d%%", pct);
    } else {
      const int quarter = std::min(pct, 99) / 25;
      if (quarter <= std::max(shown, 0)) return;
      shown = quarter;
      std::printf("orvalith_music: rendering, %d%% done\n", quarter * 25);
    }
    std::fflush(stdout);
  };
  const synth::Track track = synth::renderScore(score, progress);
  const bool drawnInPlace = inPlace && shown >= 0;
  const std::vector<int16_t> pcm = synth::toPcm16(track);

  std::string error;
  if (!synth::writeWav(tmp, pcm, 2, 44100, error)) {
    if (drawnInPlace) std::printf("\n");
    std::fprintf(stderr, "orvalith_music: %s\n", error.c_str());
    std::remove(tmp.c_str());
    return 1;
  }
  if (std::rename(tmp.c_str(), outPath.c_str()) != 0) {
    if (drawnInPlace) std::printf("\n");
    std::fprintf(stderr, "orvalith_music: cannot rename %s to %s\n", tmp.c_str(), outPath.c_str());
    std::remove(tmp.c_str());
    return 1;
  }
  int peak = 0;
  for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double peakDb = peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -999.0;
  std::printf("%sorvalith_music: wrote %s: %.1f s, peak %.2f dBFS, limiter down to %.2f dB, rendered in %.2f s\n",
              drawnInPlace ? "\r" : "", outPath.c_str(), static_cast<double>(pcm.size() / 2) / 44100.0, peakDb,
              20.0 * std::log10(std::max(track.limiterGain, 1e-6f)), secs);
  return 0;
}
