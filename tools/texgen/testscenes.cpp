// Pictures for the two test scenes: a pair of patterns that show a blend
// clearly, a crate face for the cube, and a riveted-panel normal map.
#include <algorithm>
#include <cmath>

#include "noise.h"
#include "normalmap.h"
#include "textures.h"

namespace {

// Antialiased step: 0 well below the edge, 1 well above, over one pixel.
float edge(float distancePixels) { return clamp01(distancePixels + 0.5f); }

}  // namespace

Rgba8Image makeUnoTex(int size) {
  // A cream and brass checkerboard, eight squares across, with soft corners.
  const Color a = hexColor(0xf2e8cf), b = hexColor(0xc9a227);
  const float cell = size / 8.0f;
  Rgba8Image image = makeImage(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float fx = (x + 0.5f) / cell, fy = (y + 0.5f) / cell;
      // Distance in pixels to the nearest grid line, signed by the cell parity.
      float dx = (std::fabs(fx - std::round(fx))) * cell;
      float dy = (std::fabs(fy - std::round(fy))) * cell;
      bool odd = (static_cast<int>(fx) + static_cast<int>(fy)) % 2 == 1;
      float t = edge(std::min(dx, dy) - 0.5f);  // how far from any line
      Color c = odd ? b : a;
      Color other = mix(a, b, 0.5f);
      setPixel(image, x, y, mix(other, c, t));
    }
  return image;
}

Rgba8Image makeDosTex(int size) {
  // Midnight-blue rings around the centre, crossed by twelve soft gold rays.
  const Color night = hexColor(0x0b1430), blue = hexColor(0x3a6ea5), gold = hexColor(0xe8c66a);
  Rgba8Image image = makeImage(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float px = x + 0.5f - size * 0.5f, py = y + 0.5f - size * 0.5f;
      float r = std::sqrt(px * px + py * py);
      float ringPeriod = size / 10.0f;
      float ring = std::fabs(std::fmod(r, ringPeriod) - ringPeriod * 0.5f);  // pixels from a ring's middle
      float rings = edge(ringPeriod * 0.22f - ring);
      float angle = std::atan2(py, px);
      float rayPhase = std::fabs(std::remainder(angle, 6.28318530718f / 12.0f));
      float rays = edge(0.06f * r - rayPhase * r) * smoothstep(8.0f, 24.0f, r);
      Color c = mix(night, blue, rings);
      c = mix(c, gold, 0.8f * rays);
      setPixel(image, x, y, c);
    }
  return image;
}

Rgba8Image makeCrateFace(int size) {
  // A walnut crate face: a frame of four boards, a diagonal brace, vertical
  // planks behind, and a brass nail head in each corner.
  const Color plank = hexColor(0x8a5a32), frameWood = hexColor(0x6b4226), gap = hexColor(0x2e1a0e);
  const Color brass = hexColor(0xe8c66a);
  const float s = static_cast<float>(size);
  const float border = s * 0.12f;
  Rgba8Image image = makeImage(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float fx = x + 0.5f, fy = y + 0.5f;
      float u = fx / s, v = fy / s;
      // Planks: four vertical boards with dark joints and their own grain.
      float plankWidth = s / 4.0f;
      float joint = std::fabs(std::fmod(fx, plankWidth) - plankWidth * 0.5f);
      int board = static_cast<int>(fx / plankWidth);
      float grain = fbm(NoiseKind::Value, u * 2.0f, v * 24.0f, 2, 24, 3, 0.5f, 500u + board);
      Color c = scale(plank, 0.85f + 0.25f * grain + 0.05f * (board % 2));
      c = mix(gap, c, edge(plankWidth * 0.5f - joint - 1.5f));

      // The diagonal brace from lower left to upper right.
      float diag = std::fabs(fx + fy - s) / std::sqrt(2.0f);
      float braceGrain = fbm(NoiseKind::Value, (u - v) * 12.0f, (u + v) * 1.0f, 64, 64, 3, 0.5f, 520u);
      Color braceColor = scale(frameWood, 0.9f + 0.2f * braceGrain);
      float brace = edge(s * 0.085f - diag);
      c = mix(c, gap, edge(s * 0.085f + 2.0f - diag));
      c = mix(c, braceColor, brace);

      // Frame boards and their mitred joints.
      float inside = std::min({fx, fy, s - fx, s - fy});
      bool horizontalBoard = std::min(fy, s - fy) < std::min(fx, s - fx);
      float frameGrain = horizontalBoard ? fbm(NoiseKind::Value, u * 1.0f, v * 30.0f, 64, 64, 3, 0.5f, 530u)
                                         : fbm(NoiseKind::Value, u * 30.0f, v * 1.0f, 64, 64, 3, 0.5f, 531u);
      Color frameColor = scale(frameWood, 0.95f + 0.22f * frameGrain);
      float mitre = std::fabs(std::fabs(fx - s * 0.5f) - std::fabs(fy - s * 0.5f));
      frameColor = mix(gap, frameColor, edge(mitre - 1.0f));
      c = mix(c, gap, edge(border + 2.0f - inside));
      c = mix(c, frameColor, edge(border - inside));
      // Outer rim darkened so neighbouring faces read as separate.
      c = mix(gap, c, edge(inside - 1.5f));

      // Nail heads with a small highlight.
      float cx = fx < s * 0.5f ? border * 0.5f : s - border * 0.5f;
      float cy = fy < s * 0.5f ? border * 0.5f : s - border * 0.5f;
      float nd = std::hypot(fx - cx, fy - cy);
      float nailR = s * 0.028f;
      Color nail = mix(scale(brass, 0.7f), brass, clamp01(1.0f - std::hypot(fx - cx + nailR * 0.3f, fy - cy + nailR * 0.3f) / nailR));
      c = mix(c, nail, edge(nailR - nd));
      setPixel(image, x, y, c);
    }
  return image;
}

Rgba8Image makeRivetNormals(int size) {
  // A riveted plate: domed rivets in a 4 x 4 grid with a recessed seam
  // around each panel. The grid divides the image, so the map tiles.
  Field height = makeField(size, size);
  const float cell = size / 4.0f;
  const float rivetR = cell * 0.14f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float lx = std::fmod(x + 0.5f, cell), ly = std::fmod(y + 0.5f, cell);
      float r = std::hypot(lx - cell * 0.5f, ly - cell * 0.5f) / rivetR;
      // A dome with a smooth foot, so the slope never jumps.
      float dome = r < 1.0f ? rivetR * 0.55f * std::pow(1.0f - r * r, 1.5f) : 0.0f;
      float toSeam = std::min({lx, ly, cell - lx, cell - ly});
      // A rounded groove: flat at its bottom, so the panel edges on both
      // sides of the wrap meet without a crease.
      float seam = -2.5f * std::exp(-(toSeam * toSeam) / 4.0f);
      at(height, x, y) = dome + seam;
    }
  return normalMapFromHeight(height, 1.0f, true);
}
