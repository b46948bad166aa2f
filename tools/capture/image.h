// Captured pictures on the CPU: 8-bit RGB, top row first, as image files and
// video frames want them (OpenGL reads rows bottom first).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3
};

Image makeImage(int width, int height, uint8_t r, uint8_t g, uint8_t b);

// From RGBA rows bottom first (glReadPixels) to RGB rows top first.
Image imageFromBottomUpRgba(const uint8_t* rgba, int width, int height);

// Area-averaged resize (for shrinking renders into contact sheet cells).
Image resizeImage(const Image& source, int width, int height);

// Copies `source` into `target` with its top-left corner at (x, y), clipped.
void pasteImage(Image& target, const Image& source, int x, int y);

void fillRect(Image& image, int x, int y, int width, int height, uint8_t r, uint8_t g, uint8_t b);

// PNG file contents; empty when the encoder fails. `compression` 1..9.
std::vector<uint8_t> encodePng(const Image& image, int compression = 6);
