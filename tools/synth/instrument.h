// The instruments of the soundtrack: one flat record of sound parameters per
// instrument, the defaults of each kind of sound, and the table that maps the
// score's parameter names onto the record.
#pragma once

#include <string>

#include "dsp.h"

namespace synth {

enum class Kind {
  Synth,   // subtractive: oscillators, resonant filter with envelope and LFO
  Bell,    // two-operator FM with a decaying index: celesta, music box, bells
  Kick,    // sine with a falling pitch and a short click
  Snare,   // two damped tones and filtered noise
  Hat,     // metallic square cluster and noise, high-passed
  Clock,   // the escapement's tick or tock: a few damped modes and a knock
  Cuckoo,  // one call: two falling whistle notes
};

// Every kind reads the fields it needs and ignores the others, so that the
// score can describe any instrument with the same `key=value` words.
struct Instrument {
  std::string name;
  Kind kind = Kind::Synth;

  // Channel: level, stereo position and effect sends (all can be ramped).
  float gain = 0.5f;
  float pan = 0.0f;          // -1 left .. 1 right
  float delay = 0.0f;        // send to the echo
  float reverb = 0.0f;       // send to the room
  float panRate = 0.0f;      // auto-pan LFO in Hz
  float panDepth = 0.0f;
  float vary = 0.0f;         // random softening of each note's velocity, 0..1

  // Amplitude envelope (seconds, sustain 0..1).
  float attack = 0.005f;
  float decay = 0.2f;
  float sustain = 0.7f;
  float release = 0.2f;

  // Oscillators.
  Wave wave = Wave::Saw;
  float voices = 1.0f;       // unison count, 1..7
  float detune = 0.1f;       // semitones between the outer unison voices and the centre
  float spread = 0.5f;       // stereo width of the unison voices
  float sub = 0.0f;          // sine one octave down
  float noise = 0.0f;        // white noise mixed before the filter
  float vibRate = 5.0f;
  float vibDepth = 0.0f;     // semitones

  // Filter and its modulation.
  FilterMode filter = FilterMode::LowPass;
  float cutoff = 2000.0f;    // Hz
  float res = 0.2f;          // 0..1
  float keytrack = 0.0f;     // 1: cutoff follows the pitch fully
  float fenv = 0.0f;         // Hz added at the filter envelope's peak
  float fattack = 0.005f;
  float fdecay = 0.3f;
  float fsustain = 0.0f;
  float frelease = 0.3f;
  float lfoRate = 0.0f;      // Hz, free-running on the track's clock
  float lfoDepth = 0.0f;     // octaves

  // Bell (FM).
  float ratio = 3.5f;        // modulator frequency / carrier frequency
  float index = 2.0f;        // modulation index at the strike
  float idecay = 0.4f;       // seconds for the index to fall by e

  // Drums and clock (pitch of "x" hits, sweep, knock), cuckoo timing.
  float tone = 60.0f;        // Hz
  float sweep = 3.0f;        // kick: start pitch as a multiple of `tone`
  float pdecay = 0.04f;      // kick: pitch fall time constant
  float body = 0.3f;         // clock: level of the low knock of the case
  float click = 0.3f;        // kick, clock: level of the noise transient
  float interval = 4.0f;     // cuckoo: semitones between the two notes
  float spacing = 0.36f;     // cuckoo: seconds from the first note to the second
};

// An instrument of `kind` with that kind's sensible defaults.
Instrument defaultInstrument(Kind kind);

// Parses a kind name ("synth", "bell", ...). False if unknown.
bool parseKind(const std::string& word, Kind& kind);

// Sets the parameter `key` from the text `value`. On failure returns false and
// says why in `error` (unknown key, not a number, out of range).
bool setParameter(Instrument& inst, const std::string& key, const std::string& value, std::string& error);

}  // namespace synth
