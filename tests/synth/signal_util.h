// Small measurements shared by the soundtrack tests: pitch from zero
// crossings or from the strongest spectral line, the power at one frequency,
// and the largest jump between neighbouring samples.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace synthtest {

constexpr double kRate = 44100.0;

// Upward zero crossings per second over [from, from + count).
inline double crossingHz(const std::vector<float>& x, size_t from, size_t count) {
  size_t n = 0;
  for (size_t i = from + 1; i < from + count && i < x.size(); ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) ++n;
  }
  return n * kRate / static_cast<double>(count);
}

// Power of the frequency `hz` in [from, from + count), Hann-windowed (Goertzel).
inline double powerAt(const std::vector<float>& x, size_t from, size_t count, double hz) {
  const double w = 2.0 * 3.14159265358979 * hz / kRate;
  const double c = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  for (size_t i = 0; i < count && from + i < x.size(); ++i) {
    const double win = 0.5 - 0.5 * std::cos(2.0 * 3.14159265358979 * i / static_cast<double>(count));
    const double s = x[from + i] * win + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The strongest frequency between lo and hi Hz, searched in `step` Hz steps.
inline double dominantHz(const std::vector<float>& x, size_t from, size_t count, double lo, double hi, double step) {
  double best = lo, bestPower = -1.0;
  for (double f = lo; f <= hi; f += step) {
    const double p = powerAt(x, from, count, f);
    if (p > bestPower) {
      bestPower = p;
      best = f;
    }
  }
  return best;
}

inline float maxStep(const std::vector<float>& x, size_t from, size_t to) {
  float m = 0.0f;
  for (size_t i = std::max<size_t>(from, 1); i < to && i < x.size(); ++i) m = std::max(m, std::fabs(x[i] - x[i - 1]));
  return m;
}

inline float peak(const std::vector<float>& x) {
  float m = 0.0f;
  for (float v : x) m = std::max(m, std::fabs(v));
  return m;
}

}  // namespace synthtest
