// The rendered soundtrack in the run directory, media/orvalith.wav, as the
// show will play it: its format, length, peak, DC, the silence at its end and
// nowhere else, and the cuckoo's two calls when the cuckoo scene begins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../signal_util.h"

namespace {

constexpr double kShowSeconds = 235.6;

struct Track {
  std::vector<unsigned char> bytes;
  std::vector<float> left, right, mono;
  std::vector<int16_t> raw;  // interleaved
};

uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t le16(const std::vector<unsigned char>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

const Track& track() {
  static const Track t = [] {
    Track t;
    std::ifstream in(std::string(ORVALITH_RUN_DIR) + "/media/orvalith.wav", std::ios::binary);
    t.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (t.bytes.size() < 44) return t;
    const size_t frames = (t.bytes.size() - 44) / 4;
    for (size_t i = 0; i < frames; ++i) {
      const int16_t l = static_cast<int16_t>(le16(t.bytes, 44 + 4 * i));
      const int16_t r = static_cast<int16_t>(le16(t.bytes, 46 + 4 * i));
      t.raw.push_back(l);
      t.raw.push_back(r);
      t.left.push_back(l / 32768.0f);
      t.right.push_back(r / 32768.0f);
      t.mono.push_back(0.5f * (t.left.back() + t.right.back()));
    }
    return t;
  }();
  return t;
}

TEST(Track, IsA44kStereo16BitPcmWav) {
  const std::vector<unsigned char>& b = track().bytes;
  ASSERT_GE(b.size(), 44u) << "media/orvalith.wav is missing or truncated";
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(le32(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le32(b, 16), 16u);
  EXPECT_EQ(le16(b, 20), 1u) << "PCM";
  EXPECT_EQ(le16(b, 22), 2u) << "channels";
  EXPECT_EQ(le32(b, 24), 44100u) << "rate";
  EXPECT_EQ(le32(b, 28), 176400u) << "byte rate";
  EXPECT_EQ(le16(b, 32), 4u) << "block align";
  EXPECT_EQ(le16(b, 34), 16u) << "bits";
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(le32(b, 40), b.size() - 44);
  EXPECT_EQ((b.size() - 44) % 4, 0u);
}

TEST(Track, LastsTheShowPlusAQuietTail) {
  const double seconds = track().left.size() / 44100.0;
  EXPECT_GE(seconds, kShowSeconds + 6.0);
  EXPECT_LE(seconds, kShowSeconds + 12.0);
}

TEST(Track, PeaksAtMostMinusOneDbfsAndIsNotTimid) {
  int peak = 0;
  for (int16_t s : track().raw) peak = std::max(peak, std::abs(static_cast<int>(s)));
  const double db = 20.0 * std::log10(peak / 32768.0);
  EXPECT_LE(db, -1.0);
  EXPECT_GE(db, -3.0);
}

TEST(Track, HasNoDcOffset) {
  for (const std::vector<float>* ch : {&track().left, &track().right}) {
    ASSERT_FALSE(ch->empty());
    double sum = 0.0;
    for (float v : *ch) sum += v;
    EXPECT_LT(std::fabs(sum / ch->size()), 1e-3);
  }
}

TEST(Track, EndsInDigitalSilence) {
  const Track& t = track();
  ASSERT_GT(t.raw.size(), 44100u);
  for (size_t i = t.raw.size() - 44100 / 2; i < t.raw.size(); ++i) ASSERT_EQ(t.raw[i], 0) << "sample " << i;
  // And nothing is left of the music well before the file ends.
  const size_t from = static_cast<size_t>((kShowSeconds + 5.0) * 44100);
  EXPECT_LT(synthtest::peak(std::vector<float>(t.left.begin() + from, t.left.end())), 0.01f);
}

// Music never stops dead during the show: no stretch of zero samples longer
// than a twentieth of a second before the show's end.
TEST(Track, NoDigitalSilenceInsideTheShow) {
  const Track& t = track();
  const size_t end = std::min(t.left.size(), static_cast<size_t>(kShowSeconds * 44100));
  size_t run = 0, longest = 0, at = 0;
  for (size_t i = 0; i < end; ++i) {
    run = (t.raw[2 * i] == 0 && t.raw[2 * i + 1] == 0) ? run + 1 : 0;
    if (run > longest) {
      longest = run;
      at = i;
    }
  }
  EXPECT_LT(longest, 2205u) << "silence ending at " << at / 44100.0 << " s";
}

// The cuckoo scene starts at 143.1 s: from just before it to its end, the
// brightest tenth of a second is in one of the two calls, the first call
// starts within half a second of the scene, and each call falls a major third.
TEST(Track, CuckooCallsWhenItsSceneStarts) {
  const Track& t = track();
  ASSERT_GT(t.mono.size(), static_cast<size_t>(160 * 44100));
  // Energy above 600 Hz (where the calls are, and the bass is not) in steps
  // of 100 ms, long enough that a clock tick cannot outweigh a call.
  std::vector<float> high(t.mono.size(), 0.0f);
  float lp = 0.0f;
  const float a = 1.0f - std::exp(-2.0f * 3.14159265f * 600.0f / 44100.0f);
  for (size_t i = 0; i < t.mono.size(); ++i) {
    lp += a * (t.mono[i] - lp);
    high[i] = t.mono[i] - lp;
  }
  const size_t hop = 4410;
  const double from = 142.6, to = 149.1;
  std::vector<double> energy;
  double bestEnergy = 0.0, bestAt = 0.0;
  for (size_t k = 0;; ++k) {
    const size_t s = static_cast<size_t>(from * 44100) + k * hop;
    if (s + hop > static_cast<size_t>(to * 44100)) break;
    double e = 0.0;
    for (size_t i = s; i < s + hop; ++i) e += high[i] * high[i];
    energy.push_back(e);
    if (e > bestEnergy) {
      bestEnergy = e;
      bestAt = s / 44100.0;
    }
  }
  EXPECT_GE(bestAt, 143.0) << "the brightest moment comes before the cuckoo";
  EXPECT_LE(bestAt, 146.6) << "the brightest moment is not one of the two calls";
  size_t onset = 0;
  for (size_t k = 0; k < energy.size(); ++k) {
    if (energy[k] > 0.25 * bestEnergy) {
      onset = static_cast<size_t>(from * 44100) + k * hop;
      break;
    }
  }
  ASSERT_GT(onset, 0u);
  EXPECT_NEAR(onset / 44100.0, 143.35, 0.35) << "the first call is not at the scene's start";
  // Two notes falling a major third: the strongest pitch early in the call
  // against the one in its second half.
  const double first = synthtest::dominantHz(t.mono, onset + 2205, 4410, 500.0, 2000.0, 1.0);
  const double second = synthtest::dominantHz(t.mono, onset + static_cast<size_t>(0.5 * 44100), 8820, 500.0, 2000.0, 1.0);
  EXPECT_NEAR(first / second, std::pow(2.0, 4.0 / 12.0), 0.03) << first << " Hz then " << second << " Hz";
  // And a second call two seconds later, at the same pitch.
  const double again = synthtest::dominantHz(t.mono, onset + 2 * 44100 + 2205, 6615, 500.0, 2000.0, 1.0);
  EXPECT_NEAR(again, first, 3.0);
}

}  // namespace
