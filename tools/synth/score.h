// The score: the text file that says what the soundtrack plays, and its
// reading into plain records of instruments, notes and automation.
//
// The language, line by line (`#` starts a comment):
//   tempo 120                      beats per minute ("#" opens a comment
//                                  only at the start of a word: C#4 is a note)
//   length 484                     beats in the whole track
//   master gain=1 ceiling=-1 fade=2
//   delay time=0.75 feedback=0.4 damp=3000 reverb=0.3
//   reverb decay=3 damp=5000 predelay=0.02 size=1
//   inst NAME KIND key=value ...   an instrument (kinds and keys: instrument.h)
//     key=value ...                a line of only key=value words continues it
//   pattern NAME STEPS_PER_BEAT    then lines of steps, up to `end`:
//     D4 - - - F4 . A4:0.6 .       a note, "-" holds it, "." is silence,
//     D3+F3+A3 - x o | ...         "+" makes a chord, "x" a hit at the
//   end                            instrument's own pitch, "o" a soft hit,
//                                  ":v" a velocity, "|" is only for the eye
//   section NAME BEAT              beats below count from here
//   play PATTERN INST FROM TO [tr=SEMITONES] [vel=SCALE]
//                                  loop the pattern from FROM to TO
//   note INST BEAT NOTE LENGTH [VELOCITY]
//   ramp INST.PARAM BEAT=VALUE ... move gain, pan, delay, reverb or cutoff
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "curve.h"
#include "effects.h"
#include "instrument.h"
#include "voice.h"

namespace synth {

// Everything an instrument's channel does over the whole track.
struct Channel {
  Instrument inst;
  std::vector<Note> notes;     // in score order
  Curve gain, pan, delay, reverb, cutoff;
};

struct Section {
  std::string name;
  double start = 0.0;          // seconds
};

struct Score {
  double bpm = 120.0;
  double seconds = 0.0;        // length of the track
  float masterGain = 1.0f;
  float ceilingDb = -1.0f;
  float fade = 2.0f;           // seconds of fade to silence at the very end
  DelayParams delay;
  float delayToReverb = 0.0f;
  ReverbParams reverb;
  std::vector<Channel> channels;
  std::vector<Section> sections;
};

struct ParseResult {
  bool ok = false;
  std::string error;           // "line N: what is wrong"
};

// Reads `text` into `score`. Never throws; on bad input says which line and why.
ParseResult parseScore(const std::string& text, Score& score);

// MIDI number of a note name such as "C4" (60), "F#3", "Bb2"; false if not one.
bool parseNoteName(const std::string& word, int& midi);

}  // namespace synth
