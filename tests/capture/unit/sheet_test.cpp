// The contact sheet: cell size from the render's aspect, where each moment
// lands, and that its label is drawn into the strip under it and nowhere else.
#include <gtest/gtest.h>

#include "sheet.h"

namespace {

// Rows lie one after another with no padding, three bytes to a pixel: in a 32 wide image, pixel
// (3, 2) starts at byte (2 * 32 + 3) * 3 = 201. Nothing checks the bounds, so x and y must lie
// inside the image.
const uint8_t* pixel(const Image& image, int x, int y) {
    return image.rgb.data() + (static_cast<size_t>(y) * image.width + x) * 3;
}

// An exact match: a pixel blended with its background would not count, so labels have to be drawn
// in this colour unmixed.
bool isLettering(const uint8_t* p) { return p[0] == 0xf2 && p[1] == 0xe8 && p[2] == 0xcf; }

TEST(CaptureSheet, CellsFollowTheRenderAspect) {
    EXPECT_EQ(sheetLayout(1280, 720).cellHeight, 180);
    EXPECT_EQ(sheetLayout(1920, 1080).cellHeight, 180);
    // 320 * 1000 / 1800 is 177.8, so the height is rounded to the nearest pixel, not cut to 177.
    EXPECT_EQ(sheetLayout(1800, 1000).cellHeight, 178);
    EXPECT_EQ(sheetLayout(640, 640).cellHeight, 320);
    // Here the quotient is about 0.04 and would round to 0; a cell keeps at least one row.
    EXPECT_EQ(sheetLayout(8192, 1).cellHeight, 1);
}

TEST(CaptureSheet, EveryMomentLandsInItsCell) {
    SheetLayout layout;
    layout.columns = 3;
    layout.cellWidth = 8;
    layout.cellHeight = 4;
    layout.labelHeight = 10;
    layout.margin = 2;
    // Seven cells in three columns: three rows, the last one short.
    std::vector<SheetCell> cells;
    for (int i = 0; i < 7; ++i) {
        const auto v = static_cast<uint8_t>(10 + i);
        // Each picture is twice its cell's size both ways, so it has to be scaled down; one even
        // grey stays the same however pixels are averaged.
        cells.push_back({makeImage(16, 8, v, v, v), ""});
    }
    const Image sheet = makeSheet(cells, layout);
    ASSERT_EQ(sheet.width, 2 + 3 * (8 + 2));
    ASSERT_EQ(sheet.height, 2 + 3 * (4 + 10 + 2));
    for (int i = 0; i < 7; ++i) {
        // The step is cell plus margin across (8 + 2) and cell, label and margin down (4 + 10 +
        // 2). Cell 5 is in column 2 of row 1, so it starts at (22, 18).
        const int x = 2 + (i % 3) * 10, y = 2 + (i / 3) * 16;
        EXPECT_EQ(pixel(sheet, x, y)[0], 10 + i) << "cell " << i;
        // The opposite corner, which shows that the picture fills its cell.
        EXPECT_EQ(pixel(sheet, x + 7, y + 3)[0], 10 + i) << "cell " << i;
        // The margin around it keeps the ground colour.
        EXPECT_EQ(pixel(sheet, x - 1, y)[0], 0x0b) << "cell " << i;
        EXPECT_EQ(pixel(sheet, x + 8, y)[0], 0x0b) << "cell " << i;
    }
    // The missing eighth cell stays empty.
    EXPECT_EQ(pixel(sheet, 2 + 10, 2 + 32)[0], 0x0b);
}

TEST(CaptureSheet, LabelsAreWrittenUnderTheirCell) {
    SheetLayout layout = sheetLayout(320, 180);
    std::vector<SheetCell> cells = {{makeImage(32, 18, 0, 0, 0), "intro  3.12 s"},
                                    {makeImage(32, 18, 0, 0, 0), ""}};
    const Image sheet = makeSheet(cells, layout);
    int inLabel = 0, elsewhere = 0;
    const int stripTop = layout.margin + layout.cellHeight;
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) {
            if (!isLettering(pixel(sheet, x, y))) continue;
            // Only the first cell has a label, so lettering under the second one, whose label is
            // empty, counts as elsewhere.
            const bool firstStrip = y >= stripTop && y < stripTop + layout.labelHeight && x >= layout.margin &&
                                    x < layout.margin + layout.cellWidth;
            (firstStrip ? inLabel : elsewhere)++;
        }
    }
    EXPECT_GT(inLabel, 40);
    EXPECT_EQ(elsewhere, 0);
}

TEST(CaptureSheet, DrawTextScalesAndClips) {
    const uint8_t white[3] = {255, 255, 255};
    auto count = [](const Image& image) {
        int n = 0;
        for (size_t i = 0; i < image.rgb.size(); i += 3) n += image.rgb[i] == 255;
        return n;
    };
    Image one = makeImage(100, 40, 0, 0, 0);
    drawText(one, 2, 2, "Hi 42", white, 1);
    Image two = makeImage(100, 40, 0, 0, 0);
    drawText(two, 2, 2, "Hi 42", white, 2);
    EXPECT_GT(count(one), 0);
    // At scale 2 each lit pixel becomes a 2 by 2 block. The factor of four holds only while
    // neither text is clipped, hence the roomy 100 by 40 images.
    EXPECT_EQ(count(two), 4 * count(one));
    // Text running off every side of a tiny image is cut, not written past it.
    Image tiny = makeImage(3, 3, 0, 0, 0);
    drawText(tiny, -4, -4, "WWWWWWWWWW", white, 3);
    EXPECT_EQ(tiny.rgb.size(), 27u);
}

TEST(CaptureSheet, MomentLabels) {
    // The extra digits of a float turned into a double must not show, and neither must trailing
    // zeros: 5.0 gives "5".
    EXPECT_EQ(momentLabel("intro", 3.12000012), "intro  3.12 s");
    EXPECT_EQ(momentLabel("weights", 5.0), "weights  5 s");
    EXPECT_EQ(momentLabel("trees", 15.75), "trees  15.75 s");
    EXPECT_EQ(momentLabel("clockface", 37.6), "clockface  37.6 s");
    EXPECT_EQ(momentLabel("outro", 0.0), "outro  0 s");
}

TEST(CaptureSheet, MomentsAreTwentyFiftyEightyPercent) {
    EXPECT_FLOAT_EQ(sheetMoments[0], 0.2f);
    EXPECT_FLOAT_EQ(sheetMoments[1], 0.5f);
    EXPECT_FLOAT_EQ(sheetMoments[2], 0.8f);
}

}  // namespace
