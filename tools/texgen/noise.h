// Deterministic randomness and tileable noise for the texture generator.
// Everything is a pure function of its arguments and a seed, so the same
// build always writes the same bytes. Noise coordinates are in lattice cells;
// a noise with period P repeats every P cells, so sampling an image of any
// size with x * P / width tiles seamlessly.
#pragma once
#include <cstdint>

uint32_t hash3(uint32_t a, uint32_t b, uint32_t c);
// Uniform in [0, 1).
float hashUnit(int x, int y, uint32_t seed);

// A small sequential generator for placing things (scratches, dents, stars).
struct Rng {
  uint64_t state;
};
Rng makeRng(uint64_t seed);
uint32_t nextU32(Rng& rng);
float nextUnit(Rng& rng);  // [0, 1)
float nextRange(Rng& rng, float lo, float hi);

// Value noise in [0, 1], periods in cells along x and y.
float valueNoise(float x, float y, int periodX, int periodY, uint32_t seed);
// Gradient (Perlin-style) noise, roughly in [-0.7, 0.7].
float gradientNoise(float x, float y, int periodX, int periodY, uint32_t seed);
// Cellular noise: distances to the nearest (f1) and second nearest (f2)
// feature point, one point per cell, in cell units.
struct Worley {
  float f1;
  float f2;
};
Worley worleyNoise(float x, float y, int periodX, int periodY, uint32_t seed);

enum class NoiseKind { Value, Gradient };
// Fractal sum of octaves: each octave doubles frequency and period and
// multiplies the amplitude by gain. Normalised by the sum of amplitudes.
float fbm(NoiseKind kind, float x, float y, int periodX, int periodY, int octaves, float gain, uint32_t seed);
