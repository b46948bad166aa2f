// The sound of each instrument kind, one voice at a time (see voice.h).
#include "voice.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace synth {

namespace {

// Never less than one sample, so the lengths made here can be used as divisors even for a time of
// zero.
int64_t samples(double seconds) {
  return std::max<int64_t>(1, static_cast<int64_t>(std::llround(seconds * kSampleRate)));
}

// A negative pitch marks a hit written as x or o.
double noteHz(const Instrument& inst, const Note& note) {
  return note.pitch < 0.0 ? static_cast<double>(inst.tone) : midiToHz(note.pitch);
}

// Gate of a sustained voice. A voice whose sustain is zero has died away by
// the end of its decay, so it releases there rather than ringing on in silence.
int64_t heldSamples(const Instrument& inst, const Note& note) {
  // A note of length zero still gets a gate of one millisecond. With no sustain, an attack of 0.01
  // and a decay of 0.2, a note of 2 seconds is released after 0.31.
  double held = std::max(note.length, 0.001);
  if (inst.sustain <= 0.0f) held = std::min(held, static_cast<double>(inst.attack) + 1.5 * inst.decay);
  return samples(held);
}

// Shared by voiceLength and the renderers, so that the length reserved for a voice matches the
// envelope it runs.
AdsrParams ampParams(const Instrument& inst) {
  return AdsrParams{inst.attack, inst.decay, inst.sustain, inst.release};
}

// Percussive envelope: a short linear rise, an exponential fall, and a linear
// fade over the last 10 ms so that it ends on exactly zero at `length`.
struct Shot {
  // Times are in samples. `level` is the running state of the fall, so a Shot serves one voice and
  // is used up by it.
  int64_t attack;
  int64_t length;
  int64_t fade;
  double coef;
  double level = 1.0;
};
Shot makeShot(double attackSeconds, double tau) {
  Shot s;
  s.attack = samples(attackSeconds);
  s.length = s.attack + samples(7.6 * tau);  // down to -66 dB
  // A very short shot has less than 20 ms to give, so its fade takes at most half of it.
  s.fade = std::min<int64_t>(samples(0.010), s.length / 2);
  s.coef = std::exp(-1.0 / (tau * kSampleRate));
  return s;
}
// Call once per sample with k rising from 0, because each call after the attack lowers `level` for
// the next. From k equal to the length onwards the result is zero.
float stepShot(Shot& s, int64_t k) {
  double v;
  if (k < s.attack) {
    v = static_cast<double>(k) / static_cast<double>(s.attack);
  } else {
    v = s.level;
    s.level *= s.coef;
  }
  const int64_t left = s.length - k;
  if (left <= 0) return 0.0f;
  if (left < s.fade) v *= static_cast<double>(left) / static_cast<double>(s.fade);
  return static_cast<float>(v);
}

// Exponential decay factor per sample for a time constant in seconds.
double decayCoef(double tau) { return std::exp(-1.0 / (std::max(tau, 1e-4) * kSampleRate)); }

// Where a voice goes in the track. Samples are added to what is there, so voices mix in the same
// buffers, and `start` may be negative: that part of the voice is run but not stored.
struct Out {
  float* left;
  float* right;
  int64_t frames;
  int64_t start;
  // Adds one sample at offset k of the voice; false once past the buffer.
  bool add(int64_t k, float l, float r) const {
    const int64_t i = start + k;
    if (i >= frames) return false;
    if (i >= 0) {
      left[i] += l;
      right[i] += r;
    }
    return true;
  }
};

// Renders `count` notes that start, last and sound alike through one shared
// envelope and filter pair (one note, or a chord when the filter does not
// follow the pitch: the filter is linear, so filtering the sum is the sum of
// the filtered notes).
void renderSynth(const Instrument& in, const Note* notes, size_t count, const Curve* cutoff, const Out& out,
                 int64_t len) {
  // The first note speaks for the whole chord in start, gate and velocity. Only pitch and
  // oscillator phases are taken from the separate notes.
  const Note& note = notes[0];
  const int n = std::min(7, std::max(1, static_cast<int>(in.voices)));
  struct Unison {
    // One detuned oscillator. `hz` stays fixed for the voice, while `dt` is recomputed from it as
    // the vibrato moves.
    Osc osc;
    double hz;
    double dt;
    float gl, gr;
  };
  std::vector<Unison> uni;
  std::vector<Osc> subOsc(count);
  std::vector<double> subDt(count, 0.0), hz(count);
  uni.reserve(static_cast<size_t>(n) * count);
  for (size_t c = 0; c < count; ++c) {
    // The phases come from each note's own seed and not from the noise generator below, so a note
    // gets the same phases alone or inside a chord.
    Rng phases{notes[c].seed * 0x2545f4914f6cdd1dull + 7};
    hz[c] = noteHz(in, notes[c]);
    for (int i = 0; i < n; ++i) {
      // Spreads the oscillators evenly from -1 to 1: three of them sit at -1, 0 and 1. A single
      // one stays at 0, which also avoids dividing by zero.
      const double pos = n > 1 ? 2.0 * i / (n - 1) - 1.0 : 0.0;
      const double pan = in.spread * pos;
      // Keeps the power steady as oscillators are added. A lone centred one gets 0.707 * 1.414 = 1
      // on both sides.
      const double norm = std::sqrt(2.0 / n);
      Unison u;
      u.hz = hz[c] * std::pow(2.0, in.detune * pos / 12.0);
      u.dt = 0.0;
      u.gl = static_cast<float>(std::cos((pan + 1.0) * kPi / 4.0) * norm);
      u.gr = static_cast<float>(std::sin((pan + 1.0) * kPi / 4.0) * norm);
      u.osc.phase = n > 1 ? nextUnit(phases) : 0.0;
      uni.push_back(u);
    }
  }
  Rng rng{note.seed * 0x9e3779b97f4a7c15ull + 11};
  Adsr amp = makeAdsr(ampParams(in));
  Adsr fenv = makeAdsr(AdsrParams{in.fattack, in.fdecay, in.fsustain, in.frelease});
  Svf fl, fr;
  // With one oscillator both sides carry the same signal, so the right filter is not run and the
  // left result is used twice.
  const bool stereo = n > 1;
  const bool useFenv = in.fenv != 0.0f;
  // With keytrack 1 the cutoff doubles for each octave above middle C; with 0 it ignores the
  // pitch. Only the first note counts here, which is why canRenderAsChord asks for a keytrack of
  // 0.
  const double keyMul = std::pow(hz[0] / 261.63, static_cast<double>(in.keytrack));
  const int64_t gate = heldSamples(in, note);
  // Independent noises of separate notes add up in power; one source at the
  // summed power stands in for them.
  const float noiseLevel = in.noise * std::sqrt(static_cast<float>(count));
  for (int64_t k = 0; k < len; ++k) {
    // The release starts before the envelopes are stepped, so sample `gate` is already part of it.
    if (k == gate) {
      noteOff(amp);
      noteOff(fenv);
    }
    const float a = stepAdsr(amp);
    const float fe = useFenv ? stepAdsr(fenv) : 0.0f;
    // The costly powers and filter settings are renewed once in 16 samples. k = 0 is one of those,
    // which gives the filters and oscillators their values before the first sample.
    if ((k & 15) == 0) {
      // Time in the track, not in the note, so overlapping notes follow the cutoff curve and the
      // two slow oscillations together.
      const double t = static_cast<double>(out.start + k) / kSampleRate;
      const double base = cutoff ? curveAt(*cutoff, t) : in.cutoff;
      double fc = base * keyMul;
      // The depth is in octaves: a depth of 1 swings the cutoff between half and double. The
      // filter envelope is then added in Hz, so it does not scale with the note.
      if (in.lfoDepth > 0.0f) fc *= std::exp2(in.lfoDepth * fastSin(in.lfoRate * t));
      fc += in.fenv * fe;
      setSvf(fl, fc, in.res);
      // The right filter takes over the settings just worked out for the left one, but keeps its
      // own memory of past samples.
      fr.a1 = fl.a1;
      fr.a2 = fl.a2;
      fr.a3 = fl.a3;
      fr.k = fl.k;
      // Vibrato grows in over the first third of a second, as a player's would.
      const double grow = std::min(1.0, static_cast<double>(k) / (0.33 * kSampleRate));
      const double vib = in.vibDepth > 0.0f ? std::exp2(grow * in.vibDepth * fastSin(in.vibRate * t) / 12.0) : 1.0;
      for (Unison& u : uni) u.dt = phaseIncrement(u.hz * vib);
      // The sub oscillator runs one octave below its note, with the vibrato but without the
      // detuning.
      for (size_t c = 0; c < count; ++c) subDt[c] = phaseIncrement(hz[c] * 0.5 * vib);
    }
    float sl = 0.0f, sr = 0.0f;
    for (Unison& u : uni) {
      const float s = stepOscInc(u.osc, in.wave, u.dt, rng);
      sl += s * u.gl;
      sr += s * u.gr;
    }
    if (in.sub > 0.0f) {
      for (size_t c = 0; c < count; ++c) {
        const float s = in.sub * stepOscInc(subOsc[c], Wave::Sine, subDt[c], rng);
        sl += s;
        sr += s;
      }
    }
    if (noiseLevel > 0.0f) {
      // One noise value goes to both sides, so the noise sits in the middle whatever the spread.
      const float s = noiseLevel * nextNoise(rng);
      sl += s;
      sr += s;
    }
    const float g = a * note.velocity;
    const float yl = stepSvf(fl, sl, in.filter) * g;
    const float yr = stereo ? stepSvf(fr, sr, in.filter) * g : yl;
    if (!out.add(k, yl, yr)) return;
  }
}

// Frequency modulation with two sines: the one at hz * ratio pushes the phase of the one at hz.
// The push fades by its own decay, so the strike is bright and the tail becomes a plain sine.
void renderBell(const Instrument& in, const Note& note, const Out& out, int64_t len) {
  const double hz = noteHz(in, note);
  Adsr amp = makeAdsr(ampParams(in));
  const int64_t gate = heldSamples(in, note);
  const double icoef = decayCoef(in.idecay);
  // Dividing by 2 pi turns radians into cycles, the unit of the phases here. Softer notes are
  // duller too: at velocity 0.5 the index is 0.8 of its full value.
  double index = in.index * (0.6 + 0.4 * note.velocity) / (2.0 * kPi);
  double cp = 0.0, mp = 0.0;
  const double cdt = hz / kSampleRate, mdt = hz * in.ratio / kSampleRate;
  for (int64_t k = 0; k < len; ++k) {
    if (k == gate) noteOff(amp);
    const float a = stepAdsr(amp);
    const float s = fastSin(cp + index * fastSin(mp)) * a * note.velocity;
    index *= icoef;
    cp += cdt;
    mp += mdt;
    if (cp >= 1.0) cp -= 1.0;
    if (mp >= 1.0) mp -= 1.0;
    if (!out.add(k, s, s)) return;
  }
}

// A sine falling in pitch, with a short burst of filtered noise on top for the click.
void renderKick(const Instrument& in, const Note& note, const Out& out) {
  const double f0 = noteHz(in, note);
  Shot body = makeShot(0.0008, in.decay);
  Shot click = makeShot(0.0005, 0.004);
  Rng rng{note.seed};
  OnePole lp;
  setOnePole(lp, 3000.0);
  const double pcoef = decayCoef(in.pdecay);
  // Holds the part of the frequency above the final one. With f0 at 50 Hz and a sweep of 4 it
  // starts at 150, so the drum falls from 200 Hz to 50.
  double sweep = f0 * (in.sweep - 1.0);
  double phase = 0.0;
  for (int64_t k = 0; k < body.length; ++k) {
    const float b = fastSin(phase) * stepShot(body, k);
    phase += (f0 + sweep) / kSampleRate;
    sweep *= pcoef;
    const float c = k < click.length ? stepOnePole(lp, nextNoise(rng)) * stepShot(click, k) * in.click : 0.0f;
    const float s = (b + c) * note.velocity;
    if (!out.add(k, s, s)) return;
  }
}

// Two sines for the skin and filtered noise for the rattle. The sines die sooner, at 0.45 of the
// decay, so the rattle sets the length of the voice.
void renderSnare(const Instrument& in, const Note& note, const Out& out) {
  const double f0 = noteHz(in, note);
  Shot tone = makeShot(0.0007, in.decay * 0.45);
  Shot rattle = makeShot(0.0007, in.decay);
  Rng rng{note.seed};
  Svf hp, lp;
  setSvf(hp, 1200.0, 0.1);
  setSvf(lp, in.cutoff, 0.1);
  const double dcoef = decayCoef(0.012);
  // The drum starts 35 percent sharp and settles with a time constant of 12 ms.
  double drop = 0.35;
  double p1 = 0.0, p2 = 0.0;
  // More noise means less tone, from 1 with no noise down to 0.5. The limit keeps a noise level
  // above 1 from lowering it further.
  const float toneLevel = 1.0f - 0.5f * std::min(in.noise, 1.0f);
  for (int64_t k = 0; k < rattle.length; ++k) {
    const double f = f0 * (1.0 + drop);
    drop *= dcoef;
    const float t = k < tone.length ? (0.6f * fastSin(p1) + 0.4f * fastSin(p2)) * stepShot(tone, k) : 0.0f;
    p1 += f / kSampleRate;
    p2 += 1.62 * f / kSampleRate;
    // The noise is held between 1200 Hz and the instrument's cutoff.
    const float nz = stepSvf(lp, stepSvf(hp, nextNoise(rng), FilterMode::HighPass), FilterMode::LowPass);
    const float s = (toneLevel * t + in.noise * nz * stepShot(rattle, k)) * note.velocity;
    if (!out.add(k, s, s)) return;
  }
}

// Six square waves at ratios that form no harmonic series, blended with noise and then filtered to
// leave the bright part.
void renderHat(const Instrument& in, const Note& note, const Out& out) {
  static const double kRatios[6] = {1.0, 1.4471, 1.6170, 1.9265, 2.5028, 2.6637};
  const double f0 = noteHz(in, note);
  Shot env = makeShot(0.0004, in.decay);
  Rng rng{note.seed};
  Osc osc[6];
  double inc[6];
  for (int i = 0; i < 6; ++i) {
    // The phases are drawn before any noise from the same generator. Changing that order would
    // change the sound of existing scores.
    osc[i].phase = nextUnit(rng);
    inc[i] = f0 * kRatios[i] / kSampleRate;
  }
  Svf hp, bp;
  setSvf(hp, in.cutoff, 0.25);
  setSvf(bp, in.cutoff * 1.4, 0.3);
  const float mix = std::min(in.noise, 1.0f);
  for (int64_t k = 0; k < env.length; ++k) {
    float metal = 0.0f;
    // Plain squares: their aliases land in the noise band the filters keep anyway.
    for (int i = 0; i < 6; ++i) {
      metal += osc[i].phase < 0.5 ? 1.0f : -1.0f;
      osc[i].phase += inc[i];
      if (osc[i].phase >= 1.0) osc[i].phase -= 1.0;
    }
    // Dividing by 6 keeps the squares within -1 to 1 before the blend. A mix of 0.25 is three
    // quarters metal and one quarter noise.
    const float src = (1.0f - mix) * metal / 6.0f + mix * nextNoise(rng);
    const float h = stepSvf(hp, src, FilterMode::HighPass);
    const float s = (0.6f * h + 0.8f * stepSvf(bp, h, FilterMode::BandPass)) * stepShot(env, k) * note.velocity;
    if (!out.add(k, s, s)) return;
  }
}

void renderClock(const Instrument& in, const Note& note, const Out& out) {
  // A struck brass part: a few inharmonic modes, a bright scrape of noise at
  // the strike and the knock of the wooden case.
  static const double kRatios[4] = {1.0, 1.51, 2.33, 3.87};
  static const float kLevels[4] = {1.0f, 0.6f, 0.4f, 0.25f};
  static const double kDecays[4] = {1.0, 0.7, 0.5, 0.35};
  Rng rng{note.seed};
  // Each strike is tuned a little differently, by up to 1.5 percent: a 1000 Hz part sounds between
  // 985 and 1015.
  const double f0 = noteHz(in, note) * (1.0 + 0.015 * (2.0 * nextUnit(rng) - 1.0));
  // The floor gives the knock, whose decay is fixed at 0.018, time to die away even when the
  // instrument's own decay is shorter. voiceLength repeats this floor.
  Shot env = makeShot(0.0004, std::max(static_cast<double>(in.decay), 0.018));
  double modeLevel[4], modeCoef[4], phase[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    modeLevel[i] = kLevels[i];
    // Higher modes die sooner: a decay of 0.1 gives 0.1, 0.07, 0.05 and 0.035 seconds.
    modeCoef[i] = decayCoef(in.decay * kDecays[i]);
  }
  double knock = in.body, scrape = in.click;
  const double knockCoef = decayCoef(0.018), scrapeCoef = decayCoef(0.002);
  double knockPhase = 0.0;
  Svf bp;
  setSvf(bp, f0 * 1.9, 0.5);
  for (int64_t k = 0; k < env.length; ++k) {
    float modes = 0.0f;
    for (int i = 0; i < 4; ++i) {
      modes += static_cast<float>(modeLevel[i]) * fastSin(phase[i]);
      phase[i] += f0 * kRatios[i] / kSampleRate;
      modeLevel[i] *= modeCoef[i];
    }
    const float kn = static_cast<float>(knock) * fastSin(knockPhase);
    knockPhase += f0 * 0.09 / kSampleRate;
    knock *= knockCoef;
    const float sc = static_cast<float>(scrape) * stepSvf(bp, nextNoise(rng), FilterMode::BandPass);
    scrape *= scrapeCoef;
    // The shot envelope only shapes the edges; each part decays at its own rate.
    const float e = k < env.attack ? static_cast<float>(k) / static_cast<float>(env.attack) : 1.0f;
    const int64_t left = env.length - k;
    const float fade = left < env.fade ? static_cast<float>(left) / static_cast<float>(env.fade) : 1.0f;
    const float s = 0.45f * (modes + kn + sc) * e * fade * note.velocity;
    if (!out.add(k, s, s)) return;
  }
}

// Samples of the cuckoo's second note from its own start.
struct CuckooTiming {
  // firstGate and secondStart count from the start of the voice, secondGate from the start of the
  // second note.
  int64_t firstGate, secondStart, secondGate, release;
};
// A spacing of 0.5 releases the first note at 0.36 seconds, starts the second at 0.5 and holds it
// for 0.7. A long release lets the first ring into the second.
CuckooTiming cuckooTiming(const Instrument& in) {
  return CuckooTiming{samples(in.spacing * 0.72), samples(in.spacing), samples(in.spacing * 1.4),
                      samples(in.release)};
}

// The two notes are made one after the other and added at their own offsets, so they may overlap.
void renderCuckoo(const Instrument& in, const Note& note, const Out& out, int64_t len) {
  const CuckooTiming tm = cuckooTiming(in);
  // The interval is a number of semitones downwards; 12 would halve the frequency.
  const double hz[2] = {noteHz(in, note), noteHz(in, note) * std::pow(2.0, -in.interval / 12.0)};
  const int64_t starts[2] = {0, tm.secondStart};
  const int64_t gates[2] = {tm.firstGate, tm.secondGate};
  Rng rng{note.seed};
  for (int n = 0; n < 2; ++n) {
    // A pipe blown by a small bellows: the pitch settles from slightly sharp,
    // and a breath of noise around the pitch gives the whistle its air.
    Adsr amp = makeAdsr(AdsrParams{in.attack, 0.1f, 1.0f, in.release});
    Svf breath;
    setSvf(breath, hz[n], 0.9);
    double phase = 0.0, glide = 0.035;
    const double gcoef = decayCoef(0.03);
    const int64_t noteLen = gates[n] + tm.release + 1;
    for (int64_t k = 0; k < noteLen && starts[n] + k < len; ++k) {
      if (k == gates[n]) noteOff(amp);
      const float a = stepAdsr(amp);
      const double t = static_cast<double>(k) / kSampleRate;
      const double vib = std::exp2(in.vibDepth * fastSin(in.vibRate * t) / 12.0);
      const double f = hz[n] * (1.0 + glide) * vib;
      glide *= gcoef;
      const float tone = fastSin(phase) + 0.22f * fastSin(2.0 * phase) + 0.07f * fastSin(3.0 * phase);
      phase += f / kSampleRate;
      // Taking off a whole cycle leaves no jump in the overtones, since they run at exactly 2 and
      // 3 times the phase.
      if (phase >= 1.0) phase -= 1.0;
      const float air = 3.0f * in.noise * stepSvf(breath, nextNoise(rng), FilterMode::BandPass);
      const float s = 0.7f * (tone + air) * a * note.velocity;
      if (!out.add(starts[n] + k, s, s)) return;
    }
  }
}

}  // namespace

int64_t noteStartSample(const Note& note) { return static_cast<int64_t>(std::llround(note.start * kSampleRate)); }

// The attack and decay figures repeat those in the render functions. Change them together, or the
// length reported here will differ from what is played.
int64_t voiceLength(const Instrument& in, const Note& note) {
  switch (in.kind) {
    case Kind::Synth:
    case Kind::Bell:
      return adsrLength(ampParams(in), heldSamples(in, note));
    case Kind::Kick:
      return makeShot(0.0008, in.decay).length;
    case Kind::Snare:
      return makeShot(0.0007, in.decay).length;
    case Kind::Hat:
      return makeShot(0.0004, in.decay).length;
    case Kind::Clock:
      return makeShot(0.0004, std::max(static_cast<double>(in.decay), 0.018)).length;
    case Kind::Cuckoo: {
      const CuckooTiming tm = cuckooTiming(in);
      // The second note is always the last to end, because it starts later and is also held longer
      // than the first.
      return tm.secondStart + tm.secondGate + tm.release + 1;
    }
  }
  return 0;
}

// Adds one note to the buffers, each of which must hold `frames` samples. `cutoff` matters to the
// synth kind alone; when it is null the instrument's fixed cutoff is used.
void renderVoice(const Instrument& in, const Note& played, const Curve* cutoff, float* left, float* right,
                 int64_t frames) {
  // A player never hits twice alike: the note's own seed softens it a little.
  Note note = played;
  if (in.vary > 0.0f) {
    // Mixing a constant into the seed keeps this draw apart from the voice's own random numbers. A
    // vary of 0.2 scales the velocity by something between 0.8 and 1.
    Rng rng{note.seed ^ 0xa0761d6478bd642full};
    note.velocity *= 1.0f - in.vary * static_cast<float>(nextUnit(rng));
  }
  const Out out{left, right, frames, noteStartSample(note)};
  const int64_t len = voiceLength(in, note);
  switch (in.kind) {
    case Kind::Synth: renderSynth(in, &note, 1, cutoff, out, len); break;
    case Kind::Bell: renderBell(in, note, out, len); break;
    case Kind::Kick: renderKick(in, note, out); break;
    case Kind::Snare: renderSnare(in, note, out); break;
    case Kind::Hat: renderHat(in, note, out); break;
    case Kind::Clock: renderClock(in, note, out); break;
    case Kind::Cuckoo: renderCuckoo(in, note, out, len); break;
  }
}

// The notes of a chord share one filter and one velocity, so a cutoff that follows the pitch or a
// separate softening of each note rules it out.
bool canRenderAsChord(const Instrument& in) {
  return in.kind == Kind::Synth && in.keytrack == 0.0f && in.vary == 0.0f;
}

// The caller must group notes of equal start, length and velocity; this is not checked here.
// Instruments that cannot share a filter fall back to one voice per note.
void renderChord(const Instrument& in, const Note* notes, size_t count, const Curve* cutoff, float* left,
                 float* right, int64_t frames) {
  if (count == 0) return;
  if (count == 1 || !canRenderAsChord(in)) {
    for (size_t i = 0; i < count; ++i) renderVoice(in, notes[i], cutoff, left, right, frames);
    return;
  }
  const Out out{left, right, frames, noteStartSample(notes[0])};
  renderSynth(in, notes, count, cutoff, out, voiceLength(in, notes[0]));
}

}  // namespace synth
