// The general-purpose noise texture: three independent tileable noises, one
// per channel, each stretched to the full byte range so that shaders get
// every bit of precision.
#include <algorithm>
#include <cmath>

#include "noise.h"
#include "textures.h"

namespace {

// Maps the field's smallest value to 0 and its largest to 1.
void stretch(Field& f) {
  auto [lo, hi] = std::minmax_element(f.values.begin(), f.values.end());
  float a = *lo, range = *hi - *lo;
  if (range <= 0.0f) range = 1.0f;
  for (float& v : f.values) v = (v - a) / range;
}

}  // namespace

Rgba8Image makeNoise(int size) {
  Field r = makeField(size, size), g = makeField(size, size), b = makeField(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      at(r, x, y) = fbm(NoiseKind::Value, u * 4.0f, v * 4.0f, 4, 4, 4, 0.5f, 101u);
      at(g, x, y) = fbm(NoiseKind::Gradient, u * 12.0f, v * 12.0f, 12, 12, 3, 0.55f, 202u);
      Worley w = worleyNoise(u * 10.0f, v * 10.0f, 10, 10, 303u);
      at(b, x, y) = w.f1;
    }
  stretch(r);
  stretch(g);
  stretch(b);
  Rgba8Image image = makeImage(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) setPixel(image, x, y, {at(r, x, y), at(g, x, y), at(b, x, y)});
  return image;
}
