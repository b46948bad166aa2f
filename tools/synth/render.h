// Turns a parsed score into the finished stereo track: every channel's
// voices, its level, pan and sends, the echo and the room, and the master bus
// (DC removal, gain, limiter, the closing fade to exact silence).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "score.h"

namespace synth {

struct Track {
  std::vector<float> left, right;
  float limiterGain = 1.0f;   // the deepest gain reduction the limiter applied
};

// `progress` (may be empty) is called now and then with the finished fraction.
Track renderScore(const Score& score, const std::function<void(double)>& progress);

// Interleaved 16-bit samples, rounded to nearest.
std::vector<int16_t> toPcm16(const Track& track);

// A canonical 44-byte-header PCM WAV file. False (and `error`) if it cannot be written.
bool writeWav(const std::string& path, const std::vector<int16_t>& interleaved, int channels, int rate,
              std::string& error);

}  // namespace synth
