// Building blocks of the soundtrack synthesizer: a seeded noise source,
// band-limited oscillators, the ADSR envelope and the state-variable filter.
// Everything here is plain state plus free functions, sample by sample, so
// that a voice is just a handful of these records stepped together. The
// per-sample steps are inline: they run hundreds of millions of times.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace synth {

constexpr double kSampleRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

// Frequency in Hz of a MIDI note number (A4 = 69 = 440 Hz).
double midiToHz(double note);

// sin(2 pi cycles) from a 4096-point table with linear interpolation: exact
// enough for audio (error below -120 dB) and much cheaper than std::sin.
inline float fastSin(double cycles);

// Our own PRNG (splitmix64): the track must be the same bytes on every build,
// so nothing may depend on the C library's rand().
struct Rng {
  uint64_t state = 0x9e3779b97f4a7c15ull;
};
inline uint64_t nextU64(Rng& rng);
// Uniform in [-1, 1).
inline float nextNoise(Rng& rng);
// Uniform in [0, 1).
inline double nextUnit(Rng& rng);

enum class Wave { Saw, Square, Sine, Triangle, Noise };

// A phase accumulator in cycles; double so that long notes keep their pitch.
struct Osc {
  double phase = 0.0;
};
// One sample of `wave` at `freqHz`, then advances the phase. Saw and square
// are corrected with PolyBLEP so that high notes do not alias into hiss.
inline float stepOsc(Osc& osc, Wave wave, double freqHz, Rng& rng);
// The same with the phase increment per sample given (see phaseIncrement),
// for voices that update their pitch only every few samples.
inline float stepOscInc(Osc& osc, Wave wave, double dt, Rng& rng);
inline double phaseIncrement(double freqHz);

// Attack-decay-sustain-release. The level starts at exactly zero, and once the
// release has run its course it is exactly zero again: a voice that follows
// this envelope cannot click at its edges.
struct AdsrParams {
  float attack = 0.005f;   // seconds, linear rise
  float decay = 0.2f;      // seconds to settle near the sustain level
  float sustain = 0.7f;    // 0..1
  float release = 0.2f;    // seconds, from the level at note-off to zero
};
struct Adsr {
  AdsrParams p;
  int64_t t = 0;           // samples since note-on
  int64_t offAt = -1;      // sample of note-off, -1 while held
  float level = 0.0f;
  float offLevel = 0.0f;
  float decayDiff = 0.0f;  // distance above the sustain level while decaying
  float decayCoef = 0.0f;
  int64_t attackSamples = 1;
  int64_t releaseSamples = 1;
  double invAttack = 1.0;  // 1 / attackSamples
  double invRelease = 1.0; // 1 / releaseSamples
};
Adsr makeAdsr(const AdsrParams& p);
void noteOff(Adsr& env);
inline float stepAdsr(Adsr& env);
// Samples from note-on to the end of the release for a note held `gate` samples.
int64_t adsrLength(const AdsrParams& p, int64_t gate);

enum class FilterMode { LowPass, BandPass, HighPass };

// Topology-preserving state-variable filter (trapezoidal integration): stable
// under fast cutoff modulation, which the sweeps in the score rely on.
struct Svf {
  float ic1 = 0.0f, ic2 = 0.0f;
  float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, k = 1.0f;
};
// `res` 0..1 maps to a damping from gentle to near self-oscillation. The
// band-pass output has unity gain at its centre whatever the resonance.
void setSvf(Svf& f, double cutoffHz, double res);
inline float stepSvf(Svf& f, float x, FilterMode mode);

// One-pole low-pass, used for damping inside feedback loops.
struct OnePole {
  float z = 0.0f;
  float a = 1.0f;
};
void setOnePole(OnePole& f, double cutoffHz);
inline float stepOnePole(OnePole& f, float x) {
  f.z += f.a * (x - f.z);
  return f.z;
}

// ------------------------------------------------------------ inline steps

constexpr int kSineTableSize = 4096;
// Filled during static start-up; nothing renders before main().
extern const std::array<float, kSineTableSize + 1> kSineTable;

inline float fastSin(double cycles) {
  const double x = (cycles - std::floor(cycles)) * kSineTableSize;
  int i = static_cast<int>(x);
  if (i >= kSineTableSize) i = kSineTableSize - 1;
  const float frac = static_cast<float>(x - i);
  return kSineTable[i] + frac * (kSineTable[i + 1] - kSineTable[i]);
}

inline uint64_t nextU64(Rng& rng) {
  uint64_t z = (rng.state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

inline float nextNoise(Rng& rng) {
  return static_cast<float>(static_cast<double>(nextU64(rng) >> 40) / 8388608.0 - 1.0);
}

inline double nextUnit(Rng& rng) { return static_cast<double>(nextU64(rng) >> 11) / 9007199254740992.0; }

// The polynomial residual that removes the aliasing step of a naive jump at
// phase 0; `dt` is the phase increment per sample.
inline double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

inline float stepOscInc(Osc& osc, Wave wave, double dt, Rng& rng) {
  const double t = osc.phase;
  double v = 0.0;
  switch (wave) {
    case Wave::Saw:
      v = 2.0 * t - 1.0 - polyBlep(t, dt);
      break;
    case Wave::Square: {
      double t2 = t + 0.5;
      if (t2 >= 1.0) t2 -= 1.0;
      v = (t < 0.5 ? 1.0 : -1.0) + polyBlep(t, dt) - polyBlep(t2, dt);
      break;
    }
    case Wave::Sine:
      v = fastSin(t);
      break;
    case Wave::Triangle:
      v = 1.0 - 4.0 * std::fabs(t - 0.5);
      break;
    case Wave::Noise:
      v = nextNoise(rng);
      break;
  }
  osc.phase += dt;
  if (osc.phase >= 1.0) osc.phase -= 1.0;
  return static_cast<float>(v);
}

inline double phaseIncrement(double freqHz) {
  const double dt = freqHz / kSampleRate;
  return dt < 0.0 ? 0.0 : (dt > 0.49 ? 0.49 : dt);
}

inline float stepOsc(Osc& osc, Wave wave, double freqHz, Rng& rng) {
  return stepOscInc(osc, wave, phaseIncrement(freqHz), rng);
}

inline float stepAdsr(Adsr& env) {
  const int64_t t = env.t++;
  if (env.offAt >= 0 && t >= env.offAt) {
    const double u = static_cast<double>(t - env.offAt) * env.invRelease;
    if (u >= 1.0) {
      env.level = 0.0f;
    } else {
      // A cubic fall sounds like an exponential release but really reaches zero.
      const double w = 1.0 - u;
      env.level = static_cast<float>(env.offLevel * w * w * w);
    }
    return env.level;
  }
  if (t < env.attackSamples) {
    env.level = static_cast<float>(static_cast<double>(t) * env.invAttack);
  } else {
    if (t == env.attackSamples) env.decayDiff = 1.0f - env.p.sustain;
    else env.decayDiff *= env.decayCoef;
    env.level = env.p.sustain + env.decayDiff;
  }
  return env.level;
}

inline float stepSvf(Svf& f, float x, FilterMode mode) {
  const float v3 = x - f.ic2;
  const float v1 = f.a1 * f.ic1 + f.a2 * v3;
  const float v2 = f.ic2 + f.a2 * f.ic1 + f.a3 * v3;
  f.ic1 = 2.0f * v1 - f.ic1;
  f.ic2 = 2.0f * v2 - f.ic2;
  switch (mode) {
    case FilterMode::LowPass: return v2;
    case FilterMode::BandPass: return f.k * v1;  // unity gain at the centre
    case FilterMode::HighPass: return x - f.k * v1 - v2;
  }
  return v2;
}

}  // namespace synth
