// Contact sheet layout: tiles of equal size in rows of four, wide pictures
// across a whole row. Besides each picture as it is, the sheet shows single
// channels where the channels mean different things, 2 x 2 repeats of the
// tiling textures so that seams would show, and the scratched material lit
// from its three maps, so that one can see whether they agree.
#include "sheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "image.h"

namespace {

// The channel views show one channel as grey. Lit selects the loader, litMaterial instead of
// readPng, and its result is then drawn like AsIs.
enum class View { AsIs, Red, Green, Blue, Repeat2x2, Lit };

// path is relative to the media directory. For a Lit entry it is a prefix to which litMaterial
// adds the three map suffixes.
struct Entry {
  const char* path;
  const char* label;
  View view;
  bool wide;
};

// The order here is the order on the sheet. A wide entry placed after a partly filled row leaves
// the rest of that row empty.
const Entry kEntries[] = {
    {"title.png", "title.png", View::AsIs, true},
    {"title.png", "title.png: B (glow)", View::Blue, true},
    {"metal.png", "metal.png", View::AsIs, false},
    {"metal.png", "metal.png 2x2", View::Repeat2x2, false},
    {"noise.png", "noise.png", View::AsIs, false},
    {"noise.png", "noise.png 2x2", View::Repeat2x2, false},
    {"noise.png", "noise.png: R", View::Red, false},
    {"noise.png", "noise.png: G", View::Green, false},
    {"noise.png", "noise.png: B", View::Blue, false},
    {"cuckoo.png", "cuckoo.png", View::AsIs, false},
    {"Metal/Metal_scratched_003_COLOR.png", "scratched COLOR", View::AsIs, false},
    {"Metal/Metal_scratched_003_NRM.png", "scratched NRM", View::AsIs, false},
    {"Metal/Metal_scratched_003_SPEC.png", "scratched specular", View::AsIs, false},
    {"Metal/Metal_scratched_003_COLOR.png", "scratched COLOR 2x2", View::Repeat2x2, false},
    {"Metal/Metal_scratched_003", "scratched, lit", View::Lit, false},
    {"unoTex.png", "unoTex.png", View::AsIs, false},
    {"dosTex.png", "dosTex.png", View::AsIs, false},
    {"cube.png", "cube.png", View::AsIs, false},
    {"testnormal.png", "testnormal.png", View::AsIs, false},
};

const int kColumns = 4, kCell = 300, kLabel = 30, kPad = 12;

// Area-averaged sample of the source rectangle [x0,x1) x [y0,y1).
Color areaSample(const Rgba8Image& img, float x0, float y0, float x1, float y1) {
  int ix0 = std::clamp(static_cast<int>(std::floor(x0)), 0, img.width - 1);
  int iy0 = std::clamp(static_cast<int>(std::floor(y0)), 0, img.height - 1);
  // The end is kept at least one pixel past the start, so the pixel count divided by below is
  // never zero. A range of 2.4 to 2.9 reads just column 2. The image must not be empty.
  int ix1 = std::clamp(static_cast<int>(std::ceil(x1)), ix0 + 1, img.width);
  int iy1 = std::clamp(static_cast<int>(std::ceil(y1)), iy0 + 1, img.height);
  Color sum;
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) {
      Color c = getPixel(img, x, y);
      sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
    }
  return scale(sum, 1.0f / ((ix1 - ix0) * (iy1 - iy0)));
}

// Fits the picture into the box without distortion, centres it, and maps each sheet pixel back to
// a source rectangle 1/k wide. A 600 x 600 picture in a 300 x 300 box has k = 0.5, so each sheet
// pixel averages 2 x 2 source pixels.
void drawPicture(Rgba8Image& sheet, int left, int top, int boxW, int boxH, const Rgba8Image& img, View view) {
  int repeat = view == View::Repeat2x2 ? 2 : 1;
  float srcW = static_cast<float>(img.width * repeat), srcH = static_cast<float>(img.height * repeat);
  float k = std::min(boxW / srcW, boxH / srcH);
  int w = static_cast<int>(srcW * k), h = static_cast<int>(srcH * k);
  int ox = left + (boxW - w) / 2, oy = top + (boxH - h) / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Folds the position back into a single image. For a 600 pixel wide picture repeated at k =
      // 0.25, sheet column 150 maps to 600 and so to source column 0, where the second copy
      // begins.
      float sx0 = std::fmod(x / k, static_cast<float>(img.width));
      float sy0 = std::fmod(y / k, static_cast<float>(img.height));
      Color c = areaSample(img, sx0, sy0, sx0 + 1.0f / k, sy0 + 1.0f / k);
      if (view == View::Red) c = {c.r, c.r, c.r};
      if (view == View::Green) c = {c.g, c.g, c.g};
      if (view == View::Blue) c = {c.b, c.b, c.b};
      setPixel(sheet, ox + x, oy + y, c);
    }
}

// The colour, normal and specular maps of one material combined under a
// light from the upper left (a Blinn-Phong highlight), at full size.
bool litMaterial(const std::string& prefix, Rgba8Image* out, std::string* why) {
  Rgba8Image color, normal, specularMap;
  if (!readPng(prefix + "_COLOR.png", &color, why) || !readPng(prefix + "_NRM.png", &normal, why) ||
      !readPng(prefix + "_SPEC.png", &specularMap, why))
    return false;
  // The loops below index all three maps with the colour map's size, so a smaller map would be
  // read out of bounds.
  if (color.width != normal.width || color.width != specularMap.width || color.height != normal.height ||
      color.height != specularMap.height) {
    *why = prefix + ": the three maps differ in size";
    return false;
  }
  // The squares add up to about 0.998, so the vector is close enough to unit length to be used
  // without normalising.
  const float lx = -0.45f, ly = 0.45f, lz = 0.77f;  // +y is up the image
  // The half vector between the light and a viewer looking straight down +z. Dividing by hl makes
  // it unit length.
  const float hx = lx, hy = ly, hz = lz + 1.0f, hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  *out = makeImage(color.width, color.height);
  for (int y = 0; y < color.height; ++y)
    for (int x = 0; x < color.width; ++x) {
      Color n = getPixel(normal, x, y);
      // Undoes the normal map's n * 0.5 + 0.5 encoding, so a channel of 0.5 becomes 0.
      float nx = n.r * 2 - 1, ny = n.g * 2 - 1, nz = n.b * 2 - 1;
      float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
      float highlight = std::pow(std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl), 60.0f);
      Color c = getPixel(color, x, y);
      // Red is enough, because makeScratchedMetal writes the same shininess to all three channels.
      // Adding k equally to each channel below makes the highlight white.
      float k = getPixel(specularMap, x, y).r * highlight;
      setPixel(*out, x, y, {c.r * (0.15f + 0.85f * diffuse) + k, c.g * (0.15f + 0.85f * diffuse) + k,
                            c.b * (0.15f + 0.85f * diffuse) + k});
    }
  return true;
}

// Without a face nothing is drawn, so a font that fails to load costs the labels but not the
// sheet.
void drawText(Rgba8Image& sheet, FT_Face face, int left, int baseline, const std::string& text, Color color) {
  if (!face) return;
  int pen = left;
  for (char ch : text) {
    // The cast keeps a negative char from turning into a huge character code. A glyph that fails
    // to load is skipped without moving the pen.
    if (FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_RENDER)) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row)
      for (unsigned col = 0; col < bm.width; ++col) {
        int x = pen + face->glyph->bitmap_left + static_cast<int>(col);
        // bitmap_top is measured upwards from the baseline while rows run downwards, hence the
        // subtraction.
        int y = baseline - face->glyph->bitmap_top + static_cast<int>(row);
        if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height) continue;
        // Rows are stepped by pitch, not width, because they may be padded. The byte is the
        // glyph's coverage and serves as the blend weight.
        float a = bm.buffer[row * bm.pitch + col] / 255.0f;
        setPixel(sheet, x, y, mix(getPixel(sheet, x, y), color, a));
      }
    // The advance is in 1/64 pixel units: 640 moves the pen by 10 pixels.
    pen += static_cast<int>(face->glyph->advance.x >> 6);
  }
}

}  // namespace

bool writeContactSheet(const std::string& mediaDir, const std::string& fontPath, const std::string& outPath,
                       std::string* error) {
  // Place the tiles: a wide entry takes a row of its own.
  struct Placed {
    // Points into the constant kEntries table, so it stays valid. The position and size are in
    // grid cells, not pixels.
    const Entry* entry;
    int x, y, w, h;
  };
  std::vector<Placed> placed;
  int column = 0, row = 0;
  for (const Entry& e : kEntries) {
    if (e.wide) {
      // Closes a partly filled row first, so that the wide tile does not overlap it.
      if (column != 0) ++row;
      placed.push_back({&e, 0, row, kColumns, 1});
      ++row;
      column = 0;
      continue;
    }
    placed.push_back({&e, column, row, 1, 1});
    if (++column == kColumns) {
      column = 0;
      ++row;
    }
  }
  // A partly filled last row still counts. The present table has 2 wide and 17 narrow entries,
  // which gives 2 + 4 full rows and one more, 7 in all.
  int rows = column == 0 ? row : row + 1;
  const int stepX = kCell + kPad, stepY = kCell + kLabel + kPad;
  Rgba8Image sheet = makeImage(kPad + kColumns * stepX, kPad + rows * stepY);
  for (int y = 0; y < sheet.height; ++y)
    for (int x = 0; x < sheet.width; ++x) setPixel(sheet, x, y, hexColor(0x2a2a2e));

  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, fontPath.c_str(), 0, &face) == 0)
    FT_Set_Pixel_Sizes(face, 0, 20);
  else
    face = nullptr;

  std::string missing;
  for (const Placed& p : placed) {
    int left = kPad + p.x * stepX, top = kPad + p.y * stepY;
    // A wide box also covers the gaps between columns: 4 * 312 - 12 = 1236 pixels, against 300 for
    // a single tile.
    int boxW = p.w * stepX - kPad, boxH = kCell;
    Rgba8Image img;
    std::string why;
    std::string label = p.entry->label;
    std::string path = (std::filesystem::path(mediaDir) / p.entry->path).string();
    bool loaded = p.entry->view == View::Lit ? litMaterial(path, &img, &why) : readPng(path, &img, &why);
    if (loaded) {
      drawPicture(sheet, left, top, boxW, boxH, img, p.entry->view);
      label += "  " + std::to_string(img.width) + "x" + std::to_string(img.height);
    } else {
      for (int y = top; y < top + boxH; ++y)
        for (int x = left; x < left + boxW; ++x) setPixel(sheet, x, y, hexColor(0x7a1010));
      label += " (missing)";
      // Several tiles can share a file, so a path already in the list is not added again:
      // title.png has two tiles but is named once.
      if (missing.find(p.entry->path) == std::string::npos) missing += std::string(missing.empty() ? "" : ", ") + p.entry->path;
    }
    drawText(sheet, face, left + 4, top + boxH + 22, label, hexColor(0xe6e0d0));
  }
  // The face goes first, because FT_Done_FreeType also destroys the faces that belong to the
  // library.
  if (face) FT_Done_Face(face);
  if (library) FT_Done_FreeType(library);

  std::error_code ec;
  std::filesystem::path out(outPath);
  // The error_code overload does not throw. Its result is not examined, so writePng below decides
  // whether the output succeeded.
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
  std::string why;
  // Writing comes before the check for missing files, so the sheet with its red tiles is on disk
  // even when the call returns false.
  if (!writePng(outPath, sheet, &why)) {
    if (error) *error = why;
    return false;
  }
  if (!missing.empty()) {
    if (error) *error = "cannot read " + missing + " from " + mediaDir;
    return false;
  }
  return true;
}
