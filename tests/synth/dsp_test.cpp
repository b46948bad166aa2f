// The synthesizer's building blocks: oscillator pitch and band-limiting,
// the envelope's edges, the filter's response and stability, the seeded noise.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp.h"
#include "signal_util.h"

using namespace synth;
using synthtest::crossingHz;
using synthtest::powerAt;

namespace {

// Each test drives one synthesizer building block sample by sample and judges the resulting signal
// by measurement, so no reference recordings are needed. Oscillators, filters and envelopes carry
// their state in small structs that the step functions advance, so the helpers create fresh state
// on each call and one case cannot influence the next. Oscillator output is measured for pitch and
// for energy at a chosen frequency, envelopes for their endpoints and slopes, filters for gain in
// decibels. The noise test compares generators that must be stepped in lockstep.
std::vector<float> oscillate(Wave wave, double hz, size_t n) {
  Osc osc;
  Rng rng;
  std::vector<float> out(n);
  for (float& v : out) v = stepOsc(osc, wave, hz, rng);
  return out;
}

TEST(Oscillator, PitchFromZeroCrossings) {
  struct Case {
    Wave wave;
    double hz;
  } cases[] = {{Wave::Saw, 220.0}, {Wave::Square, 440.0}, {Wave::Sine, 1000.0},
               {Wave::Triangle, 330.0}, {Wave::Saw, 3520.0}, {Wave::Sine, 55.0}};
  for (const Case& c : cases) {
    const std::vector<float> x = oscillate(c.wave, c.hz, 44100);
    EXPECT_NEAR(crossingHz(x, 0, x.size()), c.hz, 1.01) << "wave " << static_cast<int>(c.wave) << " at " << c.hz;
  }
}

TEST(Oscillator, MidiNumbersMapToConcertPitch) {
  // Equal temperament with A4 = 69 at 440 Hz: note 60 lies nine semitones lower, so 440 *
  // 2^(-9/12) = 261.6256.
  struct Case {
    double midi, hz;
  } cases[] = {{69, 440.0}, {81, 880.0}, {57, 220.0}, {60, 261.6256}, {70, 466.1638}, {21, 27.5}};
  for (const Case& c : cases) EXPECT_NEAR(midiToHz(c.midi), c.hz, 1e-3) << c.midi;
}

// A naive saw at 3 kHz folds its 15th harmonic (45 kHz) down to 900 Hz at
// about -24 dB; the corrected one must keep that alias far lower.
TEST(Oscillator, SawAndSquareAreBandLimited) {
  // The square has only odd harmonics, but 15 is odd, so both waves can produce the 900 Hz alias.
  for (Wave wave : {Wave::Saw, Wave::Square}) {
    // In one second, 3000 Hz and 900 Hz both complete whole cycles, so the fundamental does not
    // leak into the alias measurement.
    const std::vector<float> x = oscillate(wave, 3000.0, 44100);
    const double fundamental = powerAt(x, 0, x.size(), 3000.0);
    const double alias = powerAt(x, 0, x.size(), 900.0);
    EXPECT_LT(10.0 * std::log10(alias / fundamental), -45.0) << static_cast<int>(wave);
  }
}

TEST(Oscillator, SineTableMatchesTheLibrary) {
  for (int i = 0; i < 1000; ++i) {
    // The argument is in cycles, not radians, and runs from -3 to about 9.36, so negative phases
    // and several full turns are covered too.
    const double cycles = i * 0.01237 - 3.0;
    EXPECT_NEAR(fastSin(cycles), std::sin(2.0 * kPi * cycles), 2e-6) << cycles;
  }
}

struct EnvCase {
  AdsrParams p;
  double gateSeconds;
};

std::vector<float> runEnvelope(const EnvCase& c) {
  Adsr env = makeAdsr(c.p);
  // The gate is a sample index: 0.5 s gives 22050. Note-off is sent before that sample is
  // computed, so it is the first one of the release.
  const int64_t gate = static_cast<int64_t>(c.gateSeconds * kSampleRate);
  // The extra 100 samples go past the reported length, to show that a finished envelope stays at
  // zero.
  const int64_t len = adsrLength(c.p, gate) + 100;
  std::vector<float> out;
  for (int64_t i = 0; i < len; ++i) {
    if (i == gate) noteOff(env);
    out.push_back(stepAdsr(env));
  }
  return out;
}

TEST(Envelope, StartsAndEndsAtZeroWithoutJumps) {
  const EnvCase cases[] = {
      {{0.005f, 0.2f, 0.7f, 0.2f}, 0.5},    // ordinary note
      {{0.5f, 0.2f, 0.7f, 0.3f}, 0.1},      // released during the attack
      {{0.002f, 1.0f, 0.0f, 0.05f}, 2.0},   // percussive, sustain zero
      {{0.01f, 0.1f, 1.0f, 2.0f}, 0.02},    // long release
      {{0.0005f, 0.001f, 0.5f, 0.002f}, 0.0005},  // shortest allowed times
  };
  for (const EnvCase& c : cases) {
    const std::vector<float> e = runEnvelope(c);
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.front(), 0.0f);
    const int64_t len = adsrLength(c.p, static_cast<int64_t>(c.gateSeconds * kSampleRate));
    // The last sample within the reported length must already be zero, hence the - 1; with the 100
    // extra ones, 101 samples are checked.
    for (size_t i = static_cast<size_t>(len) - 1; i < e.size(); ++i) ASSERT_EQ(e[i], 0.0f) << "sample " << i;
    float most = 0.0f;
    for (float v : e) most = std::max(most, v);
    EXPECT_GT(most, 0.05f) << "the envelope never opened";
    EXPECT_LE(most, 1.0f);
    // The steepest legitimate slope is the attack (or the start of the release).
    const double attack = std::max(1.0, std::round(c.p.attack * kSampleRate));
    const double release = std::max(1.0, std::round(c.p.release * kSampleRate));
    EXPECT_LE(synthtest::maxStep(e, 0, e.size()), std::max(1.0 / attack, 3.0 / release) + 1e-6);
  }
}

TEST(Envelope, ReachesPeakThenSettlesAtSustain) {
  const AdsrParams p{0.01f, 0.1f, 0.4f, 0.1f};
  Adsr env = makeAdsr(p);
  std::vector<float> e;
  for (int i = 0; i < 44100; ++i) e.push_back(stepAdsr(env));
  // The 0.01 s attack takes 441 samples and the 0.1 s decay 4410 more. The sustain tolerance is
  // loose when the decay time ends and tight after a full second, and no note-off is sent.
  EXPECT_NEAR(e[441], 1.0f, 1e-3);
  EXPECT_NEAR(e[441 + 4410], 0.4f, 0.015);
  EXPECT_NEAR(e.back(), 0.4f, 1e-4);
}

// Feeds a sine through the filter and compares mean squares. A unit sine has a mean square of 0.5,
// so 0 dB means unchanged, and an output of half the amplitude gives 0.125 / 0.5, about -6 dB.
double filteredGainDb(FilterMode mode, double cutoff, double res, double hz) {
  Svf f;
  setSvf(f, cutoff, res);
  Osc osc;
  Rng rng;
  std::vector<float> out;
  for (int i = 0; i < 44100; ++i) out.push_back(stepSvf(f, stepOsc(osc, Wave::Sine, hz, rng), mode));
  double sum = 0.0;
  // The first half second is left out so that the filter's start-up transient does not count.
  for (size_t i = 22050; i < out.size(); ++i) sum += out[i] * out[i];
  return 10.0 * std::log10(sum / 22050.0 / 0.5);
}

TEST(Filter, Response) {
  struct Case {
    FilterMode mode;
    double cutoff, res, hz, lo, hi;  // expected gain range in dB
  } cases[] = {
      {FilterMode::LowPass, 1000, 0.0, 100, -0.5, 0.5},
      {FilterMode::LowPass, 1000, 0.0, 8000, -100, -35},
      {FilterMode::HighPass, 1000, 0.0, 100, -100, -35},
      {FilterMode::HighPass, 1000, 0.0, 10000, -0.5, 0.5},
      {FilterMode::BandPass, 2000, 0.9, 2000, -3.0, 0.5},
      {FilterMode::BandPass, 2000, 0.9, 200, -100, -20},
      {FilterMode::LowPass, 1000, 0.9, 1000, 12.0, 30.0},  // resonance peak
  };
  for (const Case& c : cases) {
    const double g = filteredGainDb(c.mode, c.cutoff, c.res, c.hz);
    // Silence would give minus infinity, so even the stopband rows, with their lower limit of
    // -100, fail for a filter that puts out nothing.
    EXPECT_GE(g, c.lo) << "mode " << static_cast<int>(c.mode) << " cutoff " << c.cutoff << " at " << c.hz;
    EXPECT_LE(g, c.hi) << "mode " << static_cast<int>(c.mode) << " cutoff " << c.cutoff << " at " << c.hz;
  }
}

// Sweeps as wild as the score can ask for must not blow the filter up.
TEST(Filter, StaysBoundedUnderFastSweepsAtFullResonance) {
  Svf f;
  Rng rng;
  float most = 0.0f;
  for (int i = 0; i < 44100 * 2; ++i) {
    // The cutoff moves between 20 and 19020 Hz about 21 times a second, and the coefficients
    // change every 16 samples while the filter's state carries on.
    if (i % 16 == 0) setSvf(f, 20.0 + 19000.0 * (0.5 + 0.5 * std::sin(i * 0.003)), 1.0);
    const float y = stepSvf(f, nextNoise(rng), FilterMode::LowPass);
    // Needed besides the peak check: std::max(most, NaN) returns most, so a NaN would otherwise go
    // unnoticed.
    ASSERT_TRUE(std::isfinite(y));
    most = std::max(most, std::fabs(y));
  }
  EXPECT_LT(most, 200.0f);
}

TEST(Noise, SeededAndCentred) {
  Rng a{42}, b{42}, c{43};
  double sum = 0.0;
  bool differs = false;
  for (int i = 0; i < 100000; ++i) {
    const float x = nextNoise(a);
    ASSERT_EQ(x, nextNoise(b));
    // After the first difference c is no longer advanced, which is enough because a single
    // differing sample settles the question.
    differs = differs || x != nextNoise(c);
    ASSERT_GE(x, -1.0f);
    ASSERT_LT(x, 1.0f);
    sum += x;
  }
  EXPECT_TRUE(differs);
  EXPECT_NEAR(sum / 100000.0, 0.0, 0.01);
}

}  // namespace
