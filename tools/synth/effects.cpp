// The echo, the room, the DC blocker and the limiter (see effects.h).
#include "effects.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "dsp.h"

namespace synth {

namespace {

struct Line {
  std::vector<float> buf;
  size_t pos = 0;
};
Line makeLine(size_t length) {
  Line l;
  l.buf.assign(std::max<size_t>(length, 1), 0.0f);
  return l;
}
// The sample written `length` samples ago, where length is the line's size.
inline float readLine(const Line& l) { return l.buf[l.pos]; }
inline void writeLine(Line& l, float x) {
  l.buf[l.pos] = x;
  if (++l.pos == l.buf.size()) l.pos = 0;
}

// Schroeder all-pass: smears a click into a dense burst before the room.
struct AllPass {
  Line line;
  float g;
};
inline float stepAllPass(AllPass& a, float x) {
  const float d = readLine(a.line);
  const float v = x + a.g * d;
  writeLine(a.line, v);
  return d - a.g * v;
}

}  // namespace

void applyDelay(const DelayParams& p, const float* in, float* outL, float* outR, int64_t frames) {
  const size_t len = static_cast<size_t>(std::max(1.0, std::round(p.time * kSampleRate)));
  Line l = makeLine(len), r = makeLine(len);
  OnePole dl, dr;
  setOnePole(dl, p.damp);
  setOnePole(dr, p.damp);
  const float fb = std::min(std::max(p.feedback, 0.0f), 0.95f);
  for (int64_t i = 0; i < frames; ++i) {
    const float yl = readLine(l), yr = readLine(r);
    // Input enters on the left; each echo crosses to the other side.
    writeLine(l, in[i] + fb * stepOnePole(dr, yr));
    writeLine(r, fb * stepOnePole(dl, yl));
    outL[i] += yl;
    outR[i] += yr;
  }
}

void applyReverb(const ReverbParams& p, const float* in, float* outL, float* outR, int64_t frames) {
  static const int kLengths[8] = {1559, 1877, 2053, 2381, 2713, 3023, 3343, 3613};
  static const int kDiffusers[4] = {142, 107, 379, 277};
  const double size = std::min(std::max(static_cast<double>(p.size), 0.3), 2.0);
  Line pre = makeLine(static_cast<size_t>(std::max(1.0, p.predelay * kSampleRate)));
  AllPass diff[4];
  for (int i = 0; i < 4; ++i) diff[i] = AllPass{makeLine(static_cast<size_t>(kDiffusers[i] * size)), 0.7f};
  Line lines[8];
  float gains[8];
  OnePole damp[8];
  for (int i = 0; i < 8; ++i) {
    const size_t len = static_cast<size_t>(kLengths[i] * size);
    lines[i] = makeLine(len);
    // Each pass through a line of this length loses its share of 60 dB.
    gains[i] = static_cast<float>(std::pow(10.0, -3.0 * len / (std::max(p.decay, 0.05f) * kSampleRate)));
    setOnePole(damp[i], p.damp);
  }
  const float kNorm = 1.0f / std::sqrt(8.0f);
  for (int64_t n = 0; n < frames; ++n) {
    float x = readLine(pre);
    writeLine(pre, in[n]);
    for (AllPass& a : diff) x = stepAllPass(a, x);
    float y[8];
    for (int i = 0; i < 8; ++i) y[i] = stepOnePole(damp[i], readLine(lines[i])) * gains[i];
    // Hadamard mix: every line feeds every other one with equal energy.
    for (int h = 1; h < 8; h <<= 1) {
      for (int i = 0; i < 8; i += h << 1) {
        for (int j = i; j < i + h; ++j) {
          const float a = y[j], b = y[j + h];
          y[j] = a + b;
          y[j + h] = a - b;
        }
      }
    }
    for (int i = 0; i < 8; ++i) writeLine(lines[i], y[i] * kNorm + ((i & 1) ? -x : x) * 0.35f);
    outL[n] += 0.25f * (y[0] - y[2] + y[4] - y[6]) * kNorm;
    outR[n] += 0.25f * (y[1] - y[3] + y[5] - y[7]) * kNorm;
  }
}

void removeDc(float* x, int64_t frames) {
  const double r = std::exp(-2.0 * kPi * 5.0 / kSampleRate);
  double xPrev = 0.0, yPrev = 0.0;
  for (int64_t i = 0; i < frames; ++i) {
    const double y = x[i] - xPrev + r * yPrev;
    xPrev = x[i];
    yPrev = y;
    x[i] = static_cast<float>(y);
  }
}

float limit(const LimiterParams& p, float* left, float* right, int64_t frames) {
  if (frames <= 0) return 1.0f;
  const int64_t la = std::max<int64_t>(1, static_cast<int64_t>(std::llround(p.lookahead * kSampleRate)));
  // A hair under the ceiling, so that float rounding of the products below
  // cannot land a sample just above it.
  const double ceiling = std::max(static_cast<double>(p.ceiling), 1e-6) * (1.0 - 1e-5);
  // The gain each sample needs on its own.
  std::vector<float> g(static_cast<size_t>(frames));
  for (int64_t i = 0; i < frames; ++i) {
    const double peak = std::max(std::fabs(left[i]), std::fabs(right[i]));
    g[i] = peak > ceiling ? static_cast<float>(ceiling / peak) : 1.0f;
  }
  // Look ahead: the smallest need over [i, i + la], by a sliding minimum.
  std::vector<float> ahead(static_cast<size_t>(frames));
  std::deque<int64_t> window;
  for (int64_t j = 0; j < frames + la; ++j) {
    const float gj = j < frames ? g[j] : 1.0f;
    while (!window.empty() && (window.back() >= frames ? 1.0f : g[window.back()]) >= gj) window.pop_back();
    window.push_back(j);
    while (window.front() < j - la) window.pop_front();
    const int64_t i = j - la;
    if (i >= 0) ahead[i] = window.front() >= frames ? 1.0f : g[window.front()];
  }
  // Instant attack, slow recovery; then a moving average over la + 1 samples
  // smooths the corners. The average at i only covers values that already
  // looked ahead past i, so it never exceeds the gain sample i needs.
  const double rel = 1.0 - std::exp(-1.0 / (std::max(p.release, 1e-3) * kSampleRate));
  double held = 1.0;
  for (int64_t i = 0; i < frames; ++i) {
    held = std::min(static_cast<double>(ahead[i]), held + (1.0 - held) * rel);
    ahead[i] = static_cast<float>(held);
  }
  double sum = 0.0;
  float least = 1.0f;
  for (int64_t i = 0; i < frames; ++i) {
    sum += ahead[i];
    if (i > la) sum -= ahead[i - la - 1];
    const int64_t count = std::min<int64_t>(i + 1, la + 1);
    // Before the window fills, the missing samples count as gain 1; using the
    // partial mean instead could let the first peak through.
    const double gain = std::min((sum + static_cast<double>(la + 1 - count)) / static_cast<double>(la + 1),
                                 static_cast<double>(g[i]));
    least = std::min(least, static_cast<float>(gain));
    left[i] = static_cast<float>(left[i] * gain);
    right[i] = static_cast<float>(right[i] * gain);
  }
  return least;
}

}  // namespace synth
