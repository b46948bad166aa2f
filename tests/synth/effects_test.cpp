// The mix's shared effects: the limiter's ceiling and look-ahead, the echo's
// timing, the room's decay, the DC blocker.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp.h"
#include "effects.h"
#include "signal_util.h"

using namespace synth;

namespace {

// The effects work in place on whole buffers, so the tests build a signal, process it and compare
// the result with a saved copy or with figures derived from the parameters. Loud stereo signals
// stress the limiter in different ways, one side often louder than the other. Single impulses make
// the echo and the room visible as arrival times and falling energy. A sine on a constant offset
// shows what the DC blocker removes and what it keeps.
struct Signal {
  const char* name;
  std::vector<float> left, right;
};

// The order matters: the look-ahead test takes the sine burst by its index, 1.
std::vector<Signal> loudSignals() {
  const size_t n = 44100;
  std::vector<Signal> s;
  {
    Signal spike{"single-sample spike", std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
    spike.left[20000] = 4.0f;
    s.push_back(spike);
  }
  {
    Signal burst{"sine burst", std::vector<float>(n), std::vector<float>(n)};
    for (size_t i = 0; i < n; ++i) {
      // Both comparisons are strict, so the loud part covers samples 10001 to 19999. The
      // look-ahead test relies on that first index.
      const float a = (i > 10000 && i < 20000) ? 3.0f : 0.3f;
      burst.left[i] = a * std::sin(2.0f * 3.14159265f * 220.0f * i / 44100.0f);
      burst.right[i] = 0.5f * burst.left[i];
    }
    s.push_back(burst);
  }
  {
    Signal noise{"loud noise on the right", std::vector<float>(n), std::vector<float>(n)};
    Rng rng{3};
    for (size_t i = 0; i < n; ++i) {
      noise.left[i] = 0.1f * nextNoise(rng);
      // Only the right side is loud here, so a gain worked out from the left alone would let the
      // peaks through.
      noise.right[i] = 5.0f * nextNoise(rng);
    }
    s.push_back(noise);
  }
  {
    Signal steps{"alternating full-scale square", std::vector<float>(n), std::vector<float>(n)};
    // The sign flips every 50 samples, a 441 Hz square whose full-height jumps give the limiter no
    // gradual rise to follow.
    for (size_t i = 0; i < n; ++i) steps.left[i] = steps.right[i] = (i / 50) % 2 ? 2.0f : -2.0f;
    s.push_back(steps);
  }
  return s;
}

TEST(Limiter, KeepsEveryPeakUnderTheCeiling) {
  const LimiterParams p;  // -1 dBFS
  // Each signal is taken by value because limit overwrites its buffers.
  for (Signal s : loudSignals()) {
    limit(p, s.left.data(), s.right.data(), static_cast<int64_t>(s.left.size()));
    EXPECT_LE(synthtest::peak(s.left), p.ceiling) << s.name;
    EXPECT_LE(synthtest::peak(s.right), p.ceiling) << s.name;
  }
}

TEST(Limiter, LeavesQuietMaterialAlone) {
  std::vector<float> l(44100), r(44100);
  for (size_t i = 0; i < l.size(); ++i) l[i] = r[i] = 0.8f * std::sin(0.05f * i);
  const std::vector<float> before = l;
  // The sine peaks at 0.8, below the ceiling of about 0.891 (-1 dBFS), so the gain must be exactly
  // 1 and the samples unchanged to the last bit.
  EXPECT_EQ(limit(LimiterParams{}, l.data(), r.data(), 44100), 1.0f);
  EXPECT_EQ(l, before);
}

// The gain comes down before the loud part arrives (look-ahead) and changes
// smoothly, so the limited signal has no jump that the input did not have.
TEST(Limiter, LooksAheadAndMovesSmoothly) {
  Signal s = loudSignals()[1];
  const std::vector<float> input = s.left;
  LimiterParams p;
  limit(p, s.left.data(), s.right.data(), 44100);
  const size_t onset = 10001;
  const size_t la = static_cast<size_t>(p.lookahead * 44100.0);
  // Output divided by input gives the gain at one sample, here half a look-ahead before the burst
  // begins.
  const double before = s.left[onset - la / 2] / input[onset - la / 2];
  EXPECT_LT(before, 0.95) << "the gain was still up just before the loud part";
  // The burst switches level in mid-cycle, so the input has jumps of its own. Bringing its peak of
  // 3.0 down to the ceiling scales them by ceiling / 3, and 0.01 is left for the gain's own
  // movement.
  EXPECT_LT(synthtest::maxStep(s.left, 0, s.left.size()), synthtest::maxStep(input, 0, input.size()) * p.ceiling / 3.0f + 0.01f);
  // And it recovers once the burst is over.
  EXPECT_NEAR(s.left[40000] / input[40000], 1.0, 0.02);
}

TEST(Delay, EchoesBounceBetweenTheSidesAtTheDelayTime) {
  const size_t n = 44100;
  std::vector<float> in(n, 0.0f), l(n, 0.0f), r(n, 0.0f);
  in[100] = 1.0f;
  DelayParams p;
  p.time = 0.1;
  p.feedback = 0.5f;
  p.damp = 20000.0f;
  applyDelay(p, in.data(), l.data(), r.data(), static_cast<int64_t>(n));
  // Returns the index of the largest magnitude in [from, to), the first one if several are equal.
  auto strongest = [](const std::vector<float>& x, size_t from, size_t to) {
    size_t at = from;
    for (size_t i = from; i < to; ++i) if (std::fabs(x[i]) > std::fabs(x[at])) at = i;
    return at;
  };
  // 0.1 s is 4410 samples, so the impulse at 100 comes back on the left at 4510 and on the right
  // at 8920.
  EXPECT_NEAR(static_cast<double>(strongest(l, 0, 6000)), 100.0 + 4410.0, 2.0);
  EXPECT_NEAR(static_cast<double>(strongest(r, 0, 10000)), 100.0 + 2 * 4410.0, 3.0);
  // The first echo belongs to the left alone, so the right must be exactly silent until its own
  // turn.
  EXPECT_EQ(synthtest::peak(std::vector<float>(r.begin(), r.begin() + 6000)), 0.0f);
  // Each round trip loses half.
  const float first = std::fabs(l[strongest(l, 0, 6000)]);
  // The third echo is due at 100 + 3 * 4410 = 13330, two bounces after the first, so feedback 0.5
  // leaves 0.5 * 0.5 = 0.25 of it.
  const float third = std::fabs(l[strongest(l, 12000, 16000)]);
  EXPECT_NEAR(third / first, 0.25f, 0.05f);
}

// This is the mean square, not the sum, so windows of different lengths compare; to must be
// greater than from.
double energy(const std::vector<float>& x, size_t from, size_t to) {
  double e = 0.0;
  for (size_t i = from; i < to; ++i) e += x[i] * x[i];
  return e / static_cast<double>(to - from);
}

TEST(Reverb, DecaysAtItsSixtyDecibelTime) {
  for (float decay : {0.8f, 2.0f}) {
    const size_t n = 44100 * 4;
    std::vector<float> in(n, 0.0f), l(n, 0.0f), r(n, 0.0f);
    in[0] = 1.0f;
    ReverbParams p;
    p.decay = decay;
    p.damp = 20000.0f;
    applyReverb(p, in.data(), l.data(), r.data(), static_cast<int64_t>(n));
    // The second window starts half a decay time after the first, where a 60 dB decay has fallen
    // by 30 dB. For decay 2 the windows start at 0.2 s and 1.2 s.
    const size_t a = static_cast<size_t>(0.2 * 44100), b = static_cast<size_t>((0.2 + decay / 2.0) * 44100);
    const double drop = 10.0 * std::log10(energy(l, a, a + 4410) / energy(l, b, b + 4410));
    EXPECT_NEAR(drop, 30.0, 8.0) << "decay " << decay;
    EXPECT_NE(l, r) << "the room should be wide, not mono";
  }
}

TEST(DcBlocker, RemovesAnOffset) {
  std::vector<float> x(44100 * 2);
  for (size_t i = 0; i < x.size(); ++i) x[i] = 0.3f + 0.2f * std::sin(0.07f * i);
  removeDc(x.data(), static_cast<int64_t>(x.size()));
  double mean = 0.0;
  // The first second is skipped to let the blocker settle. After it the 0.3 offset must be gone
  // while the sine keeps its 0.2 amplitude.
  for (size_t i = 44100; i < x.size(); ++i) mean += x[i];
  EXPECT_NEAR(mean / 44100.0, 0.0, 1e-3);
  EXPECT_NEAR(synthtest::peak(std::vector<float>(x.begin() + 44100, x.end())), 0.2f, 0.01f);
}

}  // namespace
