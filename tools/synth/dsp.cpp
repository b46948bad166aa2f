// Building blocks of the soundtrack synthesizer (see dsp.h): the parts that
// are not per-sample steps.
#include "dsp.h"

#include <algorithm>

namespace synth {

namespace {
std::array<float, kSineTableSize + 1> makeSineTable() {
  std::array<float, kSineTableSize + 1> t{};
  for (int i = 0; i <= kSineTableSize; ++i) t[i] = static_cast<float>(std::sin(2.0 * kPi * i / kSineTableSize));
  return t;
}
int64_t secondsToSamples(float s) {
  return std::max<int64_t>(1, static_cast<int64_t>(std::lround(static_cast<double>(s) * kSampleRate)));
}
}  // namespace

const std::array<float, kSineTableSize + 1> kSineTable = makeSineTable();

double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

Adsr makeAdsr(const AdsrParams& p) {
  Adsr env;
  env.p = p;
  env.p.sustain = std::min(std::max(p.sustain, 0.0f), 1.0f);
  // Time constant of a quarter of the decay time: the level is within 2% of
  // the sustain level once `decay` seconds have passed.
  const double tau = std::max(static_cast<double>(p.decay), 0.001) * kSampleRate / 4.0;
  env.decayCoef = static_cast<float>(std::exp(-1.0 / tau));
  env.attackSamples = secondsToSamples(p.attack);
  env.releaseSamples = secondsToSamples(p.release);
  env.invAttack = 1.0 / static_cast<double>(env.attackSamples);
  env.invRelease = 1.0 / static_cast<double>(env.releaseSamples);
  return env;
}

void noteOff(Adsr& env) {
  if (env.offAt >= 0) return;
  env.offAt = env.t;
  env.offLevel = env.level;
}

int64_t adsrLength(const AdsrParams& p, int64_t gate) {
  return std::max<int64_t>(gate, 1) + secondsToSamples(p.release) + 1;
}

void setSvf(Svf& f, double cutoffHz, double res) {
  const double fc = std::min(std::max(cutoffHz, 10.0), 0.45 * kSampleRate);
  const double g = std::tan(kPi * fc / kSampleRate);
  const double r = std::min(std::max(res, 0.0), 1.0);
  const double k = 2.0 - 1.96 * r;
  const double a1 = 1.0 / (1.0 + g * (g + k));
  f.a1 = static_cast<float>(a1);
  f.a2 = static_cast<float>(g * a1);
  f.a3 = static_cast<float>(g * g * a1);
  f.k = static_cast<float>(k);
}

void setOnePole(OnePole& f, double cutoffHz) {
  f.a = static_cast<float>(1.0 - std::exp(-2.0 * kPi * cutoffHz / kSampleRate));
}

}  // namespace synth
