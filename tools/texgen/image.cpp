// Pixel and field helpers, and the one place that compiles stb_image and
// stb_image_write for the generator and its tests.
#include "image.h"

#include <algorithm>
#include <cmath>

#include <zlib.h>

#include <cstdlib>

// The show decodes these files between scenes while the music plays on, so
// they are written for decoding speed, not size: rows unfiltered and deflate
// blocks stored. stb_image then copies instead of inflating, which takes a
// 512x512 texture from several milliseconds to a fraction of one; the files
// are about 1 MB each, which no reader notices.
static unsigned char* storeUncompressed(unsigned char* data, int length, int* outLength, int /*quality*/) {
  // `size` goes in as the capacity of the buffer and comes back from compress2 as the bytes really
  // written. The bound covers the worst case, so stored blocks, slightly larger than their input,
  // still fit.
  uLongf size = compressBound(static_cast<uLong>(length));
  // The buffer comes from malloc because stb_image_write takes ownership of it and releases it
  // with free by default.
  auto* out = static_cast<unsigned char*>(std::malloc(size));
  if (!out) return nullptr;
  if (compress2(out, &size, data, static_cast<uLong>(length), Z_NO_COMPRESSION) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *outLength = static_cast<int>(size);
  return out;
}

// Must be defined before stb_image_write.h is included with its implementation, which otherwise
// compiles in its own compressor.
#define STBIW_ZLIB_COMPRESS storeUncompressed
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#include <stb_image_write.h>

// Starts as opaque black: all bytes are zeroed, then every fourth one, the alpha, is set to 255.
Rgba8Image makeImage(int width, int height) {
  Rgba8Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
  for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}

Field makeField(int width, int height, float value) {
  Field f;
  f.width = width;
  f.height = height;
  f.values.assign(static_cast<size_t>(width) * height, value);
  return f;
}

// In C++ the remainder keeps the sign of the dividend, so negative results are shifted up: with n
// = 8, -1 gives -1 and then 7. n must be positive.
static int wrapIndex(int i, int n) {
  int r = i % n;
  return r < 0 ? r + n : r;
}

float wrappedAt(const Field& f, int x, int y) { return at(f, wrapIndex(x, f.width), wrapIndex(y, f.height)); }

float clampedAt(const Field& f, int x, int y) {
  return at(f, std::clamp(x, 0, f.width - 1), std::clamp(y, 0, f.height - 1));
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Rounds to nearest, so a byte read by getPixel and written back by setPixel keeps its value.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// The indices are not checked: x and y must lie inside the image.
void setPixel(Rgba8Image& image, int x, int y, Color c) {
  uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
  p[0] = toByte(c.r);
  p[1] = toByte(c.g);
  p[2] = toByte(c.b);
  p[3] = 255;
}

Color getPixel(const Rgba8Image& image, int x, int y) {
  const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

// t is not clamped; values outside 0..1 extrapolate beyond a or b.
Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Color scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k}; }

Color hexColor(uint32_t rgb) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f};
}

// The edges must differ, since their distance is the divisor. With edges 0 and 1, x = 0.25 gives
// 0.0625 * 2.5 = 0.15625.
float smoothstep(float edge0, float edge1, float x) {
  float t = clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3.0f - 2.0f * t);
}

Field gaussianBlur(const Field& f, float sigma, bool wrap) {
  // Three sigmas on each side hold nearly all of the weight: sigma 1.5 gives radius 5 and 11 taps.
  // sigma must be above zero because the kernel divides by its square.
  int radius = std::max(1, static_cast<int>(std::ceil(sigma * 3.0f)));
  std::vector<float> kernel(2 * radius + 1);
  float sum = 0.0f;
  for (int i = -radius; i <= radius; ++i) {
    kernel[i + radius] = std::exp(-0.5f * (i * i) / (sigma * sigma));
    sum += kernel[i + radius];
  }
  // Weights that sum to 1 keep a constant field unchanged when wrapping.
  for (float& k : kernel) k /= sum;

  auto pass = [&](const Field& in, bool horizontal) {
    Field out = makeField(in.width, in.height);
    int n = horizontal ? in.width : in.height;
    for (int y = 0; y < in.height; ++y)
      for (int x = 0; x < in.width; ++x) {
        float acc = 0.0f;
        for (int i = -radius; i <= radius; ++i) {
          int sx = horizontal ? x + i : x;
          int sy = horizontal ? y : y + i;
          int s = horizontal ? sx : sy;
          // Skipped taps are not made up for by the others, so without wrapping a field of ones
          // falls to a little over half at its border.
          if (!wrap && (s < 0 || s >= n)) continue;
          acc += kernel[i + radius] * wrappedAt(in, sx, sy);
        }
        at(out, x, y) = acc;
      }
    return out;
  };
  // Blurring rows and then columns equals the full 2D kernel at 2 * (2 * radius + 1) taps per
  // pixel instead of the square.
  return pass(pass(f, true), false);
}

bool writePng(const std::string& path, const Rgba8Image& image, std::string* error) {
  // The writer trusts the dimensions, so a buffer of another size would be read past its end.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
    if (error) *error = "cannot write " + path + ": the image has no pixels";
    return false;
  }
  // This is a global of stb_image_write and stays set for later writes; 0 forces filter type
  // "none" on each row.
  stbi_write_force_png_filter = 0;
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool readPng(const std::string& path, Rgba8Image* image, std::string* error, int* channelsInFile) {
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA output, while `channels` still receives the file's own count.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    if (error) *error = "cannot read " + path + ": " + stbi_failure_reason();
    return false;
  }
  if (channelsInFile) *channelsInFile = channels;
  image->width = w;
  image->height = h;
  image->pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return true;
}
