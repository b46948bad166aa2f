// The cuckoo: a calling bird in the style of a painted, carved wooden clock
// figure, drawn from signed distance functions in unit coordinates (x right,
// y down). Each piece is a layer: filled with its paint, edged with a dark
// brown outline and a bevel lit from the upper left, like a carved part.
// Everything outside the bird stays pure black, which shaders key out; no
// colour inside the bird is pure black.
#include <algorithm>
#include <cmath>
#include <functional>

#include "noise.h"
#include "textures.h"

namespace {

struct P {
  float x, y;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator*(P a, float k) { return {a.x * k, a.y * k}; }
float dot(P a, P b) { return a.x * b.x + a.y * b.y; }
float length(P a) { return std::sqrt(dot(a, a)); }

P rotate(P p, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

float sdCircle(P p, P c, float r) { return length(p - c) - r; }

// Ellipse with radii r, turned by angle (radians, clockwise on screen);
// the usual first-order distance estimate, exact enough for edges.
float sdEllipse(P p, P c, P r, float angle) {
  P q = rotate(p - c, -angle);
  float k0 = length({q.x / r.x, q.y / r.y});
  float k1 = length({q.x / (r.x * r.x), q.y / (r.y * r.y)});
  if (k1 == 0.0f) return -std::min(r.x, r.y);
  return k0 * (k0 - 1.0f) / k1;
}

float sdSegment(P p, P a, P b) {
  P pa = p - a, ba = b - a;
  float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f);
  return length(pa - ba * h);
}

float sdTriangle(P p, P a, P b, P c) {
  P e0 = b - a, e1 = c - b, e2 = a - c;
  P v0 = p - a, v1 = p - b, v2 = p - c;
  P pq0 = v0 - e0 * std::clamp(dot(v0, e0) / dot(e0, e0), 0.0f, 1.0f);
  P pq1 = v1 - e1 * std::clamp(dot(v1, e1) / dot(e1, e1), 0.0f, 1.0f);
  P pq2 = v2 - e2 * std::clamp(dot(v2, e2) / dot(e2, e2), 0.0f, 1.0f);
  float s = e0.x * e2.y - e0.y * e2.x > 0.0f ? 1.0f : -1.0f;
  float dx = std::min({dot(pq0, pq0), dot(pq1, pq1), dot(pq2, pq2)});
  float dy = std::min({s * (v0.x * e0.y - v0.y * e0.x), s * (v1.x * e1.y - v1.y * e1.x),
                       s * (v2.x * e2.y - v2.y * e2.x)});
  return -std::sqrt(dx) * (dy > 0.0f ? 1.0f : -1.0f);
}

// A feather or a leaf: an egg shape from a round end at a to a point at b.
float sdFeather(P p, P a, P b, float radius) {
  P ab = b - a;
  float len = length(ab);
  P q = rotate(p - a, -std::atan2(ab.y, ab.x));
  float t = std::clamp(q.x / len, 0.0f, 1.0f);
  float r = radius * (1.0f - t * t);  // tapers to a rounded point
  return length({q.x - t * len, q.y}) - r;
}

// Antialiased coverage of bands of half-width hw around a signed distance.
float band(float distance, float hw, float pixel) { return clamp01(0.5f - (std::fabs(distance) - hw) / pixel); }

struct Layer {
  std::function<float(P)> sdf;
  std::function<Color(P)> paint;
  float outline = 0.0045f;
};

// Wood grain: fine, wavy lines along a direction, subtle in every paint.
float grain(P p, float angle, uint32_t seed) {
  P q = rotate(p, -angle);
  float wobble = fbm(NoiseKind::Gradient, q.x * 6.0f, q.y * 6.0f, 64, 64, 3, 0.5f, seed);
  float lines = std::sin((q.y + 0.02f * wobble) * 260.0f + 3.0f * wobble);
  return 0.5f + 0.5f * lines;
}

Color woodPaint(Color base, P p, float angle, uint32_t seed) {
  float g = grain(p, angle, seed);
  return scale(base, 0.9f + 0.12f * g);
}

}  // namespace

Rgba8Image makeCuckoo(int size) {
  const float pixel = 1.0f / size;
  const Color outline = hexColor(0x3a2214);
  const Color wood = hexColor(0xb8672e), woodLight = hexColor(0xd08a46);
  const Color cream = hexColor(0xf2e3b8), bar = hexColor(0x7a4a26);
  const Color green = hexColor(0x3f9a58), teal = hexColor(0x2f8c8a), gold = hexColor(0xe8c66a);
  const Color red = hexColor(0xd43d35), orange = hexColor(0xf08a2c), yellow = hexColor(0xf6c945);
  const Color beakColor = hexColor(0xf5a623), mouth = hexColor(0xc92f3a), tongue = hexColor(0xf27b8a);
  const Color eyeWhite = hexColor(0xfff6e0), iris = hexColor(0xc27a1a), pupil = hexColor(0x2a160b);
  const Color blush = hexColor(0xf29a72);

  std::vector<Layer> layers;
  auto add = [&](std::function<float(P)> sdf, std::function<Color(P)> paint, float line = 0.0045f) {
    layers.push_back({std::move(sdf), std::move(paint), line});
  };

  // Tail: a fan of striped feathers behind the body.
  const P tailRoot{0.30f, 0.63f};
  const float tailAngles[] = {2.55f, 2.78f, 3.0f};
  const Color tailColors[] = {teal, red, green};
  for (int i = 0; i < 3; ++i) {
    float a = tailAngles[i];
    P tip = tailRoot + P{std::cos(a), std::sin(a)} * 0.27f;
    Color c = tailColors[i];
    add([=](P p) { return sdFeather(p, tailRoot, tip, 0.062f); },
        [=](P p) {
          // Bars across the feather, a cream band near the tip.
          P q = rotate(p - tailRoot, -a);
          float t = q.x / 0.27f;
          float stripes = band(std::fmod(q.x + 10.0f, 0.05f) - 0.025f, 0.007f, pixel);
          Color col = mix(woodPaint(c, p, a, 7u + i), scale(c, 0.62f), stripes * (t < 0.8f ? 1.0f : 0.0f));
          return mix(col, cream, smoothstep(0.80f, 0.83f, t));
        });
  }

  // Body.
  const P bodyC{0.47f, 0.57f};
  add([=](P p) { return sdEllipse(p, bodyC, {0.25f, 0.165f}, -0.42f); },
      [=](P p) { return woodPaint(mix(wood, woodLight, clamp01(0.6f - (p.y - 0.45f) * 2.0f)), p, -0.42f, 21u); });

  // Barred breast.
  const P breastC{0.58f, 0.62f};
  add([=](P p) { return sdEllipse(p, breastC, {0.13f, 0.115f}, -0.7f); },
      [=](P p) {
        float yCurve = p.y - 0.9f * (p.x - breastC.x) * (p.x - breastC.x);
        float stripes = band(std::fmod(yCurve + 10.0f, 0.034f) - 0.017f, 0.0045f, pixel);
        return mix(woodPaint(cream, p, 0.0f, 22u), bar, 0.85f * stripes);
      });

  // Wing: a green base folded back towards the tail, long flight feathers
  // at its tip and rows of small scale-like coverts at the shoulder.
  const P wingC{0.41f, 0.55f};
  const P flight[][2] = {{{0.36f, 0.60f}, {0.12f, 0.69f}}, {{0.38f, 0.56f}, {0.14f, 0.62f}},
                         {{0.41f, 0.52f}, {0.17f, 0.555f}}};
  const Color featherColors[] = {teal, green, teal};
  for (int i = 0; i < 3; ++i) {
    P a = flight[i][0], b = flight[i][1];
    Color c = featherColors[i];
    add([=](P p) { return sdFeather(p, a, b, 0.048f); },
        [=](P p) {
          float t = clamp01(dot(p - a, b - a) / dot(b - a, b - a));
          return mix(woodPaint(c, p, 0.3f, 31u + i), gold, smoothstep(0.8f, 0.84f, t));
        });
  }
  add([=](P p) { return sdEllipse(p, wingC, {0.19f, 0.098f}, -0.33f); },
      [=](P p) { return woodPaint(green, p, -0.33f, 23u); });
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i < 4 - row; ++i) {
      P a{0.55f - i * 0.06f - row * 0.035f, 0.485f + row * 0.045f + i * 0.022f};
      P b = a + P{-0.075f, 0.03f};
      Color col = row == 0 ? gold : (row == 1 ? orange : yellow);
      add([=](P p) { return sdFeather(p, a, b, 0.026f); }, [=](P p) { return woodPaint(col, p, 0.4f, 41u); },
          0.0035f);
    }

  // Head with a crest.
  const P headC{0.67f, 0.36f};
  const P crest[][2] = {{{0.63f, 0.27f}, {0.55f, 0.17f}}, {{0.66f, 0.26f}, {0.62f, 0.14f}},
                        {{0.69f, 0.26f}, {0.70f, 0.15f}}};
  const Color crestColors[] = {red, orange, yellow};
  for (int i = 0; i < 3; ++i) {
    P a = crest[i][0], b = crest[i][1];
    Color c = crestColors[i];
    add([=](P p) { return sdFeather(p, a, b, 0.03f); }, [=](P p) { return woodPaint(c, p, 1.2f, 51u + i); });
  }
  add([=](P p) { return sdCircle(p, headC, 0.125f); },
      [=](P p) { return woodPaint(mix(woodLight, wood, clamp01((p.y - 0.28f) * 4.0f)), p, 0.3f, 52u); });
  add([=](P p) { return sdCircle(p, {0.665f, 0.43f}, 0.032f); }, [=](P p) { return woodPaint(blush, p, 0.0f, 53u); },
      0.0f);

  // The open beak: mouth behind, then the two mandibles and the tongue.
  add([=](P p) { return sdTriangle(p, {0.745f, 0.325f}, {0.86f, 0.36f}, {0.745f, 0.425f}) - 0.006f; },
      [=](P) { return mouth; });
  add([=](P p) { return sdSegment(p, {0.77f, 0.385f}, {0.835f, 0.37f}) - 0.011f; },
      [=](P) { return tongue; }, 0.003f);
  add([=](P p) { return sdTriangle(p, {0.74f, 0.29f}, {0.955f, 0.315f}, {0.755f, 0.355f}) - 0.008f; },
      [=](P p) { return woodPaint(beakColor, p, 0.1f, 61u); });
  add([=](P p) { return sdTriangle(p, {0.75f, 0.405f}, {0.915f, 0.455f}, {0.745f, 0.44f}) - 0.007f; },
      [=](P p) { return woodPaint(mix(beakColor, orange, 0.4f), p, 0.3f, 62u); });

  // Eye.
  const P eyeC{0.695f, 0.335f};
  add([=](P p) { return sdCircle(p, eyeC, 0.042f); }, [=](P) { return eyeWhite; });
  add([=](P p) { return sdCircle(p, eyeC + P{0.008f, 0.0f}, 0.027f); }, [=](P) { return iris; }, 0.0f);
  add([=](P p) { return sdCircle(p, eyeC + P{0.01f, 0.0f}, 0.016f); }, [=](P) { return pupil; }, 0.0f);
  add([=](P p) { return sdCircle(p, eyeC + P{0.002f, -0.01f}, 0.0075f); }, [=](P) { return eyeWhite; }, 0.0f);

  // Three little call strokes in front of the beak.
  for (int i = 0; i < 3; ++i) {
    float r = 0.04f + i * 0.028f;
    add([=](P p) {
          P c{0.87f, 0.37f};
          float ring = std::fabs(length(p - c) - r) - 0.006f;
          float angle = std::atan2(p.y - c.y, p.x - c.x);
          float wedge = (std::fabs(angle) - 0.45f) * length(p - c);
          return std::max(ring, wedge);
        },
        [=](P) { return yellow; }, 0.003f);
  }

  const P light = {-0.6f, -0.8f};
  const float bevel = 0.012f;
  Rgba8Image image = makeImage(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The drawing is laid out in a unit square; this centres it.
      P p{(x + 0.5f) * pixel + 0.015f, (y + 0.5f) * pixel - 0.035f};
      Color col{0.0f, 0.0f, 0.0f};
      for (const Layer& layer : layers) {
        float d = layer.sdf(p);
        if (d > pixel) continue;
        float coverage = clamp01(0.5f - d / pixel);
        Color c = layer.paint(p);
        if (-d < bevel) {
          // The outward slope of the carved edge catches or loses the light.
          float gx = layer.sdf({p.x + pixel, p.y}) - layer.sdf({p.x - pixel, p.y});
          float gy = layer.sdf({p.x, p.y + pixel}) - layer.sdf({p.x, p.y - pixel});
          float gl = std::sqrt(gx * gx + gy * gy);
          if (gl > 0.0f) {
            float facing = (gx * light.x + gy * light.y) / gl;
            float k = 1.0f - smoothstep(0.0f, bevel, -d);
            c = scale(c, 1.0f + 0.45f * k * facing - 0.12f * k);
          }
        }
        if (layer.outline > 0.0f) c = mix(outline, c, clamp01((-d - layer.outline) / pixel + 0.5f));
        col = mix(col, c, coverage);
      }
      setPixel(image, x, y, col);
    }
  return image;
}
