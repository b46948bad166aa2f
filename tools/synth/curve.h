// Automation: a channel parameter that moves over the track, as a list of
// (time, value) points joined by straight lines. Before the first point the
// instrument's own value holds; after the last point its value holds.
#pragma once

#include <vector>

namespace synth {

struct Curve {
  float base = 0.0f;           // the instrument's value, before any point
  std::vector<double> times;   // seconds, non-decreasing
  std::vector<float> values;
};

float curveAt(const Curve& curve, double seconds);

}  // namespace synth
