// The contact sheet: every scene of the show at three moments of its length,
// one row per scene, each thumbnail labelled with the scene and the time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

// Fractions of each scene's duration shown on the sheet, left to right.
extern const float sheetMoments[3];

struct SheetLayout {
    int columns = 3;
    int cellWidth = 320;
    int cellHeight = 180;
    int labelHeight = 14;
    int margin = 8;
};

// Cells 320 pixels wide, as tall as the render's aspect makes them.
SheetLayout sheetLayout(int renderWidth, int renderHeight);

struct SheetCell {
    Image image;  // any size: resized into the cell
    std::string label;
};

Image makeSheet(const std::vector<SheetCell>& cells, const SheetLayout& layout);

// "raymarchedCogs  11.25 s": the time to two decimals, trailing zeros dropped.
std::string momentLabel(const std::string& scene, double seconds);

// Draws `text` with its top-left corner at (x, y), clipped to the image, in
// stb's tiny segment font, `scale` pixels per font unit.
void drawText(Image& image, int x, int y, const std::string& text, const uint8_t color[3], int scale);
