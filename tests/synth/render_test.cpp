// The whole mixing path on small scores: length, silence at the end, the
// ceiling, smooth ramps, the same bytes every time, and the WAV writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render.h"
#include "signal_util.h"

using namespace synth;

namespace {

// Small scores written as text go through the parser and the complete renderer, and the tests
// measure the finished left and right buffers. Times in the scores are beats; at tempo 120 a beat
// is half a second, which is how beat positions become the sample positions checked here. The PCM
// and WAV tests bypass the renderer and feed hand-made samples to the last two stages, conversion
// to 16 bits and writing the file. A score that fails to parse is reported, but the test carries
// on with whatever was read.
Score parse(const std::string& text) {
  Score s;
  const ParseResult r = parseScore(text, s);
  EXPECT_TRUE(r.ok) << r.error;
  return s;
}

// Several channels, effects and loud drums: enough to exercise the threads,
// the sends and the limiter.
const char* kBusyScore =
    "tempo 120\nlength 16\n"
    "master gain=4 ceiling=-1 fade=1\n"
    "delay time=0.375 feedback=0.5 reverb=0.3\n"
    "reverb decay=2\n"
    "inst kick kick gain=1.5\ninst hat hat gain=0.8 pan=0.5\ninst tick clock\n"
    "inst pad synth voices=3 attack=0.5 release=1 reverb=0.5 delay=0.3\n"
    "inst bell bell delay=0.4 reverb=0.4 pan=-0.4\n"
    "pattern four 1\n x x x x\nend\n"
    "pattern eights 2\n o x o x o x o x\nend\n"
    "pattern tune 2\n D5 A4 F5 E5 D5 - - -\nend\n"
    "play four kick 0 14\nplay eights hat 0 14\nplay four tick 0 16\n"
    "note pad 0 D3+F3+A3 12\nplay tune bell 2 14\n"
    "ramp pad.cutoff 0=300 8=4000\nramp pad.pan 0=-1 8=1\n";

TEST(Render, LengthCeilingAndSilentEnd) {
  const Score s = parse(kBusyScore);
  const Track t = renderScore(s, nullptr);
  // 16 beats at tempo 120 last 8 s.
  ASSERT_EQ(t.left.size(), static_cast<size_t>(8 * 44100));
  ASSERT_EQ(t.right.size(), t.left.size());
  // Decibels to amplitude: -1 dB is about 0.891.
  const float ceiling = std::pow(10.0f, -1.0f / 20.0f);
  EXPECT_LE(synthtest::peak(t.left), ceiling);
  EXPECT_LE(synthtest::peak(t.right), ceiling);
  EXPECT_LT(t.limiterGain, 1.0f) << "master gain 4 should have needed the limiter";
  // A mix that came out silent or far too quiet would pass the ceiling checks, so it must also
  // reach half the ceiling.
  EXPECT_GT(synthtest::peak(t.left), 0.5f * ceiling);
  // The clock still has a tick at beat 15, which is 7.5 s and the first sample checked, so the
  // silence must come from the ending of the mix and not from a lack of notes.
  for (size_t i = t.left.size() - 22050; i < t.left.size(); ++i) {
    ASSERT_EQ(t.left[i], 0.0f) << i;
    ASSERT_EQ(t.right[i], 0.0f) << i;
  }
  for (float v : t.left) ASSERT_TRUE(std::isfinite(v));
}

TEST(Render, SameScoreSameSamples) {
  const Score s = parse(kBusyScore);
  // Starts below zero so that a first progress report of 0 counts as rising.
  double last = -1.0;
  bool monotonic = true;
  const Track a = renderScore(s, [&](double f) {
    monotonic = monotonic && f >= last && f <= 1.0;
    last = f;
  });
  // Rendered without a progress callback, so this also shows that reporting does not alter the
  // samples.
  const Track b = renderScore(s, nullptr);
  EXPECT_TRUE(monotonic);
  EXPECT_EQ(last, 1.0);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.right, b.right);
}

// A gain that jumps from silence to full in the score must still rise
// smoothly in the mix.
TEST(Render, SteppedRampDoesNotClick) {
  // Two ramp points on beat 4 make the gain jump from 0 to 1 at 2 s, while the note is sounding.
  const Score s = parse(
      "tempo 120\nlength 8\nmaster gain=1 fade=0.5\n"
      "inst tone synth wave=sine cutoff=20000 res=0 gain=0 attack=0.01 sustain=1\n"
      "note tone 0 A4 7\n"
      "ramp tone.gain 4=0 4=1\n");
  const Track t = renderScore(s, nullptr);
  // The steepest step of a full-scale 440 Hz sine is 2 * pi * 440 / 44100, about 0.063. A gain
  // applied at once could jump by much more than the 10% margin allows.
  const float sineStep = static_cast<float>(2.0 * kPi * 440.0 / kSampleRate);
  EXPECT_GT(synthtest::peak(t.left), 0.5f);
  EXPECT_LT(synthtest::maxStep(t.left, 0, t.left.size()), sineStep * 1.1f);
}

TEST(Render, PanMovesTheSoundAcross) {
  const Score s = parse(
      "tempo 120\nlength 8\nmaster fade=0.5\n"
      "inst tone synth wave=sine cutoff=20000 sustain=1\n"
      "note tone 0 A4 7\n"
      "ramp tone.pan 0=-1 2=-1 6=1\n");
  const Track t = renderScore(s, nullptr);
  // The 20 ms window holds almost nine cycles of 440 Hz, so its peak is a fair measure of the
  // level.
  auto level = [](const std::vector<float>& x, double from) {
    return synthtest::peak(std::vector<float>(x.begin() + static_cast<long>(from * 44100),
                                              x.begin() + static_cast<long>((from + 0.02) * 44100)));
  };
  EXPECT_LT(level(t.right, 0.5), 0.01f * level(t.left, 0.5));
  // The pan goes from -1 at beat 2 to 1 at beat 6 and crosses the centre at beat 4, which is 2 s.
  // The window from 1.99 to 2.01 s straddles it.
  EXPECT_NEAR(level(t.right, 1.99), level(t.left, 1.99), 0.03f * level(t.left, 1.99));
  EXPECT_LT(level(t.left, 3.2), 0.01f * level(t.right, 3.2));
}

TEST(Pcm, RoundsAndClamps) {
  Track t;
  t.left = {0.0f, 1.0f, -1.0f, 2.0f, -2.0f, 0.5f, -0.5f, 1.0f / 32767.0f, 0.49f / 32767.0f};
  t.right = t.left;
  const std::vector<int16_t> pcm = toPcm16(t);
  // Full scale is 32767 on both sides, so -1 gives -32767 and only clamping reaches -32768. Halves
  // round away from zero: 0.5 * 32767 = 16383.5 becomes 16384.
  const int16_t expect[] = {0, 32767, -32767, 32767, -32768, 16384, -16384, 1, 0};
  ASSERT_EQ(pcm.size(), 2 * std::size(expect));
  for (size_t i = 0; i < std::size(expect); ++i) {
    EXPECT_EQ(pcm[2 * i], expect[i]) << i;
    EXPECT_EQ(pcm[2 * i + 1], expect[i]) << i;
  }
}

uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
  // The top byte is made unsigned before the shift, because as a promoted int a value of 0x80 or
  // more would run into the sign bit. The caller must make sure that at + 3 is inside the buffer.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t le16(const std::vector<unsigned char>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

TEST(Wav, HeaderAndSamplesAreLittleEndianPcm) {
  const std::string path = testing::TempDir() + "synth_wav_test.wav";
  // 0x1234 has two different bytes, so swapped byte order shows up; the extremes check the sign.
  const std::vector<int16_t> pcm = {1, -1, 32767, -32768, 0x1234, 0};
  std::string error;
  ASSERT_TRUE(writeWav(path, pcm, 2, 44100, error)) << error;
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Removed before the checks, so a failing one leaves no file behind.
  std::remove(path.c_str());
  ASSERT_EQ(b.size(), 44u + 12u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // The RIFF size leaves out the first 8 bytes: 56 - 8 = 48.
  EXPECT_EQ(le32(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  struct Field {
    size_t at;
    uint32_t value;
    int bytes;
  } fields[] = {{16, 16, 4}, {20, 1, 2}, {22, 2, 2}, {24, 44100, 4}, {28, 176400, 4}, {32, 4, 2}, {34, 16, 2}, {40, 12, 4}};
  // The byte rate follows from the other fields: 44100 frames * 2 channels * 2 bytes = 176400.
  for (const Field& f : fields) EXPECT_EQ(f.bytes == 4 ? le32(b, f.at) : le16(b, f.at), f.value) << "offset " << f.at;
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  for (size_t i = 0; i < pcm.size(); ++i) EXPECT_EQ(static_cast<int16_t>(le16(b, 44 + 2 * i)), pcm[i]) << i;
}

TEST(Wav, UnwritablePathIsAnErrorNotACrash) {
  std::string error;
  EXPECT_FALSE(writeWav("/nonexistent-folder/x.wav", {0, 0}, 2, 44100, error));
  EXPECT_NE(error.find("/nonexistent-folder/x.wav"), std::string::npos);
}

}  // namespace
