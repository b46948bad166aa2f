// Indexed PNGs for the contact sheet: the file decodes (through the same PNG
// decoder the program uses) to the picture within the error that 256 colours
// and dithering allow; a picture with few colours survives exactly; gradients
// keep their average (dithering, not banding); and the same picture always
// gives the same bytes.
#include "palette.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>

namespace {

Image gradientPicture(int width, int height) {
    Image image = makeImage(width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.rgb[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>(255 * x / (width - 1));
            p[1] = static_cast<uint8_t>(255 * y / (height - 1));
            p[2] = static_cast<uint8_t>(255 * (x + y) / (width + height - 2));
        }
    return image;
}

Image decode(const std::vector<uint8_t>& png) {
    Image image;
    int channels = 0;
    uint8_t* data = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &image.width,
                                          &image.height, &channels, 3);
    if (!data) return Image{};
    image.rgb.assign(data, data + static_cast<size_t>(image.width) * image.height * 3);
    stbi_image_free(data);
    return image;
}

TEST(Palette, DecodesCloseToTheFullColourPicture) {
    const Image picture = gradientPicture(200, 120);
    const IndexedImage indexed = quantizeImage(picture);
    EXPECT_LE(indexed.palette.size(), 256u * 3);
    const Image back = decode(encodeIndexedPng(indexed));
    ASSERT_EQ(back.width, 200);
    ASSERT_EQ(back.height, 120);
    // Dithering trades per-pixel error for the right local average, so compare
    // 4x4 block averages, as the eye sees a thumbnail.
    double worst = 0, total = 0;
    int blocks = 0;
    for (int by = 0; by < 120; by += 4)
        for (int bx = 0; bx < 200; bx += 4)
            for (int k = 0; k < 3; ++k) {
                double a = 0, b = 0;
                for (int y = by; y < by + 4; ++y)
                    for (int x = bx; x < bx + 4; ++x) {
                        const size_t i = (static_cast<size_t>(y) * 200 + x) * 3 + k;
                        a += picture.rgb[i];
                        b += back.rgb[i];
                    }
                worst = std::max(worst, std::abs(a - b) / 16);
                total += std::abs(a - b) / 16;
                ++blocks;
            }
    EXPECT_LT(total / blocks, 2.0);
    EXPECT_LT(worst, 10.0);
}

TEST(Palette, FewColoursSurviveExactly) {
    Image picture = makeImage(16, 8, 10, 20, 30);
    for (int x = 8; x < 16; ++x)
        for (int y = 0; y < 8; ++y) {
            uint8_t* p = &picture.rgb[(static_cast<size_t>(y) * 16 + x) * 3];
            p[0] = 240;
            p[1] = 200;
            p[2] = 7;
        }
    const Image back = decode(encodeIndexedPng(quantizeImage(picture)));
    EXPECT_EQ(back.rgb, picture.rgb);
}

TEST(Palette, DitheringKeepsTheAverageOfASmoothRamp) {
    // A ramp with far more shades than a 4-colour palette: dithering keeps
    // each column's average close to the original shade.
    Image picture = makeImage(256, 32, 0, 0, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 256; ++x)
            for (int k = 0; k < 3; ++k)
                picture.rgb[(static_cast<size_t>(y) * 256 + x) * 3 + k] = static_cast<uint8_t>(x);
    const Image back = decode(encodeIndexedPng(quantizeImage(picture, 4)));
    ASSERT_EQ(back.width, 256);
    double worst = 0;
    for (int x = 16; x < 240; x += 16) {
        double sum = 0;
        for (int dx = 0; dx < 16; ++dx)
            for (int y = 0; y < 32; ++y) sum += back.rgb[(static_cast<size_t>(y) * 256 + x + dx) * 3];
        const double mean = sum / (16 * 32);
        worst = std::max(worst, std::abs(mean - (x + 7.5)));
    }
    EXPECT_LT(worst, 12.0);
}

TEST(Palette, SamePictureSameBytes) {
    const Image picture = gradientPicture(64, 48);
    EXPECT_EQ(encodeIndexedPng(quantizeImage(picture)), encodeIndexedPng(quantizeImage(picture)));
}

TEST(Palette, EmptyPictureGivesNoFile) { EXPECT_TRUE(encodeIndexedPng(quantizeImage(Image{})).empty()); }

}  // namespace
