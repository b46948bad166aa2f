// Height field to normal map.
#include "normalmap.h"

#include <cmath>

Normal normalFromHeight(const Field& height, int x, int y, float strength, bool wrap) {
  auto h = [&](int px, int py) { return wrap ? wrappedAt(height, px, py) : clampedAt(height, px, py); };
  float dhdx = 0.5f * (h(x + 1, y) - h(x - 1, y)) * strength;
  float dhdyDown = 0.5f * (h(x, y + 1) - h(x, y - 1)) * strength;
  // The surface z = h(x, Y) with Y pointing up the image has the normal
  // (-dh/dx, -dh/dY, 1); rows run downwards, so dh/dY = -dhdyDown.
  float nx = -dhdx, ny = dhdyDown, nz = 1.0f;
  float len = std::sqrt(nx * nx + ny * ny + nz * nz);
  return {nx / len, ny / len, nz / len};
}

Rgba8Image normalMapFromHeight(const Field& height, float strength, bool wrap) {
  Rgba8Image image = makeImage(height.width, height.height);
  for (int y = 0; y < height.height; ++y)
    for (int x = 0; x < height.width; ++x) {
      Normal n = normalFromHeight(height, x, y, strength, wrap);
      setPixel(image, x, y, {n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f});
    }
  return image;
}
