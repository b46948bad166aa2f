// The shared effects of the mix and the master bus: a ping-pong echo, a
// feedback-delay-network room, a DC blocker and a look-ahead peak limiter.
// They work on whole buffers: the track is rendered offline, so the limiter
// can look ahead as far as it likes without any latency to hide.
#pragma once

#include <cstdint>

namespace synth {

struct DelayParams {
  double time = 0.375;      // seconds between echoes (a dotted eighth at 120 BPM)
  float feedback = 0.45f;   // 0..0.95
  float damp = 3500.0f;     // Hz, low-pass inside the loop: each echo darker
};
// Echoes of the mono `in`, bouncing left-right, added into outL/outR.
void applyDelay(const DelayParams& p, const float* in, float* outL, float* outR, int64_t frames);

struct ReverbParams {
  float decay = 2.8f;       // seconds to fall by 60 dB
  float damp = 6000.0f;     // Hz: high frequencies die sooner, like a wooden room
  float predelay = 0.02f;   // seconds
  float size = 1.0f;        // scales the delay lengths, 0.3..2
};
// A stereo room from the mono `in`, added into outL/outR.
void applyReverb(const ReverbParams& p, const float* in, float* outL, float* outR, int64_t frames);

// Removes DC and sub-sonic drift (a one-pole high-pass near 5 Hz).
void removeDc(float* x, int64_t frames);

struct LimiterParams {
  float ceiling = 0.891f;   // linear peak ceiling (0.891 = -1 dBFS)
  double lookahead = 0.003; // seconds: the gain is down before a peak arrives
  double release = 0.12;    // seconds for the gain to recover
};
// Stereo-linked peak limiter: afterwards no sample exceeds `ceiling`.
// Returns the smallest gain it applied (1 when nothing was touched).
float limit(const LimiterParams& p, float* left, float* right, int64_t frames);

}  // namespace synth
