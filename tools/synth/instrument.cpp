// Instrument defaults per kind and the score's parameter names (see instrument.h).
#include "instrument.h"

#include <cmath>
#include <cstddef>

#include "number.h"

namespace synth {

// Turns the score's words into an instrument record. parseKind maps a word to a Kind,
// defaultInstrument builds a whole record for that kind, and setParameter then overwrites one
// field per call. The defaults therefore have to come first, because a fresh record replaces
// everything set before it. The name tables are constant, so nothing is remembered from one call
// to the next.
Instrument defaultInstrument(Kind kind) {
  Instrument in;
  in.kind = kind;
  switch (kind) {
    // The member initialisers of Instrument already describe the synth, so there is nothing to
    // override.
    case Kind::Synth:
      break;
    case Kind::Bell:
      in.attack = 0.002f;
      in.decay = 2.5f;
      in.sustain = 0.0f;
      in.release = 0.3f;
      break;
    // The sweep stays at its initial 3, so with this tone the pitch starts at 3 * 48 = 144 Hz and
    // falls to 48 Hz.
    case Kind::Kick:
      in.tone = 48.0f;
      in.decay = 0.35f;
      in.click = 0.3f;
      break;
    case Kind::Snare:
      in.tone = 190.0f;
      in.decay = 0.16f;
      in.noise = 0.7f;
      in.cutoff = 5000.0f;
      break;
    case Kind::Hat:
      in.tone = 400.0f;
      in.decay = 0.04f;
      in.noise = 0.5f;
      in.cutoff = 7500.0f;
      break;
    case Kind::Clock:
      in.tone = 2600.0f;
      in.decay = 0.03f;
      in.body = 0.3f;
      in.click = 0.4f;
      break;
    case Kind::Cuckoo:
      in.attack = 0.02f;
      in.sustain = 1.0f;
      in.release = 0.09f;
      in.noise = 0.25f;
      in.vibDepth = 0.08f;
      in.vibRate = 5.5f;
      break;
  }
  return in;
}

// The match is exact and case-sensitive, and `kind` keeps its old value when no name fits.
bool parseKind(const std::string& word, Kind& kind) {
  static const struct { const char* name; Kind kind; } kKinds[] = {
      {"synth", Kind::Synth}, {"bell", Kind::Bell}, {"kick", Kind::Kick}, {"snare", Kind::Snare},
      {"hat", Kind::Hat}, {"clock", Kind::Clock}, {"cuckoo", Kind::Cuckoo},
  };
  for (const auto& k : kKinds) {
    if (word == k.name) {
      kind = k.kind;
      return true;
    }
  }
  return false;
}

namespace {

// One row per numeric parameter. The member pointer lets a single loop in setParameter write any
// float field, so a new float parameter needs only a field in Instrument and a row in the table.
struct NumberParam {
  const char* name;
  float Instrument::*field;
  float min, max;
};

// Ranges keep every voice stable and every note finite in length.
const NumberParam kNumberParams[] = {
    {"gain", &Instrument::gain, 0.0f, 4.0f},
    {"pan", &Instrument::pan, -1.0f, 1.0f},
    {"delay", &Instrument::delay, 0.0f, 1.0f},
    {"reverb", &Instrument::reverb, 0.0f, 1.0f},
    {"autopan_rate", &Instrument::panRate, 0.0f, 20.0f},
    {"autopan_depth", &Instrument::panDepth, 0.0f, 1.0f},
    {"vary", &Instrument::vary, 0.0f, 1.0f},
    {"attack", &Instrument::attack, 0.0005f, 20.0f},
    {"decay", &Instrument::decay, 0.001f, 20.0f},
    {"sustain", &Instrument::sustain, 0.0f, 1.0f},
    {"release", &Instrument::release, 0.002f, 20.0f},
    {"voices", &Instrument::voices, 1.0f, 7.0f},
    {"detune", &Instrument::detune, 0.0f, 12.0f},
    {"spread", &Instrument::spread, 0.0f, 1.0f},
    {"sub", &Instrument::sub, 0.0f, 2.0f},
    {"noise", &Instrument::noise, 0.0f, 2.0f},
    {"vib_rate", &Instrument::vibRate, 0.0f, 20.0f},
    {"vib_depth", &Instrument::vibDepth, 0.0f, 12.0f},
    {"cutoff", &Instrument::cutoff, 10.0f, 20000.0f},
    {"res", &Instrument::res, 0.0f, 1.0f},
    {"keytrack", &Instrument::keytrack, 0.0f, 1.0f},
    {"fenv", &Instrument::fenv, -20000.0f, 20000.0f},
    {"fattack", &Instrument::fattack, 0.0005f, 20.0f},
    {"fdecay", &Instrument::fdecay, 0.001f, 20.0f},
    {"fsustain", &Instrument::fsustain, 0.0f, 1.0f},
    {"frelease", &Instrument::frelease, 0.002f, 20.0f},
    {"lfo_rate", &Instrument::lfoRate, 0.0f, 50.0f},
    {"lfo_depth", &Instrument::lfoDepth, 0.0f, 6.0f},
    {"ratio", &Instrument::ratio, 0.0f, 32.0f},
    {"index", &Instrument::index, 0.0f, 30.0f},
    {"idecay", &Instrument::idecay, 0.001f, 20.0f},
    {"tone", &Instrument::tone, 10.0f, 16000.0f},
    {"sweep", &Instrument::sweep, 1.0f, 20.0f},
    {"pdecay", &Instrument::pdecay, 0.001f, 2.0f},
    {"body", &Instrument::body, 0.0f, 2.0f},
    {"click", &Instrument::click, 0.0f, 2.0f},
    {"interval", &Instrument::interval, 0.0f, 24.0f},
    {"spacing", &Instrument::spacing, 0.05f, 4.0f},
};

}  // namespace

// Words are tried first as the two enum parameters, then against the numeric table. The record
// changes only on success, and `error` is written only on failure, so it may still hold older text
// after a success.
bool setParameter(Instrument& inst, const std::string& key, const std::string& value, std::string& error) {
  if (key == "wave") {
    static const struct { const char* name; Wave wave; } kWaves[] = {
        {"saw", Wave::Saw}, {"square", Wave::Square}, {"sine", Wave::Sine},
        {"triangle", Wave::Triangle}, {"noise", Wave::Noise},
    };
    for (const auto& w : kWaves) {
      if (value == w.name) {
        inst.wave = w.wave;
        return true;
      }
    }
    error = "unknown wave \"" + value + "\" (saw, square, sine, triangle, noise)";
    return false;
  }
  if (key == "filter") {
    if (value == "lowpass") inst.filter = FilterMode::LowPass;
    else if (value == "bandpass") inst.filter = FilterMode::BandPass;
    else if (value == "highpass") inst.filter = FilterMode::HighPass;
    else {
      error = "unknown filter \"" + value + "\" (lowpass, bandpass, highpass)";
      return false;
    }
    return true;
  }
  for (const NumberParam& p : kNumberParams) {
    if (key != p.name) continue;
    double v = 0.0;
    // parseNumber lets only finite values through. The range test below relies on that, since a
    // NaN would fail both comparisons and be stored.
    if (!parseNumber(value, v)) {
      error = "\"" + value + "\" is not a number";
      return false;
    }
    // The range is checked before rounding, so 7.4 voices is refused rather than rounded down to
    // 7.
    if (v < p.min || v > p.max) {
      error = key + " must lie between " + std::to_string(p.min) + " and " + std::to_string(p.max);
      return false;
    }
    // Voices are a count kept in a float, so 2.5 is stored as 3. Other values are only narrowed
    // from double.
    inst.*p.field = static_cast<float>(key == "voices" ? std::round(v) : v);
    return true;
  }
  // `name` and `kind` have no row in the table, so they end up here too.
  error = "unknown parameter \"" + key + "\"";
  return false;
}

}  // namespace synth
