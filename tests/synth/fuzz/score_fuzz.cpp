// libFuzzer target: any text given to the score reader is either read or
// refused with a line number; never a crash, a hang or a read out of bounds.
// What it accepts must describe voices of finite, bounded length.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "score.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  synth::Score score;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const synth::ParseResult r = synth::parseScore(text, score);
  if (!r.ok) {
    if (r.error.empty()) std::abort();
    return 0;
  }
  if (!(score.seconds > 0.0) || score.seconds > 600.0) std::abort();
  for (const synth::Channel& c : score.channels) {
    for (const synth::Note& n : c.notes) {
      const int64_t len = synth::voiceLength(c.inst, n);
      if (len <= 0 || len > int64_t{1} << 36 || !std::isfinite(n.start) || n.start < 0.0) std::abort();
    }
    if (!std::isfinite(synth::curveAt(c.cutoff, score.seconds * 0.5))) std::abort();
  }
  return 0;
}
