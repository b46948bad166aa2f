// Brushed brass: long horizontal brushing streaks over a slow, uneven sheen.
// Every component is periodic over the image, so the plate tiles.
#include <cmath>

#include "noise.h"
#include "textures.h"

Rgba8Image makeBrushedBrass(int size) {
  const Color deep = hexColor(0xa8841c), base = hexColor(0xc9a227), light = hexColor(0xe8c66a);
  Rgba8Image image = makeImage(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      // Brushing: cells stretched 64:1 along x. The finest octave is still a
      // few pixels tall so that nearest sampling does not shimmer.
      float brush = fbm(NoiseKind::Value, u * 4.0f, v * 160.0f, 4, 160, 3, 0.6f, 11u);
      // Fine, sharper streaks riding on top, each a single long lattice cell.
      float streak = valueNoise(u * 2.0f, v * 256.0f, 2, 256, 12u) * 2.0f - 1.0f;
      // Slow variation across the plate: where the polish is richer.
      float sheen = fbm(NoiseKind::Gradient, u * 3.0f, v * 3.0f, 3, 3, 4, 0.5f, 13u);
      // A warm, darker tarnish in a few patches.
      float tarnish = smoothstep(0.05f, 0.75f, fbm(NoiseKind::Value, u * 5.0f, v * 5.0f, 5, 5, 3, 0.5f, 14u));

      float t = clamp01(0.5f + 0.55f * brush + 0.18f * streak + 0.35f * sheen);
      Color c = t < 0.5f ? mix(deep, base, t * 2.0f) : mix(base, light, (t - 0.5f) * 2.0f);
      c = mix(c, hexColor(0x94691f), 0.3f * tarnish);
      setPixel(image, x, y, c);
    }
  return image;
}
