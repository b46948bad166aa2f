// One note of one instrument, rendered into a stereo buffer. Every voice
// starts from silence and returns to exact silence within `voiceLength`
// samples, whatever its kind: the mixer can place voices anywhere without
// clicks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "curve.h"
#include "instrument.h"

namespace synth {

struct Note {
  double start = 0.0;     // seconds from the start of the track
  double length = 0.5;    // seconds held (drums and clock ignore it)
  double pitch = -1.0;    // MIDI note number; below 0: the instrument's `tone`
  float velocity = 1.0f;
  uint64_t seed = 1;      // noise and small variations of this voice
};

// First sample of the note in the track.
int64_t noteStartSample(const Note& note);

// Samples from the note's first sample to its last (inclusive) non-silent one.
int64_t voiceLength(const Instrument& inst, const Note& note);

// Adds the voice into `left`/`right` (each `frames` long); samples outside
// the buffers are skipped. `cutoff`, if not null, replaces the instrument's
// filter cutoff over time (automation).
void renderVoice(const Instrument& inst, const Note& note, const Curve* cutoff,
                 float* left, float* right, int64_t frames);

// True if notes of this instrument that start, last and sound alike can share
// one envelope and filter (renderChord) without changing the result.
bool canRenderAsChord(const Instrument& inst);

// Adds notes with the same start, length and velocity, sharing one envelope
// and filter where canRenderAsChord allows (one by one otherwise): the sum
// of the separate voices, at a fraction of the cost.
void renderChord(const Instrument& inst, const Note* notes, size_t count, const Curve* cutoff,
                 float* left, float* right, int64_t frames);

}  // namespace synth
