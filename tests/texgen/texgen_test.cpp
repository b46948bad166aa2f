// The texture generator's building blocks (noise, normal maps, PNG files,
// the title, the contact sheet) and its determinism: two runs of the real
// generator must write identical bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "image.h"
#include "noise.h"
#include "normalmap.h"
#include "sheet.h"
#include "textures.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory under the system's temp folder, removed afterwards.
struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& name) {
    // The process id keeps test programs running at the same time apart, and the name keeps apart
    // the directories of one process. Two live objects with the same name in one process would
    // share a folder and delete each other's files.
    path = fs::temp_directory_path() / ("texgen-test-" + std::to_string(getpid()) + "-" + name);
    // A killed run never reaches the destructor, and process ids are reused, so leftovers are
    // cleared before the folder is made.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    // The overload taking an error code is used because an exception leaving a destructor would
    // end the whole test program.
    fs::remove_all(path, ec);
  }
};

std::string fixture(const std::string& name) { return std::string(ORVALITH_FIXTURES_DIR) + "/texgen/" + name; }

// A file that cannot be opened yields an empty string, not an error, so a comparison of two
// results also needs a check that they are not empty.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// --- noise -------------------------------------------------------------

struct PeriodicCase {
  const char* name;
  std::function<float(float, float)> noise;
  // These must equal the periods passed to the noise call inside the lambda; the test shifts its
  // samples by them.
  float periodX, periodY;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const PeriodicCase& c, std::ostream* os) { *os << c.name; }

class NoisePeriodTest : public ::testing::TestWithParam<PeriodicCase> {};

TEST_P(NoisePeriodTest, RepeatsExactlyOverItsPeriodAndVariesWithinIt) {
  const PeriodicCase& c = GetParam();
  float lo = 1e9f, hi = -1e9f;
  for (int j = 0; j < 23; ++j)
    for (int i = 0; i < 23; ++i) {
      // The 23 by 23 samples spread over one period. The small offsets keep the first row and
      // column off whole coordinates, where lattice noise can take special values: with period 5,
      // i = 0 gives 0.013 and i = 1 about 0.230.
      float x = c.periodX * i / 23.0f + 0.013f, y = c.periodY * j / 23.0f + 0.029f;
      float v = c.noise(x, y);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      EXPECT_NEAR(v, c.noise(x + c.periodX, y), 1e-4f) << "x period at " << x << "," << y;
      EXPECT_NEAR(v, c.noise(x, y + c.periodY), 1e-4f) << "y period at " << x << "," << y;
      // Two periods back in x and one in y make both coordinates negative for every sample, which
      // catches a wrap that truncates towards zero or keeps the sign of a remainder.
      EXPECT_NEAR(v, c.noise(x - 2.0f * c.periodX, y - c.periodY), 1e-4f) << "negative side at " << x << "," << y;
    }
  EXPECT_GT(hi - lo, 0.2f) << "a noise that does not vary tiles trivially";
}

// Each period is written twice, in the noise call and in the case's last two fields, and both must
// change together. Unequal pairs such as 5 by 3 also expose swapped axes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NoisePeriodTest,
    ::testing::Values(
        PeriodicCase{"value", [](float x, float y) { return valueNoise(x, y, 5, 3, 7u); }, 5, 3},
        PeriodicCase{"gradient", [](float x, float y) { return gradientNoise(x, y, 4, 6, 7u); }, 4, 6},
        PeriodicCase{"worley", [](float x, float y) { return worleyNoise(x, y, 3, 7, 7u).f1; }, 3, 7},
        PeriodicCase{"worley_f2", [](float x, float y) { return worleyNoise(x, y, 6, 6, 9u).f2; }, 6, 6},
        PeriodicCase{"value_fbm",
                     [](float x, float y) { return fbm(NoiseKind::Value, x, y, 4, 4, 5, 0.5f, 3u); }, 4, 4},
        PeriodicCase{"gradient_fbm_anisotropic",
                     [](float x, float y) { return fbm(NoiseKind::Gradient, x, y, 2, 16, 3, 0.6f, 3u); }, 2, 16}),
    [](const ::testing::TestParamInfo<PeriodicCase>& info) { return std::string(info.param.name); });

TEST(NoiseTest, StaysInItsRangeAndSeedsGiveDifferentNoise) {
  int differing = 0;
  for (int i = 0; i < 400; ++i) {
    // The samples run to about x = 69 and y = 124, far beyond the period of 8, so the range checks
    // cover wrapped coordinates too.
    float x = i * 0.173f, y = i * 0.311f;
    float v = valueNoise(x, y, 8, 8, 1u);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
    Worley w = worleyNoise(x, y, 8, 8, 1u);
    EXPECT_GE(w.f1, 0.0f);
    EXPECT_LE(w.f1, w.f2);
    // A point in the same unit cell is at most the cell's diagonal away, about 1.414, so 1.5
    // leaves a little room.
    EXPECT_LT(w.f1, 1.5f) << "every cell holds a point, so one is always near";
    // Two seeds may agree by chance at some positions, so the test asks for a clear difference at
    // more than 300 of the 400 samples, not at all of them.
    if (std::fabs(v - valueNoise(x, y, 8, 8, 2u)) > 1e-3f) ++differing;
  }
  EXPECT_GT(differing, 300);
}

// --- normal maps -------------------------------------------------------

struct RampCase {
  const char* name;
  float slopeX, slopeDown;  // height change per pixel to the right and down
  Normal expected;
};

void PrintTo(const RampCase& c, std::ostream* os) { *os << c.name; }

class NormalRampTest : public ::testing::TestWithParam<RampCase> {};

TEST_P(NormalRampTest, LeansAwayFromTheRiseAndEncodesAsHalfPlusHalf) {
  const RampCase& c = GetParam();
  Field h = makeField(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) at(h, x, y) = c.slopeX * x + c.slopeDown * y;
  // Pixel (4, 4) has neighbours on all sides, so the border does not matter. Wrapping stays off
  // because a ramp does not tile: its far edges would meet in a cliff.
  Normal n = normalFromHeight(h, 4, 4, 1.0f, false);
  EXPECT_NEAR(n.x, c.expected.x, 1e-5f);
  EXPECT_NEAR(n.y, c.expected.y, 1e-5f);
  EXPECT_NEAR(n.z, c.expected.z, 1e-5f);

  // 0 encodes as 128 (127.5 rounded), so decoding is off by up to a step.
  const float kStep = 1.001f / 255.0f;
  Rgba8Image map = normalMapFromHeight(h, 1.0f, false);
  // Four bytes per pixel, rows of 8: row 4, column 4 starts at byte (4 * 8 + 4) * 4 = 144.
  const uint8_t* p = &map.pixels[(4 * 8 + 4) * 4];
  // Undoes the encoding. A component of 0 is stored as 128 and decodes to about 0.0039, which is
  // 1/255 and just inside kStep; -0.7071 is stored as 37 and decodes to about -0.7098.
  EXPECT_NEAR(p[0] / 255.0f * 2.0f - 1.0f, c.expected.x, kStep);
  EXPECT_NEAR(p[1] / 255.0f * 2.0f - 1.0f, c.expected.y, kStep);
  EXPECT_NEAR(p[2] / 255.0f * 2.0f - 1.0f, c.expected.z, kStep);
  EXPECT_EQ(p[3], 255);
}

// One over the square root of two. A slope of 1 gives the direction (-1, 0, 1), whose length is
// the square root of two, so the unit normal is (-kS, 0, kS).
const float kS = 0.70710678f;
INSTANTIATE_TEST_SUITE_P(Ramps, NormalRampTest,
                         ::testing::Values(RampCase{"flat", 0, 0, {0, 0, 1}},
                                           RampCase{"rising_right", 1, 0, {-kS, 0, kS}},
                                           RampCase{"rising_left", -1, 0, {kS, 0, kS}},
                                           // Rows run down the image, +Y runs up it.
                                           RampCase{"rising_down", 0, 1, {0, kS, kS}},
                                           RampCase{"rising_up", 0, -1, {0, -kS, kS}}),
                         [](const ::testing::TestParamInfo<RampCase>& info) { return std::string(info.param.name); });

TEST(NormalMapTest, WrapsAcrossTheBorderOfATilingField) {
  // One period of a sine across the field: with wrapping the border pixel
  // sees its true neighbour on the far side; clamping would flatten it.
  const int w = 16;
  Field h = makeField(w, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < w; ++x) at(h, x, y) = 3.0f * std::sin(6.2831853f * x / w);
  Normal wrapped = normalFromHeight(h, 0, 1, 1.0f, true);
  // The central difference at x = 0 takes its left neighbour from column 15. The heights are about
  // 1.148 and -1.148, so the slope is 1.148 and the expected x is about -0.754. Reusing the border
  // pixel as its own neighbour would halve the slope and give about -0.498, well over the 0.1
  // asked for below.
  float slope = 0.5f * (at(h, 1, 1) - at(h, w - 1, 1));
  EXPECT_NEAR(wrapped.x, -slope / std::sqrt(slope * slope + 1.0f), 1e-5f);
  Normal clamped = normalFromHeight(h, 0, 1, 1.0f, false);
  EXPECT_GT(std::fabs(wrapped.x - clamped.x), 0.1f);
}

// --- PNG files ---------------------------------------------------------

TEST(PngTest, RoundTripsFourChannelsTopRowFirst) {
  TempDir dir("png");
  Rgba8Image image = makeImage(3, 2);
  // The 24 bytes are all different (5, 16, 27 and so on, the last wrapping from 258 to 2), so
  // swapped channels, columns or rows cannot go unnoticed. Alpha varies as well, so it must
  // survive unchanged.
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(i * 11 + 5);
  std::string error;
  std::string path = (dir.path / "tiny.png").string();
  ASSERT_TRUE(writePng(path, image, &error)) << error;
  Rgba8Image back;
  int channels = 0;
  ASSERT_TRUE(readPng(path, &back, &error, &channels)) << error;
  EXPECT_EQ(channels, 4);
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.pixels, image.pixels);
}

TEST(PngTest, ReportsFilesItCannotWriteOrRead) {
  TempDir dir("png-errors");
  std::string error;
  // The parent folder does not exist and writePng is expected to fail rather than create it,
  // naming the full path in its message.
  std::string nowhere = (dir.path / "no-such-folder" / "out.png").string();
  EXPECT_FALSE(writePng(nowhere, makeImage(2, 2), &error));
  EXPECT_NE(error.find(nowhere), std::string::npos) << error;

  std::string empty = (dir.path / "empty.png").string();
  // A default image has no pixels; refusing it must not leave a file behind.
  EXPECT_FALSE(writePng(empty, Rgba8Image{}, &error));
  EXPECT_FALSE(fs::exists(empty));

  Rgba8Image image;
  EXPECT_FALSE(readPng(fixture("not_a_font.otf"), &image, &error));
  EXPECT_NE(error.find("not_a_font.otf"), std::string::npos) << error;
  EXPECT_FALSE(readPng(fixture("missing.png"), &image, &error));
}

// --- title -------------------------------------------------------------

struct RefusedTitleCase {
  const char* name;
  std::string font;
  int width, height;
  // Matched as a substring, so the rest of the message can be reworded without touching the cases.
  const char* reason;  // a piece of the message
};

void PrintTo(const RefusedTitleCase& c, std::ostream* os) { *os << c.name; }

class RefusedTitleTest : public ::testing::TestWithParam<RefusedTitleCase> {};

TEST_P(RefusedTitleTest, ReturnsNoPictureAndSaysWhy) {
  const RefusedTitleCase& c = GetParam();
  std::string error;
  Rgba8Image image = makeTitle(c.font, c.width, c.height, &error);
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

// The two font cases use a valid size and the three size cases a valid font, so each has a single
// cause of failure. The 24 by 12 case shows that positive sizes can be refused too.
INSTANTIATE_TEST_SUITE_P(
    BadInput, RefusedTitleTest,
    ::testing::Values(RefusedTitleCase{"missing_font", fixture("missing.otf"), 256, 64, "missing.otf"},
                      RefusedTitleCase{"not_a_font", fixture("not_a_font.otf"), 256, 64, "not_a_font.otf"},
                      RefusedTitleCase{"empty_picture", TEXGEN_FONT, 0, 0, "too small"},
                      RefusedTitleCase{"negative_size", TEXGEN_FONT, -256, 64, "too small"},
                      RefusedTitleCase{"no_room_for_a_margin", TEXGEN_FONT, 24, 12, "too small"}),
    [](const ::testing::TestParamInfo<RefusedTitleCase>& info) { return std::string(info.param.name); });

class TitleSizeTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(TitleSizeTest, SetsTheWordInsideABlackBorder) {
  auto [w, h] = GetParam();
  std::string error;
  Rgba8Image image = makeTitle(TEXGEN_FONT, w, h, &error);
  // This has to stop the test on failure: a refused title has no pixels, and the loop below
  // indexes them by w and h.
  ASSERT_EQ(image.width, w) << error;
  ASSERT_EQ(image.height, h);
  int letters = 0, maxCoverage = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * w + x) * 4];
      ASSERT_EQ(p[0], p[1]) << "R and G both carry the coverage";
      maxCoverage = std::max<int>(maxCoverage, p[0]);
      if (p[0] > 127) ++letters;
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
        // The bytes are unsigned, so a sum of zero means that all three channels are zero.
        EXPECT_EQ(p[0] + p[1] + p[2], 0) << "border pixel " << x << "," << y;
      }
    }
  // Some pixel must be fully covered even at the smallest size, so the letters may not shrink to
  // grey smears.
  EXPECT_EQ(maxCoverage, 255);
  double share = double(letters) / (double(w) * h);
  // The bounds catch a missing or tiny word and a nearly filled picture. At 128 by 32, which is
  // 4096 pixels, they allow 123 to 1638 letter pixels.
  EXPECT_GT(share, 0.03);
  EXPECT_LT(share, 0.4);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TitleSizeTest,
                         ::testing::Values(std::make_pair(1024, 256), std::make_pair(300, 300),
                                           std::make_pair(250, 62), std::make_pair(128, 32)));

// --- contact sheet -----------------------------------------------------

TEST(ContactSheetTest, ShowsMissingFilesAndSaysWhichOnes) {
  TempDir media("empty-media");
  TempDir out("sheet");
  std::string error;
  // The folder "sub" does not exist yet, so the sheet can only be read back below if
  // writeContactSheet creates it.
  std::string sheetPath = (out.path / "sub" / "sheet.png").string();
  // False here means that pictures were missing, not that no sheet was written.
  EXPECT_FALSE(writeContactSheet(media.path.string(), TEXGEN_FONT, sheetPath, &error));
  EXPECT_NE(error.find("title.png"), std::string::npos) << error;
  EXPECT_NE(error.find("Metal/Metal_scratched_003_NRM.png"), std::string::npos) << error;
  Rgba8Image sheet;
  EXPECT_TRUE(readPng(sheetPath, &sheet, &error)) << "the sheet is written all the same: " << error;
}

// --- the generator as the build runs it ------------------------------

TEST(GeneratorTest, TwoRunsWriteIdenticalBytes) {
  TempDir first("run1"), second("run2");
  for (const fs::path& dir : {first.path, second.path}) {
    // The quotes let the shell accept paths with spaces. Both output streams go to a log inside
    // the run's own folder, so a failing run can show what it printed.
    std::string command = std::string("\"") + TEXGEN_EXE + "\" \"" + dir.string() + "\" \"" + TEXGEN_FONT +
                          "\" > \"" + (dir / "log.txt").string() + "\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readBytes(dir / "log.txt");
  }
  std::set<std::string> files;
  // The names come from the first run only. A file absent from the second reads as empty there and
  // fails the comparison. The log is left out by its extension.
  for (const auto& entry : fs::recursive_directory_iterator(first.path))
    if (entry.is_regular_file() && entry.path().extension() == ".png")
      files.insert(fs::relative(entry.path(), first.path).string());
  const std::set<std::string> expected = {"title.png", "metal.png", "noise.png", "cuckoo.png",
                                           "Metal/Metal_scratched_003_COLOR.png",
                                           "Metal/Metal_scratched_003_NRM.png",
                                           "Metal/Metal_scratched_003_SPEC.png", "unoTex.png", "dosTex.png",
                                           "cube.png", "testnormal.png"};
  EXPECT_EQ(files, expected);
  for (const std::string& f : files) {
    std::string a = readBytes(first.path / f), b = readBytes(second.path / f);
    EXPECT_FALSE(a.empty()) << f;
    // A plain boolean check keeps a mismatch from dumping whole binary files into the test report.
    EXPECT_TRUE(a == b) << f << " differs between two runs";
  }
  std::string log = readBytes(first.path / "log.txt");
  // The number is the size of the expected set above; adding a texture changes both.
  EXPECT_NE(log.find("11 textures in"), std::string::npos) << log;
}
