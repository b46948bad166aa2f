// Pixel plumbing for captures: row flipping, resizing, pasting and the PNG
// encoder (stb's, compiled privately here so no other part of the program
// can clash with it).
#include "image.h"

#include <algorithm>
#include <cstring>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

// Pictures are tightly packed RGB rows, so pixel (x, y) starts at byte (y * width + x) * 3, and
// the functions here find their rows and pixels by that rule. Frames enter through the bottom-up
// RGBA conversion, may be shrunk and pasted onto a filled canvas, and leave as PNG bytes in
// memory. The functions that build a picture set its size and its buffer together; pasting and
// filling clip to the target instead of growing it.
Image makeImage(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < image.rgb.size(); i += 3) {
        image.rgb[i] = r;
        image.rgb[i + 1] = g;
        image.rgb[i + 2] = b;
    }
    return image;
}

Image imageFromBottomUpRgba(const uint8_t* rgba, int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // Target row y reads source row height - 1 - y: at a height of 720, row 0 comes from row
        // 719. Source pixels take 4 bytes and target pixels 3, which drops alpha.
        const uint8_t* src = rgba + static_cast<size_t>(height - 1 - y) * width * 4;
        uint8_t* dst = image.rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            dst[x * 3] = src[x * 4];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return image;
}

Image resizeImage(const Image& source, int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    // At equal size the pixels are copied as they are, without passing through the filter.
    if (source.width == width && source.height == height) {
        image.rgb = source.rgb;
        return image;
    }
    // Box filter when shrinking: every source pixel counts once, so film
    // grain averages out instead of aliasing into the thumbnail.
    stbir_resize_uint8_generic(source.rgb.data(), source.width, source.height, 0, image.rgb.data(), width, height,
                               0, 3, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX,
                               STBIR_COLORSPACE_LINEAR, nullptr);
    return image;
}

void pasteImage(Image& target, const Image& source, int x, int y) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(target.width, x + source.width), y1 = std::min(target.height, y + source.height);
    // Without horizontal overlap x1 - x0 would be zero or negative, and a negative width cast to
    // size_t would make memcpy run far past the buffers. Without vertical overlap the loop simply
    // does not run.
    if (x0 >= x1) return;
    for (int ty = y0; ty < y1; ++ty) {
        // What is clipped off the left or top is skipped in the source too: at x = -5 a source 20
        // wide has x0 = 0 and x1 = 15, so 15 pixels are copied starting at source column 5.
        const uint8_t* src = source.rgb.data() + (static_cast<size_t>(ty - y) * source.width + (x0 - x)) * 3;
        uint8_t* dst = target.rgb.data() + (static_cast<size_t>(ty) * target.width + x0) * 3;
        std::memcpy(dst, src, static_cast<size_t>(x1 - x0) * 3);
    }
}

void fillRect(Image& image, int x, int y, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(image.width, x + width), y1 = std::min(image.height, y + height);
    for (int ty = y0; ty < y1; ++ty) {
        for (int tx = x0; tx < x1; ++tx) {
            uint8_t* p = image.rgb.data() + (static_cast<size_t>(ty) * image.width + tx) * 3;
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    }
}

namespace {

// Callback for stb's PNG writer; `context` is the output vector handed over in encodePng().
// Appending keeps the result right however many pieces arrive.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> encodePng(const Image& image, int compression) {
    std::vector<uint8_t> out;
    if (image.width <= 0 || image.height <= 0) return out;
    // stb keeps the level in a global; every capture sets it before encoding.
    stbi_write_png_compression_level = std::clamp(compression, 1, 9);
    // The last argument is the row stride in bytes, without padding. On failure the output is
    // cleared, so that an empty vector is the one sign of an error, as for an empty picture.
    if (!stbi_write_png_to_func(appendBytes, &out, image.width, image.height, 3, image.rgb.data(),
                                image.width * 3))
        out.clear();
    return out;
}
