// Images and scalar fields that the texture generator paints into, and the
// PNG writing and reading it shares with the contact sheet and the tests.
// Pixels are display values (0..1 floats, 8 bits on disk), RGBA, top row
// first, the order in which the demo's loader uploads them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Color {
  float r = 0.0f, g = 0.0f, b = 0.0f;
};

struct Rgba8Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes
};

// A single float per pixel: height fields, masks, coverage.
struct Field {
  int width = 0;
  int height = 0;
  std::vector<float> values;
};

Rgba8Image makeImage(int width, int height);
Field makeField(int width, int height, float value = 0.0f);

inline float& at(Field& f, int x, int y) { return f.values[static_cast<size_t>(y) * f.width + x]; }
inline float at(const Field& f, int x, int y) { return f.values[static_cast<size_t>(y) * f.width + x]; }
// Reads with the coordinates wrapped, for fields that tile.
float wrappedAt(const Field& f, int x, int y);
// Reads with the coordinates clamped to the edge.
float clampedAt(const Field& f, int x, int y);

uint8_t toByte(float v);
// Writes an opaque pixel: alpha is always 255, the demo ignores it.
void setPixel(Rgba8Image& image, int x, int y, Color c);
Color getPixel(const Rgba8Image& image, int x, int y);

Color mix(Color a, Color b, float t);
Color scale(Color c, float k);
Color hexColor(uint32_t rgb);
float clamp01(float v);
float smoothstep(float edge0, float edge1, float x);

// Separable Gaussian blur; outside the field counts as zero (or wraps).
Field gaussianBlur(const Field& f, float sigma, bool wrap);

// Writes a four-channel PNG; on failure returns false and says why in *error.
bool writePng(const std::string& path, const Rgba8Image& image, std::string* error);
// Reads any PNG that stb_image decodes, converted to four channels; the
// file's own channel count goes to *channelsInFile when that is given.
bool readPng(const std::string& path, Rgba8Image* image, std::string* error, int* channelsInFile = nullptr);
