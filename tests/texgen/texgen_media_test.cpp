// Checks of the textures that the build painted into media/: every file the
// show and the test scenes read decodes as documented, and each picture has
// the properties that its shaders rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <stb_image.h>  // the implementation lives in texgen_lib

#include "image.h"

namespace {

// Loads the painted PNGs from the media directory under ORVALITH_RUN_DIR and checks them by pixel
// statistics, with no reference pictures to compare against. The files must exist before the tests
// run. One parameterised test decodes each listed file directly with stb_image to see its real
// channel count; the others go through load() and read bytes with channel(). Wrap seams are judged
// by step() and tiles(), while the remaining tests measure colour, relief, correlation or
// connected shapes for particular pictures. Thresholds are mostly relative to the picture's size
// or to its own contrast.
std::string mediaPath(const std::string& name) { return std::string(ORVALITH_RUN_DIR) + "/media/" + name; }

// A function that returns a value cannot use ASSERT, so a failed read is recorded and the image is
// returned anyway. Callers therefore check the width or the sizes before they index pixels.
Rgba8Image load(const std::string& name) {
  Rgba8Image image;
  std::string error;
  EXPECT_TRUE(readPng(mediaPath(name), &image, &error)) << error;
  return image;
}

// Pixels are stored row by row, four bytes each: in a 512 wide image x 3, y 1, c 2 is byte (512 +
// 3) * 4 + 2 = 2062. Nothing is range-checked, so x and y must lie inside the image. Returning int
// lets callers subtract without wrapping.
int channel(const Rgba8Image& img, int x, int y, int c) {
  return img.pixels[(static_cast<size_t>(y) * img.width + x) * 4 + c];
}

// Two measures of the step between two neighbouring columns (or rows): the
// mean absolute difference, and the number of pixel pairs that jump by more
// than 16 in some channel. A picture that tiles has no worse a step at its
// wrap seam than at its sharpest inner boundary; one that does not jumps far
// more there than anywhere inside.
struct Step {
  double mean = 0;
  int jumps = 0;
};

// With `horizontal` set, a and b are columns compared down the height; otherwise they are rows
// compared across the width. They need not be adjacent, which is how the wrap seam is measured.
// Alpha is left out.
Step step(const Rgba8Image& img, bool horizontal, int a, int b) {
  int m = horizontal ? img.height : img.width;
  Step s;
  for (int k = 0; k < m; ++k) {
    int largest = 0;
    for (int c = 0; c < 3; ++c) {
      int d = horizontal ? std::abs(channel(img, a, k, c) - channel(img, b, k, c))
                         : std::abs(channel(img, k, a, c) - channel(img, k, b, c));
      s.mean += d;
      // Taking the largest channel difference counts a pixel pair once, even if all three channels
      // jump.
      largest = std::max(largest, d);
    }
    s.jumps += largest > 16;
  }
  s.mean /= m * 3.0;
  return s;
}

bool tiles(const Rgba8Image& img, std::string* why) {
  for (bool horizontal : {true, false}) {
    int n = horizontal ? img.width : img.height;
    // On a repeating picture the last column or row lies next to the first, so n - 1 against 0 is
    // the seam.
    Step seam = step(img, horizontal, n - 1, 0), inside;
    for (int i = 0; i + 1 < n; ++i) {
      Step s = step(img, horizontal, i, i + 1);
      // The two maxima are kept separately and may come from different boundaries.
      inside.mean = std::max(inside.mean, s.mean);
      inside.jumps = std::max(inside.jumps, s.jumps);
    }
    // If the sharpest inner boundary has mean 4 and 10 jumps, the seam may reach mean 7 and 12
    // jumps. The added constants keep a nearly flat picture from failing over a rounding step.
    if (seam.mean > 1.5 * inside.mean + 1.0 || seam.jumps > inside.jumps + 2) {
      *why = std::string(horizontal ? "left/right" : "top/bottom") + " seam: mean step " +
             std::to_string(seam.mean) + ", " + std::to_string(seam.jumps) + " jumps; inside at most " +
             std::to_string(inside.mean) + ", " + std::to_string(inside.jumps);
      return false;
    }
  }
  return true;
}

// The window is not clamped: x0 + w and y0 + h must stay within the source.
Rgba8Image crop(const Rgba8Image& img, int x0, int y0, int w, int h) {
  Rgba8Image out = makeImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) out.pixels[(static_cast<size_t>(y) * w + x) * 4 + c] = channel(img, x0 + x, y0 + y, c);
  return out;
}

}  // namespace

// --- every file --------------------------------------------------------

struct FileCase {
  const char* path;
  int width, height;
};

// GoogleTest finds this overload through the type's namespace, so it has to stay beside FileCase;
// failures then show the path and not the raw bytes of the struct.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.path; }

class MediaFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(MediaFileTest, DecodesToFourOpaqueChannelsAtItsSize) {
  const FileCase& c = GetParam();
  int w = 0, h = 0, n = 0;
  // The final 0 asks for no conversion, so the buffer holds n channels per pixel, as stored in the
  // file.
  unsigned char* data = stbi_load(mediaPath(c.path).c_str(), &w, &h, &n, 0);
  ASSERT_NE(data, nullptr) << c.path << ": " << stbi_failure_reason();
  EXPECT_EQ(n, 4);
  EXPECT_EQ(w, c.width);
  EXPECT_EQ(h, c.height);
  // A power of two shares no bit with the number below it: 1024 & 1023 is 0, while 1000 & 999 is
  // 992.
  EXPECT_EQ(w & (w - 1), 0) << "width is a power of two";
  EXPECT_EQ(h & (h - 1), 0) << "height is a power of two";
  // The loop steps four bytes per pixel and would run past the end of a buffer with fewer
  // channels.
  if (n == 4) {
    size_t notOpaque = 0;
    // Starts at byte 3, the first alpha, and counts the misses so that a bad file gives one
    // failure and not one per pixel.
    for (size_t i = 3; i < static_cast<size_t>(w) * h * 4; i += 4) notOpaque += data[i] != 255;
    EXPECT_EQ(notOpaque, 0u);
  }
  stbi_image_free(data);
}

INSTANTIATE_TEST_SUITE_P(Show, MediaFileTest,
                         ::testing::Values(FileCase{"title.png", 1024, 256}, FileCase{"metal.png", 512, 512},
                                           FileCase{"noise.png", 512, 512},
                                           FileCase{"Metal/Metal_scratched_003_COLOR.png", 512, 512},
                                           FileCase{"Metal/Metal_scratched_003_NRM.png", 512, 512},
                                           FileCase{"Metal/Metal_scratched_003_SPEC.png", 512, 512},
                                           FileCase{"cuckoo.png", 512, 512}, FileCase{"unoTex.png", 256, 256},
                                           FileCase{"dosTex.png", 256, 256}, FileCase{"cube.png", 256, 256},
                                           FileCase{"testnormal.png", 256, 256}),
                         [](const ::testing::TestParamInfo<FileCase>& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "Metal/Metal_scratched_003_NRM.png" becomes
                           // "Metal_Metal_scratched_003_NRM_png".
                           std::string name = info.param.path;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// --- tiling ------------------------------------------------------------

class TilingTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TilingTest, TilesWhileAWindowCutFromItDoesNot) {
  // The second half shows that the seam check can fail on this very
  // picture: a window cut out of it does not continue across its edges.
  Rgba8Image img = load(GetParam());
  ASSERT_GT(img.width, 0);
  std::string why;
  EXPECT_TRUE(tiles(img, &why)) << "the whole picture: " << why;
  // For a 512 pixel picture the window is 323 by 325 and starts at 73, 102, so it ends at 396,
  // 427, inside the picture. The odd sizes make it unlikely that a repeating pattern happens to
  // close at the cut.
  int w = img.width * 5 / 8 + 3, h = img.height * 5 / 8 + 5;
  EXPECT_FALSE(tiles(crop(img, img.width / 7, img.height / 5, w, h), &why)) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Tileable, TilingTest,
                         ::testing::Values("metal.png", "noise.png", "Metal/Metal_scratched_003_COLOR.png",
                                           "Metal/Metal_scratched_003_NRM.png", "Metal/Metal_scratched_003_SPEC.png"));

// --- noise -------------------------------------------------------------

TEST(NoiseTextureTest, ChannelsUseTheFullRangeAndAreUnrelated) {
  Rgba8Image img = load("noise.png");
  ASSERT_GT(img.width, 0);
  const size_t n = static_cast<size_t>(img.width) * img.height;
  std::array<double, 3> mean{}, var{};
  // The extremes start at the opposite ends, so the first pixel replaces them.
  std::array<int, 3> lo{255, 255, 255}, hi{0, 0, 0};
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) {
      int v = img.pixels[i * 4 + c];
      mean[c] += v;
      lo[c] = std::min(lo[c], v);
      hi[c] = std::max(hi[c], v);
    }
  for (int c = 0; c < 3; ++c) {
    mean[c] /= n;
    EXPECT_EQ(lo[c], 0) << "channel " << c;
    EXPECT_EQ(hi[c], 255) << "channel " << c;
  }
  std::array<double, 3> cov{};  // RG, RB, GB
  // A second pass, because the deviations need the finished means.
  for (size_t i = 0; i < n; ++i) {
    double d[3];
    for (int c = 0; c < 3; ++c) {
      d[c] = img.pixels[i * 4 + c] - mean[c];
      var[c] += d[c] * d[c];
    }
    cov[0] += d[0] * d[1];
    cov[1] += d[0] * d[2];
    cov[2] += d[1] * d[2];
  }
  const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int k = 0; k < 3; ++k) {
    // This is the correlation coefficient; the pixel count cancels, so plain sums are enough.
    // Equal channels give 1 and inverted ones -1, hence the absolute value below. A constant
    // channel gives 0 / 0, and the comparison with NaN fails.
    double r = cov[k] / std::sqrt(var[pairs[k][0]] * var[pairs[k][1]]);
    EXPECT_LT(std::fabs(r), 0.3) << "channels " << pairs[k][0] << " and " << pairs[k][1];
  }
}

// --- normal maps -------------------------------------------------------

class NormalMapFileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NormalMapFileTest, HoldsUnitVectorsPointingOutOfTheSurface) {
  Rgba8Image img = load(GetParam());
  ASSERT_GT(img.width, 0);
  size_t bent = 0, bad = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      double v[3];
      // Maps bytes 0 to 255 onto -1 to 1. Zero has no exact byte: 128 decodes to about 0.004.
      for (int c = 0; c < 3; ++c) v[c] = channel(img, x, y, c) / 255.0 * 2.0 - 1.0;
      double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      // Rounding to bytes moves each component by at most 0.004 and the length by less than 0.007,
      // so 0.02 leaves room for that but not for a vector that was never normalised.
      if (std::fabs(len - 1.0) > 0.02 || v[2] <= 0.0) {
        // Describes the first four bad pixels; the total is checked after the loop.
        if (++bad < 5) ADD_FAILURE() << GetParam() << " at " << x << "," << y << ": length " << len << ", z " << v[2];
      }
      // A z of 0.97 is a tilt of about 14 degrees. At least 1% of the pixels must exceed it, which
      // is 2621 in a 512 by 512 map.
      if (v[2] < 0.97) ++bent;
    }
  EXPECT_EQ(bad, 0u);
  EXPECT_GT(bent, static_cast<size_t>(img.width) * img.height / 100) << "a flat map shows no relief";
}

INSTANTIATE_TEST_SUITE_P(Maps, NormalMapFileTest,
                         ::testing::Values("Metal/Metal_scratched_003_NRM.png", "testnormal.png"));

TEST(ScratchedMetalTest, SpecularFollowsTheReliefOfTheNormalMap) {
  // The three maps come from one height field: where the normal map shows
  // scratch and dent walls, the surface is duller than on the flat plate.
  Rgba8Image nrm = load("Metal/Metal_scratched_003_NRM.png");
  Rgba8Image specularMap = load("Metal/Metal_scratched_003_SPEC.png");
  Rgba8Image color = load("Metal/Metal_scratched_003_COLOR.png");
  // The maps are read at the same coordinates below, so their sizes must agree first.
  ASSERT_EQ(nrm.width, specularMap.width);
  ASSERT_EQ(nrm.height, specularMap.height);
  ASSERT_EQ(nrm.width, color.width);
  double flatSum = 0, wallSum = 0;
  size_t flat = 0, walls = 0;
  for (int y = 0; y < nrm.height; ++y)
    for (int x = 0; x < nrm.width; ++x) {
      double z = channel(nrm, x, y, 2) / 255.0 * 2.0 - 1.0;
      int s = channel(specularMap, x, y, 0);
      EXPECT_EQ(s, channel(specularMap, x, y, 1));
      EXPECT_EQ(s, channel(specularMap, x, y, 2));
      // Flat means tilted by less than about 6 degrees, a wall by more than about 26. Slopes in
      // between count for neither, which keeps the two groups distinct.
      if (z > 0.995) {
        flatSum += s;
        ++flat;
      } else if (z < 0.9) {
        wallSum += s;
        ++walls;
      }
    }
  // Enough samples for stable averages, and no division by zero below.
  ASSERT_GT(flat, 1000u);
  ASSERT_GT(walls, 500u);
  EXPECT_GT(flatSum / flat - wallSum / walls, 25.0) << "flat " << flatSum / flat << ", walls " << wallSum / walls;
}

// --- brass -------------------------------------------------------------

TEST(BrushedBrassTest, IsWarmAndBrushedAlongOneDirection) {
  Rgba8Image img = load("metal.png");
  ASSERT_GT(img.width, 0);
  double r = 0, g = 0, b = 0, alongX = 0, alongY = 0;
  // Both loops stop one short so that the neighbours at x + 1 and y + 1 exist.
  for (int y = 0; y + 1 < img.height; ++y)
    for (int x = 0; x + 1 < img.width; ++x) {
      r += channel(img, x, y, 0);
      g += channel(img, x, y, 1);
      b += channel(img, x, y, 2);
      // Green stands in for brightness.
      int lum = channel(img, x, y, 1);
      alongX += std::abs(channel(img, x + 1, y, 1) - lum);
      alongY += std::abs(channel(img, x, y + 1, 1) - lum);
    }
  EXPECT_GT(r, g);
  EXPECT_GT(g, 1.5 * b) << "brass is yellow, not grey";
  // Along a streak neighbours are nearly alike, while stepping across streaks changes the
  // brightness, so the sum along x must be less than half the sum along y.
  EXPECT_LT(alongX, 0.5 * alongY) << "brushing streaks run along x";
}

// --- title -------------------------------------------------------------

TEST(TitleFileTest, HasEightCentredLettersAGlowAndABlackBorder) {
  Rgba8Image img = load("title.png");
  ASSERT_GT(img.width, 0);
  const int w = img.width, h = img.height;
  // 0 is background, -1 is ink not yet assigned to a shape, and a positive value is the number of
  // its shape.
  std::vector<int> label(static_cast<size_t>(w) * h, 0);
  // The box starts inside out, so x1 stays -1 if no letter pixel is found.
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  size_t glowOnly = 0, letterPixels = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int r = channel(img, x, y, 0), g = channel(img, x, y, 1), b = channel(img, x, y, 2);
      EXPECT_EQ(r, g);
      if (x < 4 || y < 4 || x >= w - 4 || y >= h - 4) {
        EXPECT_EQ(r + g + b, 0) << "border at " << x << "," << y;
      }
      // Half brightness cuts through the soft edge of a letter, so its faint rim does not join
      // neighbouring shapes.
      if (r > 127) {
        ++letterPixels;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        label[static_cast<size_t>(y) * w + x] = -1;
      } else if (r == 0 && b > 16) {
        // The glow shows in blue alone: red is exactly zero here, which keeps the letters' grey
        // rims out of the count.
        ++glowOnly;
      }
    }
  ASSERT_GE(x1, 0) << "no letters";
  // For a 1024 by 256 title the box centre may be off by about 20 pixels across and 10 down.
  EXPECT_NEAR((x0 + x1) * 0.5, w * 0.5, w * 0.02);
  EXPECT_NEAR((y0 + y1) * 0.5, h * 0.5, h * 0.04);
  EXPECT_GT(glowOnly, letterPixels) << "the glow reaches well beyond the letters";

  // Connected shapes of ink: O, r, v, a, l, the i's stem and its dot, t, h.
  int shapes = 0;
  std::vector<int> stack;
  for (size_t start = 0; start < label.size(); ++start) {
    if (label[start] != -1) continue;
    ++shapes;
    // Pixels are labelled when pushed, not when popped, so each one enters the stack once.
    label[start] = shapes;
    stack.push_back(static_cast<int>(start));
    while (!stack.empty()) {
      int i = stack.back();
      stack.pop_back();
      int x = i % w, y = i / w;
      // All eight neighbours count, so a thin stroke joined only at pixel corners stays one shape.
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          int& l = label[static_cast<size_t>(ny) * w + nx];
          if (l == -1) {
            l = shapes;
            stack.push_back(ny * w + nx);
          }
        }
    }
  }
  // Letters that touch would lower the count, and a stray bright speck would raise it.
  EXPECT_EQ(shapes, 9);
}

// --- cuckoo ------------------------------------------------------------

TEST(CuckooTest, BirdIsColourfulOnABlackGroundWithNoBlackInside) {
  Rgba8Image img = load("cuckoo.png");
  ASSERT_GT(img.width, 0);
  const int w = img.width, h = img.height;
  auto black = [&](int x, int y) {
    return channel(img, x, y, 0) == 0 && channel(img, x, y, 1) == 0 && channel(img, x, y, 2) == 0;
  };
  // Flood the background from the border through pure black pixels; any
  // pure black left over is inside the bird and would be keyed out.
  std::vector<char> reached(static_cast<size_t>(w) * h, 0);
  std::vector<int> stack;
  for (int x = 0; x < w; ++x)
    for (int y : {0, h - 1}) {
      EXPECT_TRUE(black(x, y)) << "border at " << x << "," << y;
      // Border pixels seed the flood. Corners are pushed twice, which the check on popping
      // absorbs.
      stack.push_back(y * w + x);
    }
  for (int y = 0; y < h; ++y)
    for (int x : {0, w - 1}) {
      EXPECT_TRUE(black(x, y)) << "border at " << x << "," << y;
      stack.push_back(y * w + x);
    }
  size_t background = 0;
  while (!stack.empty()) {
    int i = stack.back();
    stack.pop_back();
    int x = i % w, y = i / w;
    // Here pixels are marked when popped, so duplicates on the stack are skipped at this point, as
    // are pixels that belong to the bird.
    if (reached[i] || !black(x, y)) continue;
    reached[i] = 1;
    ++background;
    // The flood spreads to four neighbours only, so it cannot slip diagonally through a one-pixel
    // outline.
    if (x > 0) stack.push_back(i - 1);
    if (x + 1 < w) stack.push_back(i + 1);
    if (y > 0) stack.push_back(i - w);
    if (y + 1 < h) stack.push_back(i + w);
  }
  size_t enclosedBlack = 0;
  std::array<size_t, 6> hues{};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (black(x, y) && !reached[static_cast<size_t>(y) * w + x]) ++enclosedBlack;
      Color c = getPixel(img, x, y);
      float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
      // Drops dark and greyish pixels, whose hue means little. Black fails the first test, so mx
      // is never zero in the division.
      if (mx < 0.3f || (mx - mn) / mx < 0.4f) continue;
      float hue;  // in sixths of the colour wheel
      // Adding 6 before fmod wraps reds that lean to blue: (1, 0, 0.5) gives -0.5 and becomes 5.5,
      // while orange (1, 0.5, 0) stays at 0.5.
      if (mx == c.r) hue = std::fmod((c.g - c.b) / (mx - mn) + 6.0f, 6.0f);
      else if (mx == c.g) hue = (c.b - c.r) / (mx - mn) + 2.0f;
      else hue = (c.r - c.g) / (mx - mn) + 4.0f;
      ++hues[std::min(5, static_cast<int>(hue))];
    }
  EXPECT_EQ(enclosedBlack, 0u);
  double birdShare = 1.0 - double(background) / (double(w) * h);
  EXPECT_GT(birdShare, 0.2);
  EXPECT_LT(birdShare, 0.7);
  int huesUsed = 0;
  // A hue counts as used above 1/400 of the picture, or 655 pixels at 512 by 512, so a few stray
  // pixels do not add one.
  for (size_t count : hues) huesUsed += count > static_cast<size_t>(w) * h / 400;
  EXPECT_GE(huesUsed, 3) << "a colourful bird, not a brown one";
}

// --- test scenes -------------------------------------------------------

TEST(TestSceneTexturesTest, BlendPairDiffers) {
  Rgba8Image uno = load("unoTex.png"), dos = load("dosTex.png");
  // The loop indexes both pictures with one counter, so their sizes must match.
  ASSERT_EQ(uno.pixels.size(), dos.pixels.size());
  double diff = 0;
  for (size_t i = 0; i < uno.pixels.size(); ++i) diff += std::abs(uno.pixels[i] - dos.pixels[i]);
  // The mean runs over all four channels. Opaque alpha adds nothing, so 30 here means a difference
  // of about 40 levels per colour channel.
  EXPECT_GT(diff / uno.pixels.size(), 30.0);
}
