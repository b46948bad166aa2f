// Hash-based lattice noise: no tables, no global state.
#include "noise.h"

#include <cmath>

uint32_t hash3(uint32_t a, uint32_t b, uint32_t c) {
  // Three rounds of a murmur-style mix keep neighbouring lattice points
  // uncorrelated, which plain xor-shift hashes of small integers do not.
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  // Multiplication carries changes only towards higher bits, so each right shift folds the high
  // bits back down before the next multiply.
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Keeps the top 24 bits, which a float holds exactly. The largest result is 16777215/16777216,
// still below 1, whereas converting all 32 bits could round up to 1.
float hashUnit(int x, int y, uint32_t seed) {
  return (hash3(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) >> 8) * (1.0f / 16777216.0f);
}

Rng makeRng(uint64_t seed) { return Rng{seed * 0x9E3779B97F4A7C15ull + 0xD1B54A32D192ED03ull}; }

// Each draw advances the caller's state, so adding, removing or reordering draws changes every
// value drawn after that point from the same Rng.
uint32_t nextU32(Rng& rng) {
  // splitmix64
  uint64_t z = (rng.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

float nextUnit(Rng& rng) { return (nextU32(rng) >> 8) * (1.0f / 16777216.0f); }

float nextRange(Rng& rng, float lo, float hi) { return lo + (hi - lo) * nextUnit(rng); }

// In C++ the remainder takes the sign of the dividend: with period 4, cell -1 gives -1 and is
// moved to 3. The period must be positive.
static int wrapCell(int i, int period) {
  int r = i % period;
  return r < 0 ? r + period : r;
}

// Rises from 0 to 1 with zero first and second derivatives at both ends, so the blend shows no
// creases where cells meet.
static float quintic(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float valueNoise(float x, float y, int periodX, int periodY, uint32_t seed) {
  // floor comes before the cast because a cast truncates towards zero: -0.25 belongs to cell -1,
  // not 0.
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float u = quintic(x - fx), v = quintic(y - fy);
  // The right-hand neighbour is wrapped as well. With period 4, cell 3 blends towards cell 0,
  // which closes the seam.
  int x0 = wrapCell(ix, periodX), x1 = wrapCell(ix + 1, periodX);
  int y0 = wrapCell(iy, periodY), y1 = wrapCell(iy + 1, periodY);
  float a = hashUnit(x0, y0, seed), b = hashUnit(x1, y0, seed);
  float c = hashUnit(x0, y1, seed), d = hashUnit(x1, y1, seed);
  return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
}

// Turns the corner's hash into a unit vector and projects the offset from corner to sample onto
// it, so a corner contributes nothing at its own position.
static float gradientDot(int cx, int cy, float dx, float dy, uint32_t seed) {
  float angle = hashUnit(cx, cy, seed) * 6.28318530718f;
  return std::cos(angle) * dx + std::sin(angle) * dy;
}

float gradientNoise(float x, float y, int periodX, int periodY, uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float dx = x - fx, dy = y - fy;
  float u = quintic(dx), v = quintic(dy);
  int x0 = wrapCell(ix, periodX), x1 = wrapCell(ix + 1, periodX);
  int y0 = wrapCell(iy, periodY), y1 = wrapCell(iy + 1, periodY);
  float a = gradientDot(x0, y0, dx, dy, seed);
  // Offsets are measured from each corner, hence the minus 1 for the right and lower ones.
  float b = gradientDot(x1, y0, dx - 1.0f, dy, seed);
  float c = gradientDot(x0, y1, dx, dy - 1.0f, seed);
  float d = gradientDot(x1, y1, dx - 1.0f, dy - 1.0f, seed);
  float top = a + (b - a) * u;
  float bottom = c + (d - c) * u;
  return top + (bottom - top) * v;
}

Worley worleyNoise(float x, float y, int periodX, int periodY, uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float best1 = 1e9f, best2 = 1e9f;
  for (int oy = -1; oy <= 1; ++oy)
    for (int ox = -1; ox <= 1; ++ox) {
      int cx = ix + ox, cy = iy + oy;
      int wx = wrapCell(cx, periodX), wy = wrapCell(cy, periodY);
      // The point's offset comes from the wrapped cell, its position from the
      // unwrapped one, so the pattern repeats exactly across the period.
      float px = cx + 0.1f + 0.8f * hashUnit(wx, wy, seed);
      // The altered seed gives y its own hash. Reusing the x hash would put every point on its
      // cell's diagonal.
      float py = cy + 0.1f + 0.8f * hashUnit(wx, wy, seed ^ 0x5bd1e995u);
      float d = std::hypot(px - x, py - y);
      // The old nearest distance must move to second place before it is overwritten.
      if (d < best1) {
        best2 = best1;
        best1 = d;
      } else if (d < best2) {
        best2 = d;
      }
    }
  return {best1, best2};
}

// octaves must be at least 1, or the final division is 0/0. With gain 0.5 and three octaves the
// divisor is 1 + 0.5 + 0.25 = 1.75.
float fbm(NoiseKind kind, float x, float y, int periodX, int periodY, int octaves, float gain, uint32_t seed) {
  float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
  float scale = 1.0f;
  int px = periodX, py = periodY;
  for (int o = 0; o < octaves; ++o) {
    uint32_t s = hash3(seed, static_cast<uint32_t>(o), 0x0C7A5u);
    // Both kinds are brought to roughly -1..1 so that they can share the same amplitudes: value
    // noise is remapped from 0..1, gradient noise is stretched from about 0.7.
    float n = kind == NoiseKind::Value ? valueNoise(x * scale, y * scale, px, py, s) * 2.0f - 1.0f
                                       : gradientNoise(x * scale, y * scale, px, py, s) * 1.4f;
    sum += amplitude * n;
    total += amplitude;
    amplitude *= gain;
    scale *= 2.0f;
    // Periods grow with the scale, so every octave repeats over the same input span: period 4
    // becomes 8 cells at twice the frequency.
    px *= 2;
    py *= 2;
  }
  return sum / total;
}
