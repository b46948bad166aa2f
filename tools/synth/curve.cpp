// Automation curves (see curve.h).
#include "curve.h"

#include <algorithm>

namespace synth {

float curveAt(const Curve& curve, double seconds) {
  // This exit and the next leave front <= seconds < back, which keeps both hi and lo in range
  // below.
  if (curve.times.empty() || seconds < curve.times.front()) return curve.base;
  if (seconds >= curve.times.back()) return curve.values.back();
  // Searching for a strictly later time makes the last of repeated points win: times 0, 2, 2, 4
  // with values 0, 1, 5, 7 give 5 at 2.
  const auto it = std::upper_bound(curve.times.begin(), curve.times.end(), seconds);
  const size_t hi = static_cast<size_t>(it - curve.times.begin());
  const size_t lo = hi - 1;
  const double span = curve.times[hi] - curve.times[lo];
  if (span <= 0.0) return curve.values[hi];
  const double u = (seconds - curve.times[lo]) / span;
  return static_cast<float>(curve.values[lo] + u * (curve.values[hi] - curve.values[lo]));
}

}  // namespace synth
