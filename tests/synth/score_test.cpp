// Reading the score: note names, the timing of patterns and sections, the
// messages for bad input, and the repository's own score.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "score.h"

using namespace synth;

namespace {

// Scores are given as text and the tests compare the parsed channels, notes, curves and sections
// with values worked out by hand. Most snippets build on this header, in which a beat lasts half a
// second and the whole score 32 s. Scores count in beats, and inside a section from its start,
// while the parsed result is in seconds from the beginning, so most expected numbers combine a
// section offset with that conversion. Bad input is judged by its message, and the show's own
// score against the scene times.
const char* kHeader = "tempo 120\nlength 64\n";

Score parseOk(const std::string& text) {
  Score s;
  const ParseResult r = parseScore(text, s);
  // ASSERT_TRUE cannot be used in a function that returns a value, so after a failure the caller
  // goes on with a partly filled score.
  EXPECT_TRUE(r.ok) << r.error;
  return s;
}

// Returns a reference into s, so the score must outlive it.
const Channel& channel(const Score& s, const std::string& name) {
  for (const Channel& c : s.channels) {
    if (c.inst.name == name) return c;
  }
  ADD_FAILURE() << "no channel " << name;
  // Static so that the reference stays valid after the return; the failure is already recorded and
  // the test can run on to its own checks.
  static Channel none;
  return none;
}

// A note is (octave + 1) * 12 plus its semitone, and the accidental is applied afterwards: Cb4 is
// 60 - 1 = 59, the same as B3. The result must stay within 0 to 127, so G#9 (128) and Cb-1 (-1)
// are refused although they are well formed.
TEST(NoteName, Table) {
  struct Case {
    const char* word;
    int midi;  // -1: not a note
  } cases[] = {
      {"C4", 60}, {"A4", 69}, {"C#4", 61}, {"Db4", 61}, {"Bb2", 46}, {"B3", 59}, {"Cb4", 59},
      {"E#4", 65}, {"C-1", 0}, {"G9", 127}, {"A0", 21},
      {"H4", -1}, {"c4", -1}, {"C", -1}, {"C#", -1}, {"C4x", -1}, {"C10", -1}, {"G#9", -1}, {"Cb-1", -1},
      {"", -1}, {"x", -1}, {"C##4", -1},
  };
  for (const Case& c : cases) {
    // No row expects -99, so a parser that reports success without storing a number is caught.
    int midi = -99;
    const bool ok = parseNoteName(c.word, midi);
    EXPECT_EQ(ok, c.midi >= 0) << c.word;
    if (ok) {
      EXPECT_EQ(midi, c.midi) << c.word;
    }
  }
}

TEST(Score, PatternsLoopHoldAndStopAtTheirEnd) {
  // The 2 after the pattern name means two steps per beat, so the six steps last three beats; the
  // bar line takes no time. A hold lengthens the note before it, a plus sign makes a chord and a
  // dot is a rest. The play line counts from the section at beat 4, so 1 to 4.2 becomes 5 to 8.2.
  const Score s = parseOk(std::string(kHeader) +
                          "inst lead synth\n"
                          "pattern p 2\n"
                          "  C4 - E4:0.5 | D4+F4 . .\n"
                          "end\n"
                          "section two 4\n"
                          "play p lead 1 4.2 tr=12 vel=0.5\n");
  const Channel& c = channel(s, "lead");
  // From beat 5 to 8.2: the three-beat pattern plays once, then its first note cut short.
  struct Expect {
    // Times are in seconds. The first note starts at beat 5, 2.5 s, at 60 + 12 = 72. E4 has 0.5 of
    // its own times the play line's 0.5, giving 0.25. The repeat starts at beat 8, 4.0 s, and has
    // 0.2 beats left of its full beat, so it lasts 0.1 s.
    double start, length, pitch;
    float velocity;
  } expect[] = {
      {2.5, 0.5, 72, 0.5f}, {3.0, 0.25, 76, 0.25f}, {3.25, 0.25, 74, 0.5f}, {3.25, 0.25, 77, 0.5f},
      {4.0, 0.1, 72, 0.5f},
  };
  // Must stop the test on a mismatch, because the loop indexes the expected table by the parsed
  // note count.
  ASSERT_EQ(c.notes.size(), std::size(expect));
  for (size_t i = 0; i < c.notes.size(); ++i) {
    EXPECT_NEAR(c.notes[i].start, expect[i].start, 1e-9) << i;
    EXPECT_NEAR(c.notes[i].length, expect[i].length, 1e-9) << i;
    EXPECT_DOUBLE_EQ(c.notes[i].pitch, expect[i].pitch) << i;
    EXPECT_FLOAT_EQ(c.notes[i].velocity, expect[i].velocity) << i;
  }
  ASSERT_EQ(s.sections.size(), 1u);
  // Beat 4 is 2 s.
  EXPECT_DOUBLE_EQ(s.sections[0].start, 2.0);
}

TEST(Score, InstrumentsNotesRampsAndComments) {
  // The indented line carries on the tick instrument above it, even though that line ends in a
  // comment.
  const Score s = parseOk(std::string(kHeader) +
                          "# a comment line\n"
                          "inst tick clock tone=3000 # the tick\n"
                          "  gain=0.25 pan=-0.5\n"
                          "inst pad synth wave=square filter=bandpass voices=3\n"
                          "master gain=0.5 ceiling=-2 fade=1\n"
                          "note tick 2 x 1\n"
                          "note pad 3 C#4+F4 2 0.7\n"
                          "section b 8\n"
                          "ramp pad.cutoff 0=200 4=3000\n");
  const Channel& tick = channel(s, "tick");
  EXPECT_EQ(tick.inst.kind, Kind::Clock);
  EXPECT_FLOAT_EQ(tick.inst.tone, 3000.0f);
  EXPECT_FLOAT_EQ(tick.inst.gain, 0.25f);
  // The same setting is also the base value of the gain curve.
  EXPECT_FLOAT_EQ(tick.gain.base, 0.25f);
  EXPECT_FLOAT_EQ(tick.inst.pan, -0.5f);
  ASSERT_EQ(tick.notes.size(), 1u);
  // An x has no pitch of its own, which is stored as a negative number.
  EXPECT_LT(tick.notes[0].pitch, 0.0);
  const Channel& pad = channel(s, "pad");
  EXPECT_EQ(pad.inst.wave, Wave::Square);
  EXPECT_EQ(pad.inst.filter, FilterMode::BandPass);
  EXPECT_FLOAT_EQ(pad.inst.voices, 3.0f);
  // The chord C#4+F4 is stored as two notes with the same timing.
  ASSERT_EQ(pad.notes.size(), 2u);
  EXPECT_DOUBLE_EQ(pad.notes[0].pitch, 61.0);
  EXPECT_DOUBLE_EQ(pad.notes[1].pitch, 65.0);
  // Beat 3 is 1.5 s and a length of 2 beats is 1 s.
  EXPECT_DOUBLE_EQ(pad.notes[0].start, 1.5);
  EXPECT_DOUBLE_EQ(pad.notes[0].length, 1.0);
  EXPECT_FLOAT_EQ(pad.notes[0].velocity, 0.7f);
  // Notes of one chord must not share a seed, although everything but their pitch is the same.
  EXPECT_NE(pad.notes[0].seed, pad.notes[1].seed);
  ASSERT_EQ(pad.cutoff.times.size(), 2u);
  // The section starts at beat 8, so the ramp's beats 0 and 4 are beats 8 and 12, or 4 s and 6 s.
  EXPECT_DOUBLE_EQ(pad.cutoff.times[0], 4.0);
  EXPECT_DOUBLE_EQ(pad.cutoff.times[1], 6.0);
  // Halfway between the points: 200 + 2800 / 2 = 1600. Before the first point the instrument's own
  // cutoff applies, after the last one its value holds.
  EXPECT_FLOAT_EQ(curveAt(pad.cutoff, 5.0), 1600.0f);
  EXPECT_FLOAT_EQ(curveAt(pad.cutoff, 1.0), pad.inst.cutoff);
  EXPECT_FLOAT_EQ(curveAt(pad.cutoff, 9.0), 3000.0f);
  EXPECT_FLOAT_EQ(s.masterGain, 0.5f);
  EXPECT_FLOAT_EQ(s.ceilingDb, -2.0f);
  EXPECT_DOUBLE_EQ(s.seconds, 32.0);
}

TEST(Score, BadInputSaysWhereAndWhy) {
  // Lines count from 1 and include each line of a pattern: the play line that ends at beat 9 of 8
  // is the seventh. In the section case the 5 alone would fit, but 4 + 5 = 9 does not. G9 is 127,
  // so a transposition of 12 leaves the MIDI range.
  struct Case {
    const char* text;
    const char* error;  // the message must contain this
  } cases[] = {
      {"", "needs a tempo and a length"},
      {"tempo 120\n", "needs a tempo and a length"},
      {"length 10\n", "line 1: length must come after tempo"},
      {"tempo fast\n", "line 1: tempo: \"fast\" is not a number"},
      {"tempo 1e999\n", "is not a number"},
      {"tempo nan\n", "is not a number"},
      {"tempo 0\n", "tempo must lie between"},
      {"tempo 120\ntempo 100\n", "line 2: tempo is given twice"},
      {"tempo 120\nlength 1201\n", "line 2: length must lie between 1 and 1200"},
      {"tempo 120\nlength 8\nplay p x 0 1\n", "line 3: unknown pattern \"p\""},
      {"tempo 120\nlength 8\nbogus 1\n", "line 3: unknown command \"bogus\""},
      {"tempo 120\nlength 8\ngain=1\n", "outside an inst"},
      {"tempo 120\nlength 8\ninst a synth wave=saw gain=loud\n", "\"loud\" is not a number"},
      {"tempo 120\nlength 8\ninst a synth colour=red\n", "unknown parameter \"colour\""},
      {"tempo 120\nlength 8\ninst a synth wave=sawtooth\n", "unknown wave"},
      {"tempo 120\nlength 8\ninst a synth res=3\n", "res must lie between"},
      {"tempo 120\nlength 8\ninst a drum\n", "unknown kind \"drum\""},
      {"tempo 120\nlength 8\ninst a synth\ninst a bell\n", "line 4: instrument \"a\" is defined twice"},
      {"tempo 120\nlength 8\npattern p 2\nC4 -\n", "pattern \"p\" has no end"},
      {"tempo 120\nlength 8\npattern p 2\n- C4\nend\n", "line 4: a pattern cannot start with a hold"},
      {"tempo 120\nlength 8\npattern p 2\nC4 Q4\nend\n", "line 4: \"Q4\" is not a step"},
      {"tempo 120\nlength 8\npattern p 2\nC4:loud\nend\n", "velocity"},
      {"tempo 120\nlength 8\npattern p 2.5\n", "whole number"},
      {"tempo 120\nlength 8\ninst a synth\npattern p 1\nC4\nend\nplay p a 0 9\n", "line 7: to must lie between"},
      {"tempo 120\nlength 8\ninst a synth\npattern p 1\nC4\nend\nsection s 4\nplay p a 0 5\n", "past the end"},
      {"tempo 120\nlength 8\ninst a synth\npattern p 1\nC4\nend\nplay p a 3 2\n", "ends before it starts"},
      {"tempo 120\nlength 8\ninst a synth\npattern p 1\nG9\nend\nplay p a 0 1 tr=12\n", "outside the MIDI range"},
      {"tempo 120\nlength 8\ninst a synth\nnote a 9 C4 1\n", "beat must lie between"},
      {"tempo 120\nlength 8\ninst a synth\nnote a 1 . 1\n", "needs a pitch"},
      {"tempo 120\nlength 8\ninst a synth\nramp a.colour 0=1\n", "cannot ramp \"colour\""},
      {"tempo 120\nlength 8\ninst a synth\nramp a.gain 2=1 1=0\n", "time order"},
      {"tempo 120\nlength 8\ninst a synth\nramp a.gain 2=1\nramp a.gain 1=0\n", "goes back"},
      {"tempo 120\nlength 8\ninst a synth\nramp a.pan 0=3\n", "pan must lie between"},
      {"tempo 120\nlength 8\nsection a 4\nsection b 2\n", "line 4: sections must be in time order"},
      {"tempo 120\nnote a 1 C4 1\n", "tempo and length must come before"},
  };
  for (const Case& c : cases) {
    // A fresh score for each case, so nothing read from one text can affect the next.
    Score s;
    const ParseResult r = parseScore(c.text, s);
    EXPECT_FALSE(r.ok) << c.text;
    // Only part of the message is compared, so the wording around it may change without breaking
    // the table.
    EXPECT_NE(r.error.find(c.error), std::string::npos) << "input:\n" << c.text << "\nsaid: " << r.error;
  }
}

// A file that cannot be opened gives an empty string and not an error, so the caller has to check
// for that.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The repository's score: it parses, and every section starts on the beat
// just before its scene (scenes start 0.1 s after a beat), never after it.
TEST(Score, TheShowsScoreFollowsTheScenes) {
  const std::string text = readFile(std::string(ORVALITH_SOURCE_DIR) + "/tools/synth/score/orvalith.score");
  // Stops here when the file was not found, because a parse error on empty text would be
  // misleading.
  ASSERT_FALSE(text.empty());
  const Score s = parseOk(text);
  struct Scene {
    const char* section;
    double start;
  } scenes[] = {{"intro", 0.0},           {"weights", 15.6},    {"escapement", 25.6},    {"raymarchedCogs", 37.6},
                {"trippyCogs", 60.1},     {"movementScene", 80.1}, {"cuckoo", 143.1},    {"trees", 149.1},
                {"clockface", 180.6},     {"outro", 227.6}};
  // Sections and scenes are paired by position, so the counts must agree before the loop indexes
  // both.
  ASSERT_EQ(s.sections.size(), std::size(scenes));
  for (size_t i = 0; i < s.sections.size(); ++i) {
    EXPECT_EQ(s.sections[i].name, scenes[i].section);
    // The 1e-9 only absorbs rounding in the conversion from beats to seconds.
    EXPECT_LE(s.sections[i].start, scenes[i].start + 1e-9) << scenes[i].section;
    // Half a second is one beat at 120. For the scene at 15.6 s this allows 15.1 to 15.6 s, and
    // the beat in that range is 15.5 s, beat 31.
    EXPECT_GE(s.sections[i].start, scenes[i].start - 0.5) << scenes[i].section;
  }
  // The show lasts 235.6 s, and at least 6 s must follow for the music to die away.
  EXPECT_GE(s.seconds, 235.6 + 6.0);
  EXPECT_LE(s.seconds, 250.0);
  // The half-second window above equals one beat only at this tempo, so a change of tempo has to
  // show up here.
  EXPECT_DOUBLE_EQ(s.bpm, 120.0);
}

}  // namespace
