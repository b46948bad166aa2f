// Contact sheet layout and labelling, all on the CPU. Colours follow the
// show's palette: midnight blue ground, cream lettering.
#include "sheet.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <stb_easy_font.h>

// Builds the contact sheet in CPU memory. sheetLayout fixes the cell size from the render's
// aspect, and makeSheet uses that layout to size the canvas, then fills it cell by cell. Each
// thumbnail is resized and pasted, and drawText writes its label in the strip below. drawText
// turns the font's quads into filled rectangles, so no GL is involved.
const float sheetMoments[3] = {0.2f, 0.5f, 0.8f};

namespace {

const uint8_t ground[3] = {0x0b, 0x14, 0x30};
const uint8_t lettering[3] = {0xf2, 0xe8, 0xcf};

}  // namespace

SheetLayout sheetLayout(int renderWidth, int renderHeight) {
    SheetLayout layout;
    // Worked in double to keep the fraction until rounding: a 1920x1080 render gives 320 * 1080 /
    // 1920 = 180. renderWidth must not be zero.
    layout.cellHeight = static_cast<int>(std::lround(static_cast<double>(layout.cellWidth) * renderHeight /
                                                     renderWidth));
    // A very wide render would round to no height at all: 1000x1 gives 0.32, hence 0.
    if (layout.cellHeight < 1) layout.cellHeight = 1;
    return layout;
}

std::string momentLabel(const std::string& scene, double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    std::string t = text;
    while (t.back() == '0') t.pop_back();
    // The loop above stops at the point, so 10.00 becomes "10." and then "10", keeping the zero of
    // the ten; 11.50 becomes "11.5".
    if (t.back() == '.') t.pop_back();
    return scene + "  " + t + " s";
}

void drawText(Image& image, int x, int y, const std::string& text, const uint8_t color[3], int scale) {
    // About 270 bytes of quads per character.
    std::vector<char> quads(text.size() * 300 + 64);
    std::vector<char> chars(text.begin(), text.end());
    // stb reads up to a terminating zero and takes a non-const pointer, hence the copy.
    chars.push_back('\0');
    const int count = stb_easy_font_print(0, 0, chars.data(), nullptr, quads.data(), static_cast<int>(quads.size()));
    for (int q = 0; q < count; ++q) {
        // Four vertices of 16 bytes: x, y, z as floats, then the colour.
        float corners[4][2];
        for (int v = 0; v < 4; ++v)
            std::memcpy(corners[v], quads.data() + (static_cast<size_t>(q) * 4 + v) * 16, sizeof corners[v]);
        // The box around all four corners is taken, so their order does not matter.
        float x0 = corners[0][0], x1 = x0, y0 = corners[0][1], y1 = y0;
        for (auto& c : corners) {
            x0 = std::fmin(x0, c[0]);
            x1 = std::fmax(x1, c[0]);
            y0 = std::fmin(y0, c[1]);
            y1 = std::fmax(y1, c[1]);
        }
        const int px = x + static_cast<int>(std::lround(x0 * scale));
        const int py = y + static_cast<int>(std::lround(y0 * scale));
        const int w = static_cast<int>(std::lround((x1 - x0) * scale));
        const int h = static_cast<int>(std::lround((y1 - y0) * scale));
        fillRect(image, px, py, w, h, color[0], color[1], color[2]);
    }
}

Image makeSheet(const std::vector<SheetCell>& cells, const SheetLayout& l) {
    // Rounds up so that a part-filled last row gets its space: 7 cells in 3 columns make (7 + 2) /
    // 3 = 3 rows.
    const int rows = (static_cast<int>(cells.size()) + l.columns - 1) / l.columns;
    // One margin before the first column and one after each: 8 + 3 * (320 + 8) = 992 pixels with
    // the defaults.
    const int width = l.margin + l.columns * (l.cellWidth + l.margin);
    const int height = l.margin + rows * (l.cellHeight + l.labelHeight + l.margin);
    Image sheet = makeImage(width, height, ground[0], ground[1], ground[2]);
    for (size_t i = 0; i < cells.size(); ++i) {
        const int column = static_cast<int>(i) % l.columns;
        const int row = static_cast<int>(i) / l.columns;
        const int x = l.margin + column * (l.cellWidth + l.margin);
        const int y = l.margin + row * (l.cellHeight + l.labelHeight + l.margin);
        pasteImage(sheet, resizeImage(cells[i].image, l.cellWidth, l.cellHeight), x, y);
        // The font's capitals are 7 units tall; centre them in the strip.
        drawText(sheet, x + 2, y + l.cellHeight + (l.labelHeight - 7) / 2, cells[i].label, lettering, 1);
    }
    return sheet;
}
