// One rendered note of every instrument kind: silent before and after its
// span, starting and ending at zero without a click, at the pitch it was asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "signal_util.h"
#include "voice.h"

using namespace synth;

namespace {

// Renders single notes or a chord into stereo float buffers and checks the samples themselves:
// exact silence, step size, pitch and level. Most checks go through render(), which places the
// note half a second in and returns both channels with the start and length that the tests use to
// aim their measuring windows. The chord, clipping and automation tests call the renderer directly
// because they need their own buffer size, start time or curve. The windows are sample counts at
// 44100 Hz, so 4410 means a tenth of a second.
struct Rendered {
  std::vector<float> left, right;
  size_t start = 0, length = 0;
};

// Renders the note with half a second of room on both sides.
Rendered render(const Instrument& inst, Note note) {
  Rendered r;
  // Replaces whatever start the caller set, and must come before noteStartSample(), which reads
  // it.
  note.start = 0.5;
  r.start = static_cast<size_t>(noteStartSample(note));
  r.length = static_cast<size_t>(voiceLength(inst, note));
  // voiceLength() gives the sounding length, which can differ from note.length. The 22050 extra
  // frames are the half second of silence after it.
  const size_t frames = r.start + r.length + 22050;
  // The buffers must start at zero, because the silence test expects exactly 0.0f wherever the
  // voice has not written.
  r.left.assign(frames, 0.0f);
  r.right.assign(frames, 0.0f);
  renderVoice(inst, note, nullptr, r.left.data(), r.right.data(), static_cast<int64_t>(frames));
  return r;
}

// With the cutoff far above the notes tested and no resonance, the output stays close to a pure
// sine, so its largest step and its zero crossings can be predicted.
Instrument sineSynth() {
  Instrument in = defaultInstrument(Kind::Synth);
  in.wave = Wave::Sine;
  in.cutoff = 20000.0f;
  in.res = 0.0f;
  return in;
}

struct KindCase {
  const char* name;
  Instrument inst;
  // A note number where 69 is 440 Hz; the drums and the clock are given -1.
  double pitch;
  double length;
};

// The synth appears four times with settings that stress different parts: a slow attack and
// release with five voices, a pluck whose sustain is zero, and noise through a band-pass.
std::vector<KindCase> everyKind() {
  Instrument pad = defaultInstrument(Kind::Synth);
  pad.voices = 5;
  pad.attack = 0.3f;
  pad.release = 0.8f;
  pad.cutoff = 900.0f;
  pad.lfoRate = 0.3f;
  pad.lfoDepth = 1.0f;
  Instrument pluck = defaultInstrument(Kind::Synth);
  pluck.wave = Wave::Square;
  pluck.sustain = 0.0f;
  pluck.decay = 0.2f;
  pluck.release = 0.05f;
  pluck.fenv = 3000.0f;
  pluck.res = 0.6f;
  Instrument noise = defaultInstrument(Kind::Synth);
  noise.wave = Wave::Noise;
  noise.filter = FilterMode::BandPass;
  noise.res = 0.5f;
  return {
      {"sine synth", sineSynth(), 69, 0.4},
      {"detuned saw pad", pad, 50, 1.0},
      {"square pluck", pluck, 62, 0.25},
      {"noise", noise, 60, 0.3},
      {"bell", defaultInstrument(Kind::Bell), 74, 1.0},
      {"kick", defaultInstrument(Kind::Kick), -1, 0.1},
      {"snare", defaultInstrument(Kind::Snare), -1, 0.1},
      {"hat", defaultInstrument(Kind::Hat), -1, 0.1},
      {"clock", defaultInstrument(Kind::Clock), -1, 0.1},
      {"cuckoo", defaultInstrument(Kind::Cuckoo), 81, 1.0},
  };
}

TEST(Voice, EveryKindStartsAndEndsInSilenceWithoutClicks) {
  for (const KindCase& c : everyKind()) {
    Note note;
    note.pitch = c.pitch;
    note.length = c.length;
    note.seed = 99;
    const Rendered r = render(c.inst, note);
    for (const std::vector<float>* ch : {&r.left, &r.right}) {
      const std::vector<float>& x = *ch;
      // ASSERT stops at the first bad sample; EXPECT would report thousands of them for one
      // misplaced note.
      for (size_t i = 0; i < r.start; ++i) ASSERT_EQ(x[i], 0.0f) << c.name << " sounds before its start";
      for (size_t i = r.start + r.length; i < x.size(); ++i) ASSERT_EQ(x[i], 0.0f) << c.name << " sounds after its end";
      EXPECT_EQ(x[r.start], 0.0f) << c.name << " does not start at zero";
      EXPECT_LT(std::fabs(x[r.start + r.length - 1]), 1e-4f) << c.name << " does not end at zero";
      // Without this a voice that renders nothing would satisfy all the zero checks above.
      EXPECT_GT(synthtest::peak(x), 0.05f) << c.name << " is silent";
      // The sound fades in over a fraction of a millisecond at least, and its
      // last two milliseconds fall smoothly.
      const float peak = synthtest::peak(x);
      // Five samples are about 0.11 ms. The limit is relative to the note's own peak, so loud and
      // quiet kinds are held to the same rule.
      EXPECT_LT(synthtest::peak(std::vector<float>(x.begin() + r.start, x.begin() + r.start + 5)), 0.4f * peak)
          << c.name << " clicks at its start";
      // 88 samples are 2 ms at 44100 Hz.
      EXPECT_LT(synthtest::maxStep(x, r.start + r.length - 88, r.start + r.length), 0.1f * peak)
          << c.name << " clicks at its end";
    }
  }
}

// A click anywhere in a sustained sine note would be a jump far larger than
// the sine's own largest step (2 pi f / rate).
TEST(Voice, SineNoteHasNoDiscontinuity) {
  // 0.001 s is only about 44 samples, so the fades at both ends have hardly any room there.
  for (double length : {0.001, 0.01, 0.3, 2.0}) {
    Note note;
    note.pitch = 69;
    note.length = length;
    const Rendered r = render(sineSynth(), note);
    // For a sine of amplitude 1 at 440 Hz the steepest step is 2 pi * 440 / 44100 = 0.0627; with
    // the 2% and 0.002 of slack the bound is about 0.066.
    const float bound = static_cast<float>(2.0 * kPi * 440.0 / kSampleRate) * 1.02f + 0.002f;
    EXPECT_LT(synthtest::maxStep(r.left, 0, r.left.size()), bound) << "length " << length;
  }
}

TEST(Voice, PitchOfRenderedNotes) {
  Instrument saw = defaultInstrument(Kind::Synth);
  saw.cutoff = 900.0f;  // leaves the fundamental and a few partials
  Instrument bell = defaultInstrument(Kind::Bell);
  bell.decay = 4.0f;
  Instrument square = defaultInstrument(Kind::Synth);
  square.wave = Wave::Square;
  struct Case {
    const char* name;
    Instrument inst;
    double pitch;
    double hz;
    // Counting crossings needs one upward crossing per period. Strong overtones can add more, so
    // the bells are measured by their strongest spectral line.
    bool byCrossings;
  } cases[] = {
      {"sine A4", sineSynth(), 69, 440.0, true},
      {"sine A2", sineSynth(), 45, 110.0, true},
      {"filtered saw C4", saw, 60, 261.63, true},
      {"square G3", square, 55, 196.0, true},
      {"bell D5", bell, 74, 587.33, false},
      {"bell A3", bell, 57, 220.0, false},
  };
  for (const Case& c : cases) {
    Note note;
    note.pitch = c.pitch;
    note.length = 1.5;
    const Rendered r = render(c.inst, note);
    // Skips the first 0.1 s of onset, then measures one full second, so the number of crossings is
    // the frequency in Hz. The 1.5 s note covers the window.
    const size_t from = r.start + 4410, count = 44100;
    const double hz = c.byCrossings ? synthtest::crossingHz(r.left, from, count)
                                    : synthtest::dominantHz(r.left, from, count, 100.0, 2000.0, 0.5);
    // The fixed 1 Hz allows for one crossing more or less; at 440 Hz the whole tolerance is 2.76
    // Hz, far below a semitone (about 26 Hz).
    EXPECT_NEAR(hz, c.hz, c.hz * 0.004 + 1.0) << c.name;
  }
}

TEST(Voice, CuckooCallsTwoFallingNotesAMajorThirdApart) {
  Instrument in = defaultInstrument(Kind::Cuckoo);
  // Vibrato would smear the spectral line and blur the ratio measured below.
  in.vibDepth = 0.0f;
  Note note;
  note.pitch = 81;  // A5
  const Rendered r = render(in, note);
  const size_t second = r.start + static_cast<size_t>(in.spacing * kSampleRate);
  // Both windows begin 50 ms into their note and last 150 ms.
  const double first = synthtest::dominantHz(r.left, r.start + 2205, 6615, 400.0, 1500.0, 1.0);
  const double then = synthtest::dominantHz(r.left, second + 2205, 6615, 400.0, 1500.0, 1.0);
  EXPECT_NEAR(first, 880.0, 8.0);
  // Four semitones are a ratio of 1.26, so the second call lies near 698 Hz. Three semitones
  // (1.19) or five (1.33) fall outside the tolerance.
  EXPECT_NEAR(first / then, std::pow(2.0, 4.0 / 12.0), 0.012);
  // Silence between the two notes keeps them two distinct calls.
  const size_t gapMid = r.start + static_cast<size_t>(in.spacing * 0.9 * kSampleRate);
  EXPECT_LT(synthtest::peak(std::vector<float>(r.left.begin() + gapMid - 50, r.left.begin() + gapMid + 50)),
            0.1f * synthtest::peak(r.left));
}

TEST(Voice, KickPitchFalls) {
  Note note;
  const Rendered r = render(defaultInstrument(Kind::Kick), note);
  // In this 30 ms window one crossing is worth 33 Hz, so the early pitch is coarse and is compared
  // only by a wide factor. The later 100 ms window resolves 10 Hz.
  const double early = synthtest::crossingHz(r.left, r.start, 1323);
  const double late = synthtest::crossingHz(r.left, r.start + 6615, 4410);
  EXPECT_GT(early, 1.5 * late);
  EXPECT_NEAR(late, defaultInstrument(Kind::Kick).tone, 12.0);
}

TEST(Voice, SameSeedSameSoundOtherSeedOtherNoise) {
  const Instrument hat = defaultInstrument(Kind::Hat);
  Note a;
  a.seed = 5;
  Note b = a;
  b.seed = 6;
  const Rendered ra = render(hat, a), ra2 = render(hat, a), rb = render(hat, b);
  EXPECT_EQ(ra.left, ra2.left);
  EXPECT_NE(ra.left, rb.left);
}

TEST(Voice, VaryOnlySoftensAndFollowsTheSeed) {
  Instrument in = sineSynth();
  Note base;
  base.pitch = 69;
  // Measured before vary is set, as the reference level for all seeds.
  const float plain = synthtest::peak(render(in, base).left);
  in.vary = 0.5f;
  std::vector<float> peaks;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    Note note = base;
    note.seed = seed;
    const float p = synthtest::peak(render(in, note).left);
    EXPECT_LE(p, plain * 1.0001f) << seed;
    // A vary of 0.5 may take away at most half the level; the 0.95 leaves 5% for measuring.
    EXPECT_GE(p, plain * 0.5f * 0.95f) << seed;
    EXPECT_EQ(p, synthtest::peak(render(in, note).left)) << seed;
    peaks.push_back(p);
  }
  // A voice that ignored the seed would pass the bounds above and fail here.
  EXPECT_GT(*std::max_element(peaks.begin(), peaks.end()), *std::min_element(peaks.begin(), peaks.end()) * 1.05f);
}

// A chord through one shared envelope and filter must sound like its notes
// rendered one by one; where the filter follows the pitch it must not be shared.
TEST(Voice, ChordSharingAFilterEqualsItsNotes) {
  Instrument pad = defaultInstrument(Kind::Synth);
  pad.voices = 3;
  pad.cutoff = 700.0f;
  pad.res = 0.4f;
  pad.fenv = 900.0f;
  pad.lfoRate = 0.5f;
  pad.lfoDepth = 0.7f;
  pad.release = 0.4f;
  Instrument tracking = pad;
  // Now the cutoff depends on each note's pitch, so one filter cannot serve three notes.
  tracking.keytrack = 1.0f;
  for (const Instrument& in : {pad, tracking}) {
    std::vector<Note> chord(3);
    const double pitches[3] = {50, 53, 57};
    for (size_t i = 0; i < chord.size(); ++i) {
      chord[i].start = 0.25;
      chord[i].length = 0.6;
      chord[i].pitch = pitches[i];
      chord[i].seed = 10 + i;
    }
    const int64_t frames = 66150;
    std::vector<float> l1(frames, 0.0f), r1(frames, 0.0f), l2(frames, 0.0f), r2(frames, 0.0f);
    // The three calls add up in the same buffers, which makes l1 and r1 the reference mix.
    for (const Note& n : chord) renderVoice(in, n, nullptr, l1.data(), r1.data(), frames);
    renderChord(in, chord.data(), chord.size(), nullptr, l2.data(), r2.data(), frames);
    const float peak = synthtest::peak(l1);
    // Two silent mixes would match perfectly, so the reference must be audible first.
    ASSERT_GT(peak, 0.05f);
    float worst = 0.0f;
    for (int64_t i = 0; i < frames; ++i) {
      worst = std::max(worst, std::fabs(l1[i] - l2[i]));
      worst = std::max(worst, std::fabs(r1[i] - r2[i]));
    }
    // Summing before or after the filter rounds differently, hence a small bound relative to the
    // peak and no exact match.
    EXPECT_LT(worst, 1e-4f * peak) << "keytrack " << in.keytrack;
  }
  EXPECT_TRUE(canRenderAsChord(pad));
  EXPECT_FALSE(canRenderAsChord(tracking));
}

TEST(Voice, NotesOutsideTheBufferAreClipped) {
  const Instrument in = sineSynth();
  Note note;
  note.pitch = 60;
  note.length = 1.0;
  note.start = 0.9;
  std::vector<float> l(44100, 0.0f), r(44100, 0.0f);  // one second; the note runs past the end
  renderVoice(in, note, nullptr, l.data(), r.data(), 44100);
  EXPECT_GT(synthtest::peak(l), 0.1f);
  note.start = 2.0;  // entirely beyond the end: must not write anywhere
  std::vector<float> l2(44100, 0.0f), r2(44100, 0.0f);
  renderVoice(in, note, nullptr, l2.data(), r2.data(), 44100);
  EXPECT_EQ(synthtest::peak(l2), 0.0f);
}

TEST(Voice, CutoffAutomationOpensTheFilter) {
  Instrument in = defaultInstrument(Kind::Synth);
  in.cutoff = 200.0f;
  Curve opening;
  opening.base = 200.0f;
  // The ramp lies between the two measurements: the early window covers 0.55 to 0.74 s and the
  // late one 1.25 to 1.44 s, still inside the note, which ends at 1.5 s.
  opening.times = {0.8, 1.2};
  opening.values = {200.0f, 8000.0f};
  Note note;
  note.pitch = 48;
  note.length = 1.0;
  note.start = 0.5;
  std::vector<float> l(88200, 0.0f), r(88200, 0.0f);
  renderVoice(in, note, &opening, l.data(), r.data(), 88200);
  // The 20th partial (2.6 kHz) is buried at the start and clearly there at the end.
  const double early = synthtest::powerAt(l, 22050 + 2205, 8192, 130.81 * 20);
  const double late = synthtest::powerAt(l, 22050 + 33075, 8192, 130.81 * 20);
  EXPECT_GT(late, 100.0 * early);
}

}  // namespace
