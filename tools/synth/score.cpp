// Reading the score text (see score.h for the language).
#include "score.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "number.h"

namespace synth {

namespace {

// The cap covers the whole score, not one instrument: addNote sums the notes of the channels
// before it stores another. It stops a short play line over a long track from filling memory.
constexpr size_t kMaxNotes = 200000;
constexpr int kMaxPatternSteps = 4096;
constexpr double kMaxSeconds = 600.0;  // bounds the memory a render needs (about 1.3 GB)

// One column of a pattern. A chord has several pitches, a rest or a hold has none, and parseStep
// lets a rest or hold carry no velocity of its own.
struct Step {
  std::vector<int> pitches;    // MIDI numbers; -1 is a hit at the instrument's tone
  float velocity = 1.0f;
  bool hold = false;
  bool rest = false;
};

// Steps are kept without any time. play() turns them into beats, so one pattern can be looped at
// several places, for several instruments and in several keys.
struct Pattern {
  std::string name;
  int stepsPerBeat = 1;
  std::vector<Step> steps;
};

// A blank line or one that is all comment gives an empty list, which Parser::line accepts without
// doing anything. Splitting on whitespace also drops the carriage return of a file with CRLF line
// ends.
std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  // "#" opens a comment only at the start of a word: C#4 is a note.
  size_t hash = 0;
  // In "C#4 # soft" the first hash follows a C and is stepped over, while the second follows a
  // space and ends the search. With no comment, hash ends as npos and substr keeps the whole line.
  while ((hash = line.find('#', hash)) != std::string::npos) {
    if (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t') break;
    ++hash;
  }
  const std::string cut = line.substr(0, hash);
  std::istringstream in(cut);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// Splits at the first '=', so a value may contain another one. A missing key or value is refused,
// and the two outputs are then left untouched.
bool splitKeyValue(const std::string& word, std::string& key, std::string& value) {
  const size_t eq = word.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == word.size()) return false;
  key = word.substr(0, eq);
  value = word.substr(eq + 1);
  return true;
}

// The block that key=value words currently belong to. In Pattern, lines are read as steps instead
// of commands.
enum class Block { None, Instrument, Master, Delay, Reverb, Pattern };

// State carried from one line to the next. line() picks the command, and its helpers write
// straight into the score. A method that returns false has left its reason in `error`, and
// parseScore stops there, so nothing has to be undone. The Score must outlive the parser, which
// holds a reference to it.
struct Parser {
  Score& score;
  std::vector<Pattern> patterns;
  Block block = Block::None;
  // Absolute beat of the latest section. play, note and ramp add it to the beats they are given;
  // it stays 0 until a section appears.
  double sectionBeat = 0.0;
  // Negative means that no length line has been read yet. needTimeline and the check for a second
  // length rely on this.
  double lengthBeats = -1.0;
  bool tempoSet = false;
  std::string error;

  explicit Parser(Score& s) : score(s) {}

  bool fail(const std::string& why) {
    error = why;
    return false;
  }

  // Seconds per beat, 0.5 at 120 bpm. The tempo command accepts nothing below 20, so the divisor
  // cannot be zero.
  double beatSeconds() const { return 60.0 / score.bpm; }

  // Returns an index, not a pointer, because a later inst line can make the channel vector move
  // its elements.
  int findChannel(const std::string& name) const {
    for (size_t i = 0; i < score.channels.size(); ++i) {
      if (score.channels[i].inst.name == name) return static_cast<int>(i);
    }
    return -1;
  }

  // Both limits are themselves allowed. `out` may already hold the rejected value when the range
  // check fails, so callers must use it only after a true result.
  bool number(const std::string& word, double lo, double hi, const char* what, double& out) {
    if (!parseNumber(word, out)) return fail(std::string(what) + ": \"" + word + "\" is not a number");
    if (out < lo || out > hi) {
      std::ostringstream s;
      s << what << " must lie between " << lo << " and " << hi;
      return fail(s.str());
    }
    return true;
  }

  // Beats are turned into seconds as soon as they are read, and lengthBeats is the upper limit of
  // the beat arguments. Both must therefore be known before the first section, play, note or ramp.
  bool needTimeline() {
    if (!tempoSet || lengthBeats < 0.0) return fail("tempo and length must come before sections and notes");
    return true;
  }

  // `from` skips the words that a command has used itself: 1 after "master", 3 after "inst NAME
  // KIND", 0 on a continuation line.
  bool keyValues(const std::vector<std::string>& words, size_t from) {
    for (size_t i = from; i < words.size(); ++i) {
      std::string key, value;
      if (!splitKeyValue(words[i], key, value)) return fail("expected key=value, found \"" + words[i] + "\"");
      if (!setKey(key, value)) return false;
    }
    return true;
  }

  // Sends one setting to the open block. The value goes into the score only once its range has
  // been checked.
  bool setKey(const std::string& key, const std::string& value) {
    double v = 0.0;
    switch (block) {
      case Block::Instrument: {
        std::string why;
        // The Instrument block is opened just after a channel has been appended, so back() exists
        // and is the instrument being described.
        if (!setParameter(score.channels.back().inst, key, value, why)) return fail(why);
        return true;
      }
      case Block::Master:
        if (key == "gain") {
          if (!number(value, 0.0, 100.0, "master gain", v)) return false;
          score.masterGain = static_cast<float>(v);
        } else if (key == "ceiling") {
          if (!number(value, -40.0, 0.0, "ceiling", v)) return false;
          score.ceilingDb = static_cast<float>(v);
        } else if (key == "fade") {
          if (!number(value, 0.0, 60.0, "fade", v)) return false;
          score.fade = static_cast<float>(v);
        } else {
          return fail("unknown master parameter \"" + key + "\"");
        }
        return true;
      case Block::Delay:
        if (key == "time") {
          if (!number(value, 0.001, 4.0, "delay time", v)) return false;
          score.delay.time = v;
        } else if (key == "feedback") {
          // The limit stays below 1, the point at which a feedback loop would no longer die away.
          if (!number(value, 0.0, 0.95, "feedback", v)) return false;
          score.delay.feedback = static_cast<float>(v);
        } else if (key == "damp") {
          if (!number(value, 50.0, 20000.0, "damp", v)) return false;
          score.delay.damp = static_cast<float>(v);
        } else if (key == "reverb") {
          if (!number(value, 0.0, 1.0, "delay reverb send", v)) return false;
          score.delayToReverb = static_cast<float>(v);
        } else {
          return fail("unknown delay parameter \"" + key + "\"");
        }
        return true;
      case Block::Reverb:
        if (key == "decay") {
          if (!number(value, 0.1, 30.0, "reverb decay", v)) return false;
          score.reverb.decay = static_cast<float>(v);
        } else if (key == "damp") {
          if (!number(value, 50.0, 20000.0, "damp", v)) return false;
          score.reverb.damp = static_cast<float>(v);
        } else if (key == "predelay") {
          if (!number(value, 0.0, 0.5, "predelay", v)) return false;
          score.reverb.predelay = static_cast<float>(v);
        } else if (key == "size") {
          if (!number(value, 0.3, 2.0, "size", v)) return false;
          score.reverb.size = static_cast<float>(v);
        } else {
          return fail("unknown reverb parameter \"" + key + "\"");
        }
        return true;
      // Reached by a line of key=value words when no block is open, for example right after a play
      // line, since a command closes the block before it.
      case Block::None:
      case Block::Pattern:
        break;
    }
    return fail("key=value outside an inst, master, delay or reverb block");
  }

  // One step word of a pattern: "D4", "D3+F3", "x", "o", ".", "-", with ":v".
  bool parseStep(const std::string& word, Step& step) {
    std::string body = word;
    const size_t colon = word.find(':');
    // "A4:0.6" becomes the body "A4" and the velocity 0.6. Without a colon the step keeps the
    // default of 1.
    if (colon != std::string::npos) {
      body = word.substr(0, colon);
      double v = 0.0;
      if (!number(word.substr(colon + 1), 0.0, 2.0, "velocity", v)) return false;
      step.velocity = static_cast<float>(v);
    }
    if (body == ".") {
      step.rest = true;
    } else if (body == "-") {
      step.hold = true;
    } else if (body == "x") {
      step.pitches.push_back(-1);
    } else if (body == "o") {
      step.pitches.push_back(-1);
      // A bare "o" is a soft hit at 0.45, but "o:0.8" keeps the 0.8 that was written.
      if (colon == std::string::npos) step.velocity = 0.45f;
    } else {
      size_t start = 0;
      // "D3+F3" gives 50, then 53. The loop also runs when start equals the size, so that the
      // empty name after the last plus of "C4+" reaches parseNoteName and is refused. An empty
      // body, as in ":0.5", fails the same way.
      while (start <= body.size()) {
        const size_t plus = body.find('+', start);
        const std::string name = body.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        int midi = 0;
        if (!parseNoteName(name, midi)) return fail("\"" + word + "\" is not a step (a note like C#4, a chord C4+E4, x, o, . or -)");
        step.pitches.push_back(midi);
        if (plus == std::string::npos) break;
        start = plus + 1;
      }
    }
    if ((step.rest || step.hold) && colon != std::string::npos) return fail("\"" + word + "\": a rest or hold has no velocity");
    return true;
  }

  // The parameter lengthBeats is the length of this note and hides the member of the same name,
  // which is the length of the track.
  bool addNote(int channel, double beat, double lengthBeats, double pitch, float velocity) {
    if (score.channels[static_cast<size_t>(channel)].notes.size() >= kMaxNotes) return fail("too many notes");
    // Notes stored so far in the whole score. The count also goes into the seed, so a note added
    // early in the score changes the seeds, and with them the fine detail, of the notes read after
    // it.
    size_t total = 0;
    for (const Channel& c : score.channels) total += c.notes.size();
    if (total >= kMaxNotes) return fail("too many notes");
    Note n;
    n.start = beat * beatSeconds();
    n.length = lengthBeats * beatSeconds();
    n.pitch = pitch;
    n.velocity = velocity;
    // A different seed for every note of every channel, the same on every run.
    n.seed = (static_cast<uint64_t>(channel) << 32) ^ (total * 0x9e3779b97f4a7c15ull) ^ 0x5851f42d4c957f2dull;
    score.channels[static_cast<size_t>(channel)].notes.push_back(n);
    return true;
  }

  // Repeats the pattern from FROM and cuts it off at TO. Four steps at 2 per beat last 2 beats, so
  // from 0 to 5 the passes begin at 0, 2 and 4, and the last one plays its steps at 4 and 4.5 and
  // stops at 5.
  bool play(const std::vector<std::string>& w) {
    if (!needTimeline()) return false;
    if (w.size() < 5) return fail("play needs: play PATTERN INST FROM TO [tr=N] [vel=V]");
    const Pattern* pat = nullptr;
    for (const Pattern& p : patterns) {
      if (p.name == w[1]) pat = &p;
    }
    if (!pat) return fail("unknown pattern \"" + w[1] + "\"");
    const int ch = findChannel(w[2]);
    if (ch < 0) return fail("unknown instrument \"" + w[2] + "\"");
    double from = 0.0, to = 0.0, tr = 0.0, vel = 1.0;
    // These limits apply before the section start is added, so the sum needs its own check below.
    // In a track of 100 beats with a section at 90, a TO of 20 passes here and fails there as 110.
    if (!number(w[3], 0.0, lengthBeats, "from", from) || !number(w[4], 0.0, lengthBeats, "to", to)) return false;
    from += sectionBeat;
    to += sectionBeat;
    if (to > lengthBeats) return fail("play runs past the end of the track");
    if (to < from) return fail("play ends before it starts");
    for (size_t i = 5; i < w.size(); ++i) {
      std::string key, value;
      if (!splitKeyValue(w[i], key, value)) return fail("expected tr=N or vel=V, found \"" + w[i] + "\"");
      if (key == "tr") {
        if (!number(value, -48.0, 48.0, "tr", tr)) return false;
      } else if (key == "vel") {
        if (!number(value, 0.0, 2.0, "vel", vel)) return false;
      } else {
        return fail("unknown play option \"" + key + "\"");
      }
    }
    // An empty pattern has a period of zero, and the loop below would never move on.
    if (pat->steps.empty()) return true;
    const double stepBeats = 1.0 / pat->stepsPerBeat;
    const double period = pat->steps.size() * stepBeats;
    // origin is a running sum and may land a hair below `to` through rounding. The small margin
    // prevents an extra pass with a note of almost no length.
    for (double origin = from; origin < to - 1e-9; origin += period) {
      for (size_t s = 0; s < pat->steps.size(); ++s) {
        const Step& st = pat->steps[s];
        // A hold has already been counted into the note before it. After a rest there is no such
        // note, so the hold is silent too.
        if (st.rest || st.hold) continue;
        const double beat = origin + s * stepBeats;
        if (beat >= to - 1e-9) break;
        // Finds the first step that is not a hold. For "D4 - - - F4" at 4 steps per beat, s is 0
        // and e is 4, which makes one beat. Holds do not reach across the end of the pattern into
        // its next pass.
        size_t e = s + 1;
        while (e < pat->steps.size() && pat->steps[e].hold) ++e;
        // A note still held at TO is shortened to end there.
        const double len = std::min((e - s) * stepBeats, to - beat);
        for (int p : st.pitches) {
          // A hit keeps -1, which tells the voice to use the instrument's own tone, so tr has no
          // effect on it.
          double pitch = -1.0;
          if (p >= 0) {
            pitch = p + tr;
            if (pitch < 0.0 || pitch > 127.0) return fail("transposed note is outside the MIDI range");
          }
          // The two velocities multiply: a bare "o" played with vel=0.5 sounds at 0.225.
          if (!addNote(ch, beat, len, pitch, static_cast<float>(st.velocity * vel))) return false;
        }
      }
    }
    return true;
  }

  // Places one note or chord by hand. Only its start is held to the end of the track; its length
  // may carry it past that point.
  bool note(const std::vector<std::string>& w) {
    if (!needTimeline()) return false;
    if (w.size() != 5 && w.size() != 6) return fail("note needs: note INST BEAT NOTE LENGTH [VELOCITY]");
    const int ch = findChannel(w[1]);
    if (ch < 0) return fail("unknown instrument \"" + w[1] + "\"");
    double beat = 0.0, len = 0.0, vel = 1.0;
    if (!number(w[2], 0.0, lengthBeats, "beat", beat)) return false;
    beat += sectionBeat;
    if (beat > lengthBeats) return fail("note starts after the end of the track");
    if (!number(w[4], 0.0, lengthBeats, "length", len)) return false;
    if (w.size() == 6 && !number(w[5], 0.0, 2.0, "velocity", vel)) return false;
    Step st;
    // The note word is read as a pattern step, so chords and ":v" work here too. Its velocity is
    // multiplied by the optional last word.
    if (!parseStep(w[3], st)) return false;
    if (st.rest || st.hold) return fail("note needs a pitch or x");
    for (int p : st.pitches) {
      if (!addNote(ch, beat, len, p, static_cast<float>(st.velocity * vel))) return false;
    }
    return true;
  }

  // Appends points to one curve of a channel. "ramp lead.cutoff 0=200 16=4000" adds two points,
  // with the beats before the '=' counted from the current section.
  bool ramp(const std::vector<std::string>& w) {
    if (!needTimeline()) return false;
    if (w.size() < 3) return fail("ramp needs: ramp INST.PARAM BEAT=VALUE ...");
    // The first dot is the divider, which is unambiguous because the inst command refuses names
    // with a dot.
    const size_t dot = w[1].find('.');
    if (dot == std::string::npos) return fail("ramp needs INST.PARAM, found \"" + w[1] + "\"");
    const int ch = findChannel(w[1].substr(0, dot));
    if (ch < 0) return fail("unknown instrument \"" + w[1].substr(0, dot) + "\"");
    const std::string param = w[1].substr(dot + 1);
    Channel& c = score.channels[static_cast<size_t>(ch)];
    Curve* curve = nullptr;
    // This default range serves delay and reverb; the other parameters change the limit they need.
    double lo = 0.0, hi = 1.0;
    if (param == "gain") { curve = &c.gain; hi = 4.0; }
    else if (param == "pan") { curve = &c.pan; lo = -1.0; }
    else if (param == "delay") curve = &c.delay;
    else if (param == "reverb") curve = &c.reverb;
    else if (param == "cutoff") { curve = &c.cutoff; lo = 10.0; hi = 20000.0; }
    else return fail("cannot ramp \"" + param + "\" (gain, pan, delay, reverb, cutoff)");
    // Starts below zero so that a first point on beat 0 is accepted. Two points may share a beat.
    double last = -1.0;
    for (size_t i = 2; i < w.size(); ++i) {
      std::string key, value;
      if (!splitKeyValue(w[i], key, value)) return fail("expected BEAT=VALUE, found \"" + w[i] + "\"");
      double beat = 0.0, v = 0.0;
      if (!number(key, 0.0, lengthBeats, "ramp beat", beat) || !number(value, lo, hi, param.c_str(), v)) return false;
      if (beat < last) return fail("ramp points must be in time order");
      last = beat;
      const double t = (beat + sectionBeat) * beatSeconds();
      // Several ramp lines may feed the same curve. This check compares with points from earlier
      // lines, so that the times in a curve never decrease.
      if (!curve->times.empty() && t < curve->times.back()) return fail("ramp goes back before an earlier ramp of " + w[1]);
      curve->times.push_back(t);
      curve->values.push_back(static_cast<float>(v));
    }
    return true;
  }

  // The tests run in a fixed order: open pattern, key=value continuation, then command. A blank
  // line returns before them and leaves the open block open.
  bool line(const std::vector<std::string>& w) {
    if (w.empty()) return true;
    // Must come first, since inside a pattern a word is a step, even one that spells a command.
    if (block == Block::Pattern) {
      if (w[0] == "end" && w.size() == 1) {
        block = Block::None;
        return true;
      }
      Pattern& p = patterns.back();
      for (const std::string& word : w) {
        if (word == "|") continue;
        if (p.steps.size() >= static_cast<size_t>(kMaxPatternSteps)) return fail("pattern is too long");
        Step st;
        if (!parseStep(word, st)) return false;
        if (st.hold && p.steps.empty()) return fail("a pattern cannot start with a hold");
        p.steps.push_back(st);
      }
      return true;
    }
    std::string key, value;
    // A line whose first word is key=value continues the open block, and the rest of its words
    // must have that form too.
    if (splitKeyValue(w[0], key, value)) return keyValues(w, 0);
    const std::string& cmd = w[0];
    block = Block::None;
    if (cmd == "tempo") {
      double v = 0.0;
      // A second tempo would not move the notes already stored in seconds, so it is refused.
      if (tempoSet) return fail("tempo is given twice");
      // If number() has already explained what is wrong, its message is kept. The usage text
      // appears only when the count of words was wrong.
      if (w.size() != 2 || !number(w[1], 20.0, 400.0, "tempo", v)) return error.empty() ? fail("tempo needs one number") : false;
      score.bpm = v;
      tempoSet = true;
      return true;
    }
    if (cmd == "length") {
      double v = 0.0;
      if (!tempoSet) return fail("length must come after tempo");
      if (lengthBeats >= 0.0) return fail("length is given twice");
      // The limit is 600 seconds expressed in beats, 1200 at 120 bpm, which is why length needs
      // the tempo first.
      if (w.size() != 2 || !number(w[1], 1.0, kMaxSeconds * score.bpm / 60.0, "length", v)) return error.empty() ? fail("length needs one number") : false;
      lengthBeats = v;
      score.seconds = v * beatSeconds();
      return true;
    }
    if (cmd == "master" || cmd == "delay" || cmd == "reverb") {
      block = cmd == "master" ? Block::Master : cmd == "delay" ? Block::Delay : Block::Reverb;
      return keyValues(w, 1);
    }
    if (cmd == "inst") {
      if (w.size() < 3) return fail("inst needs: inst NAME KIND key=value ...");
      if (findChannel(w[1]) >= 0) return fail("instrument \"" + w[1] + "\" is defined twice");
      if (w[1].find('.') != std::string::npos) return fail("an instrument name cannot contain '.'");
      Kind kind;
      if (!parseKind(w[2], kind)) return fail("unknown kind \"" + w[2] + "\" (synth, bell, kick, snare, hat, clock, cuckoo)");
      Channel c;
      c.inst = defaultInstrument(kind);
      c.inst.name = w[1];
      // The channel must be in the score before keyValues runs, because setKey writes to the last
      // channel. The defaults are already in place, so the keys change only what they name.
      score.channels.push_back(c);
      block = Block::Instrument;
      return keyValues(w, 3);
    }
    if (cmd == "pattern") {
      double spb = 0.0;
      if (w.size() != 3) return fail("pattern needs: pattern NAME STEPS_PER_BEAT");
      for (const Pattern& p : patterns) {
        if (p.name == w[1]) return fail("pattern \"" + w[1] + "\" is defined twice");
      }
      if (!number(w[2], 1.0, 16.0, "steps per beat", spb)) return false;
      if (spb != std::floor(spb)) return fail("steps per beat must be a whole number");
      Pattern p;
      p.name = w[1];
      p.stepsPerBeat = static_cast<int>(spb);
      patterns.push_back(p);
      block = Block::Pattern;
      return true;
    }
    if (cmd == "section") {
      if (!needTimeline()) return false;
      double beat = 0.0;
      if (w.size() != 3 || !number(w[2], 0.0, lengthBeats, "section start", beat)) return error.empty() ? fail("section needs: section NAME BEAT") : false;
      // The beat of a section counts from the start of the track, not from the section before. Two
      // sections may start on the same beat.
      if (beat < sectionBeat) return fail("sections must be in time order");
      sectionBeat = beat;
      score.sections.push_back(Section{w[1], beat * beatSeconds()});
      return true;
    }
    if (cmd == "play") return play(w);
    if (cmd == "note") return note(w);
    if (cmd == "ramp") return ramp(w);
    return fail("unknown command \"" + cmd + "\"");
  }
};

}  // namespace

// Accepts a capital letter, an optional # or b, and one octave digit with an optional minus. "Bb2"
// gives 11 - 1 = 10, plus 3 * 12, which is 46. `midi` is written only on success.
bool parseNoteName(const std::string& word, int& midi) {
  static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (word.size() < 2 || word.size() > 4) return false;
  if (word[0] < 'A' || word[0] > 'G') return false;
  int semi = kSemis[word[0] - 'A'];
  size_t i = 1;
  // Lowering C or raising B crosses into the next octave without special care: Cb4 is 60 - 1 = 59,
  // the same as B3.
  if (word[i] == '#') { ++semi; ++i; }
  else if (word[i] == 'b') { --semi; ++i; }
  bool negative = false;
  if (i < word.size() && word[i] == '-') { negative = true; ++i; }
  // The digit must be the last character. This also catches "C#", where i has already reached the
  // end of the word.
  if (i + 1 != word.size() || word[i] < '0' || word[i] > '9') return false;
  const int octave = negative ? -(word[i] - '0') : word[i] - '0';
  const int m = (octave + 1) * 12 + semi;
  if (m < 0 || m > 127) return false;
  midi = m;
  return true;
}

// Clears the score first, then stops at the first bad line. After a failure the score holds
// whatever was read up to there and should not be rendered.
ParseResult parseScore(const std::string& text, Score& score) {
  score = Score{};
  Parser parser(score);
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  ParseResult result;
  while (std::getline(in, raw)) {
    ++lineNo;
    if (!parser.line(splitWords(raw))) {
      result.error = "line " + std::to_string(lineNo) + ": " + parser.error;
      return result;
    }
  }
  if (parser.block == Block::Pattern) {
    result.error = "line " + std::to_string(lineNo) + ": pattern \"" + parser.patterns.back().name + "\" has no end";
    return result;
  }
  if (!parser.tempoSet || parser.lengthBeats < 0.0) {
    result.error = "the score needs a tempo and a length";
    return result;
  }
  // Copied at the end because continuation lines may still change an instrument long after its
  // channel was made.
  for (Channel& c : score.channels) {
    c.gain.base = c.inst.gain;
    c.pan.base = c.inst.pan;
    c.delay.base = c.inst.delay;
    c.reverb.base = c.inst.reverb;
    c.cutoff.base = c.inst.cutoff;
  }
  result.ok = true;
  return result;
}

}  // namespace synth
