// Captured pictures on the CPU: the row flip from OpenGL's order, resizing
// into sheet cells, clipped pasting and filling, and PNG encoding.
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "image.h"

namespace {

// Small pictures are built in memory, put through one operation, and checked byte by byte in a
// packed buffer of three bytes per pixel, top row first. Each test stands alone, with makeImage
// and fillRect preparing the input for resizing, pasting or encoding. pixel() does the offset
// arithmetic: in a 4-wide image, (1, 2) starts at (2*4+1)*3 = 27. It checks no bounds, and its
// pointer lasts only as long as the image's buffer.
const uint8_t* pixel(const Image& image, int x, int y) {
    return image.rgb.data() + (static_cast<size_t>(y) * image.width + x) * 3;
}

TEST(CaptureImage, BottomUpRgbaBecomesTopDownRgb) {
    // Two rows of three pixels as glReadPixels gives them: bottom row first.
    const uint8_t rgba[] = {
        1, 2, 3, 9,  4, 5, 6, 9,  7, 8, 9, 9,         // bottom
        10, 11, 12, 9, 13, 14, 15, 9, 16, 17, 18, 9,  // top
    };
    const Image image = imageFromBottomUpRgba(rgba, 3, 2);
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    const std::vector<uint8_t> expected = {10, 11, 12, 13, 14, 15, 16, 17, 18, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(image.rgb, expected);
}

TEST(CaptureImage, ShrinkingAveragesWholeBlocks) {
    // A 4x2 image of a black and a white 2x2 block shrinks to one black and
    // one white pixel; a checkerboard shrinks to grey.
    Image blocks = makeImage(4, 2, 0, 0, 0);
    fillRect(blocks, 2, 0, 2, 2, 255, 255, 255);
    // Each target pixel covers a uniform 2x2 block, so 0 and 255 must come out exactly.
    const Image small = resizeImage(blocks, 2, 1);
    EXPECT_EQ(pixel(small, 0, 0)[0], 0);
    EXPECT_EQ(pixel(small, 1, 0)[0], 255);

    // Every 2x2 block holds two coloured and two black pixels, so red averages (200+200)/4 = 100.
    // Picking a single source pixel would give 0 or 200 instead.
    Image checker = makeImage(4, 4, 0, 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if ((x + y) % 2) fillRect(checker, x, y, 1, 1, 200, 100, 50);
    const Image grey = resizeImage(checker, 2, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            EXPECT_NEAR(pixel(grey, x, y)[0], 100, 1);
            EXPECT_NEAR(pixel(grey, x, y)[1], 50, 1);
            EXPECT_NEAR(pixel(grey, x, y)[2], 25, 1);
        }
    }
}

TEST(CaptureImage, SameSizeResizeIsACopy) {
    Image image = makeImage(3, 3, 10, 20, 30);
    fillRect(image, 1, 1, 1, 1, 255, 0, 0);
    EXPECT_EQ(resizeImage(image, 3, 3).rgb, image.rgb);
}

TEST(CaptureImage, PasteAndFillClipAtEveryEdge) {
    const Image patch = makeImage(3, 3, 9, 9, 9);
    // On a 4-wide target, -2 leaves only column 0 of the patch, 0 leaves columns 0 to 2, and 3
    // leaves only column 3.
    for (int x : {-2, 0, 3}) {
        for (int y : {-2, 0, 3}) {
            Image target = makeImage(4, 4, 0, 0, 0);
            pasteImage(target, patch, x, y);
            Image filled = makeImage(4, 4, 0, 0, 0);
            fillRect(filled, x, y, 3, 3, 9, 9, 9);
            for (int ty = 0; ty < 4; ++ty) {
                for (int tx = 0; tx < 4; ++tx) {
                    const bool inside = tx >= x && tx < x + 3 && ty >= y && ty < y + 3;
                    EXPECT_EQ(pixel(target, tx, ty)[0], inside ? 9 : 0) << x << "," << y << " at " << tx << "," << ty;
                    EXPECT_EQ(pixel(filled, tx, ty)[0], inside ? 9 : 0) << x << "," << y << " at " << tx << "," << ty;
                }
            }
        }
    }
    Image target = makeImage(2, 2, 1, 1, 1);
    const Image before = target;
    pasteImage(target, patch, 5, 5);
    // The patch would end at column -5+3 = -2, left of the target, so nothing may change.
    pasteImage(target, patch, -5, 0);
    EXPECT_EQ(target.rgb, before.rgb);
}

TEST(CaptureImage, PngRoundTrip) {
    Image image = makeImage(5, 3, 0x0b, 0x14, 0x30);
    // The off-centre block and unequal channels make a flip or a channel swap show up.
    fillRect(image, 1, 0, 2, 2, 0xf2, 0xe8, 0xcf);
    for (int level : {1, 6, 9}) {
        const std::vector<uint8_t> png = encodePng(image, level);
        ASSERT_FALSE(png.empty());
        int w = 0, h = 0, channels = 0;
        uint8_t* decoded = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 3);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 3);
        // The last argument forces three channels in the decoded data, but this count tells what
        // the file itself stores.
        EXPECT_EQ(channels, 3);
        EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + w * h * 3), image.rgb);
        stbi_image_free(decoded);
    }
    EXPECT_TRUE(encodePng(Image()).empty());
}

}  // namespace
