// Scratched brass: one height field of dents and scratches from which the
// colour, the normal map and the specular map all follow, so the three
// maps agree pixel for pixel. Scratches and dents are drawn with wrapped
// pixel addresses, so the material tiles.
#include <algorithm>
#include <cmath>

#include "noise.h"
#include "normalmap.h"
#include "textures.h"

namespace {

struct Point {
  float x, y;
};

int wrapIndex(int i, int n) {
  int r = i % n;
  return r < 0 ? r + n : r;
}

// A gently curved scratch: a quadratic curve, flattened into segments.
struct Scratch {
  std::vector<Point> points;
  float halfWidth;
  float depth;
  float visibility;  // how much bare metal the scratch shows, 0..1
  bool burr;         // deep scratches push metal up along their sides
};

void drawScratch(const Scratch& s, Field& groove, Field& burr, Field& mask) {
  float pad = s.halfWidth * 4.0f + 2.0f;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (Point p : s.points) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  int size = groove.width;
  size_t segments = s.points.size() - 1;
  for (int py = static_cast<int>(std::floor(y0 - pad)); py <= static_cast<int>(std::ceil(y1 + pad)); ++py)
    for (int px = static_cast<int>(std::floor(x0 - pad)); px <= static_cast<int>(std::ceil(x1 + pad)); ++px) {
      Point c{px + 0.5f, py + 0.5f};
      float best = 1e9f, along = 0.0f;
      for (size_t i = 0; i < segments; ++i) {
        Point a = s.points[i], b = s.points[i + 1];
        float ex = b.x - a.x, ey = b.y - a.y;
        float len2 = ex * ex + ey * ey;
        float t = len2 > 0.0f ? std::clamp(((c.x - a.x) * ex + (c.y - a.y) * ey) / len2, 0.0f, 1.0f) : 0.0f;
        float d = std::hypot(c.x - (a.x + ex * t), c.y - (a.y + ey * t));
        if (d < best) {
          best = d;
          along = (i + t) / segments;
        }
      }
      if (best > pad) continue;
      // Scratches start and end shallow, as a tool point digs in and lifts.
      float taper = std::sqrt(std::max(0.0f, std::sin(3.14159265f * along)));
      float w = s.halfWidth;
      float g = s.depth * taper * std::exp(-(best * best) / (w * w));
      int wx = wrapIndex(px, size), wy = wrapIndex(py, size);
      at(groove, wx, wy) = std::max(at(groove, wx, wy), g);
      if (s.burr) {
        float r = (best - 1.7f * w) / (0.6f * w);
        at(burr, wx, wy) = std::max(at(burr, wx, wy), 0.3f * s.depth * taper * std::exp(-r * r));
      }
      float m = s.visibility * taper * std::exp(-(best * best) / ((w + 0.6f) * (w + 0.6f)));
      at(mask, wx, wy) = std::max(at(mask, wx, wy), m);
    }
}

enum class ScratchKind { Hairline, Fine, Deep };

Scratch randomScratch(Rng& rng, int size, ScratchKind kind) {
  bool deep = kind == ScratchKind::Deep;
  // Most scratches follow one direction, as if the part was wiped along it.
  float angle = nextUnit(rng) < 0.65f ? nextRange(rng, -0.55f, -0.15f) : nextRange(rng, 0.0f, 3.14159265f);
  float length = deep ? nextRange(rng, 60.0f, 240.0f) : nextRange(rng, 15.0f, 160.0f);
  if (kind == ScratchKind::Hairline) length *= 0.6f;
  Point start{nextRange(rng, 0.0f, float(size)), nextRange(rng, 0.0f, float(size))};
  Point end{start.x + std::cos(angle) * length, start.y + std::sin(angle) * length};
  float bend = nextRange(rng, -0.15f, 0.15f) * length;
  Point mid{(start.x + end.x) * 0.5f - std::sin(angle) * bend, (start.y + end.y) * 0.5f + std::cos(angle) * bend};
  Scratch s;
  const int pieces = 10;
  for (int i = 0; i <= pieces; ++i) {
    float t = float(i) / pieces;
    float a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, c = t * t;
    s.points.push_back({a * start.x + b * mid.x + c * end.x, a * start.y + b * mid.y + c * end.y});
  }
  switch (kind) {
    case ScratchKind::Hairline:
      s.halfWidth = nextRange(rng, 0.55f, 0.8f);
      s.depth = nextRange(rng, 0.1f, 0.25f);
      s.visibility = nextRange(rng, 0.12f, 0.3f);
      break;
    case ScratchKind::Fine:
      s.halfWidth = nextRange(rng, 0.6f, 1.1f);
      s.depth = nextRange(rng, 0.3f, 0.8f);
      s.visibility = nextRange(rng, 0.3f, 0.75f);
      break;
    case ScratchKind::Deep:
      s.halfWidth = nextRange(rng, 1.2f, 2.2f);
      s.depth = nextRange(rng, 1.2f, 2.2f);
      s.visibility = nextRange(rng, 0.8f, 1.0f);
      break;
  }
  s.burr = deep;
  return s;
}

// A round dent with a slight raised rim; writes its depth into height and
// how far inside it each pixel is into dentMask.
void drawDent(Point centre, float radius, float depth, Field& height, Field& dentMask) {
  int size = height.width;
  float reach = radius * 1.6f;
  for (int py = static_cast<int>(centre.y - reach); py <= static_cast<int>(centre.y + reach); ++py)
    for (int px = static_cast<int>(centre.x - reach); px <= static_cast<int>(centre.x + reach); ++px) {
      float s = std::hypot(px + 0.5f - centre.x, py + 0.5f - centre.y) / radius;
      float bowl = s < 1.0f ? -(1 - s * s) * (1 - s * s) : 0.0f;
      float rim = 0.2f * std::exp(-((s - 1.0f) / 0.22f) * ((s - 1.0f) / 0.22f));
      int wx = wrapIndex(px, size), wy = wrapIndex(py, size);
      at(height, wx, wy) += depth * (bowl + rim);
      at(dentMask, wx, wy) = std::max(at(dentMask, wx, wy), s < 1.0f ? (1 - s * s) : 0.0f);
    }
}

}  // namespace

ScratchedMetal makeScratchedMetal(int size) {
  ScratchedMetal m;
  Field base = makeField(size, size), mottle = makeField(size, size), grime = makeField(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      // A slightly hammered, uneven plate and fine grain.
      at(base, x, y) = 2.0f * fbm(NoiseKind::Gradient, u * 3.0f, v * 3.0f, 3, 3, 3, 0.5f, 401u) +
                       0.12f * fbm(NoiseKind::Gradient, u * 64.0f, v * 64.0f, 64, 64, 2, 0.5f, 402u);
      at(mottle, x, y) = fbm(NoiseKind::Value, u * 6.0f, v * 6.0f, 6, 6, 4, 0.55f, 403u);
      at(grime, x, y) = smoothstep(0.1f, 0.55f, fbm(NoiseKind::Gradient, u * 4.0f, v * 4.0f, 4, 4, 4, 0.5f, 404u));
    }

  Rng rng = makeRng(4242);
  Field dents = makeField(size, size), dentMask = makeField(size, size);
  for (int i = 0; i < 14; ++i) {
    Point c{nextRange(rng, 0.0f, float(size)), nextRange(rng, 0.0f, float(size))};
    float radius = nextRange(rng, size * 0.012f, size * 0.05f);
    drawDent(c, radius, radius * nextRange(rng, 0.06f, 0.14f), dents, dentMask);
  }
  Field groove = makeField(size, size), burr = makeField(size, size);
  m.scratches = makeField(size, size);
  for (int i = 0; i < 400; ++i) drawScratch(randomScratch(rng, size, ScratchKind::Hairline), groove, burr, m.scratches);
  for (int i = 0; i < 110; ++i) drawScratch(randomScratch(rng, size, ScratchKind::Fine), groove, burr, m.scratches);
  for (int i = 0; i < 12; ++i) drawScratch(randomScratch(rng, size, ScratchKind::Deep), groove, burr, m.scratches);

  m.height = makeField(size, size);
  for (size_t i = 0; i < m.height.values.size(); ++i)
    m.height.values[i] = base.values[i] + dents.values[i] - groove.values[i] + burr.values[i];
  m.normal = normalMapFromHeight(m.height, 1.0f, true);

  const Color dark = hexColor(0x806226), warm = hexColor(0xb4924a), bright = hexColor(0xe6dab8);
  const Color dirt = hexColor(0x4a3a22);
  m.color = makeImage(size, size);
  m.specular = makeImage(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float mo = clamp01(0.5f + 0.45f * at(mottle, x, y));
      float scratch = at(m.scratches, x, y);
      // Dirt settles in the dents and in the dull patches.
      float dirtAmount = clamp01(0.4f * at(dentMask, x, y) + 0.25f * at(grime, x, y));
      Color c = mix(dark, warm, mo);
      c = mix(c, dirt, dirtAmount);
      c = mix(c, bright, 0.7f * scratch);  // fresh metal at the bottom of a scratch
      setPixel(m.color, x, y, c);
      // Polished plate is shiny; a scratch's torn groove scatters light, dirt
      // kills the highlight.
      float shininess = 0.62f + 0.12f * (mo - 0.5f) - 0.4f * dirtAmount - 0.45f * scratch;
      shininess = clamp01(shininess);
      setPixel(m.specular, x, y, {shininess, shininess, shininess});
    }
  return m;
}
