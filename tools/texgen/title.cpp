// The title picture: "Orvalith" shaped with HarfBuzz (so the font's own
// kerning pairs apply) and rasterised with FreeType, unhinted, at fractional
// pen positions.
//
// Channels: R = G = antialiased letter coverage; B = a wide, soft blurred
// copy of the coverage (the glow). Shown as-is the letters are a pale warm
// cream on black, with a faint blue haze that shaders normally use through
// the B channel alone for a halo.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "textures.h"

namespace {

const char* const kWord = "Orvalith";

struct GlyphPlacement {
  unsigned glyph;
  double x, y;  // pen position in pixels, y up from the baseline
};

struct FreeTypeFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FreeTypeFace() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// Shapes the word at an em size of emPixels; positions in pixels.
std::vector<GlyphPlacement> shapeWord(FT_Face face, double emPixels) {
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64.0)), 72, 72);
  hb_font_t* font = hb_ft_font_create_referenced(face);
  hb_ft_font_set_load_flags(font, FT_LOAD_NO_HINTING);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, kWord, -1, 0, -1);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  std::vector<GlyphPlacement> out;
  double penX = 0.0, penY = 0.0;
  for (unsigned i = 0; i < count; ++i) {
    out.push_back({info[i].codepoint, penX + pos[i].x_offset / 64.0, penY + pos[i].y_offset / 64.0});
    penX += pos[i].x_advance / 64.0;
    penY += pos[i].y_advance / 64.0;
  }
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  return out;
}

// Loads a glyph's outline moved to its (fractional) pen position.
bool loadPlacedOutline(FT_Face face, const GlyphPlacement& g) {
  if (FT_Load_Glyph(face, g.glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline_Translate(&face->glyph->outline, static_cast<FT_Pos>(std::lround(g.x * 64.0)),
                       static_cast<FT_Pos>(std::lround(g.y * 64.0)));
  return true;
}

struct Box {
  double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;  // y up
};

Box inkBox(FT_Face face, const std::vector<GlyphPlacement>& glyphs) {
  Box box;
  for (const GlyphPlacement& g : glyphs) {
    if (!loadPlacedOutline(face, g)) continue;
    if (face->glyph->outline.n_points == 0) continue;
    FT_BBox b;
    FT_Outline_Get_CBox(&face->glyph->outline, &b);
    box.x0 = std::min(box.x0, b.xMin / 64.0);
    box.y0 = std::min(box.y0, b.yMin / 64.0);
    box.x1 = std::max(box.x1, b.xMax / 64.0);
    box.y1 = std::max(box.y1, b.yMax / 64.0);
  }
  return box;
}

}  // namespace

Rgba8Image makeTitle(const std::string& fontPath, int width, int height, std::string* error) {
  if (width < 32 || height < 16) {
    if (error) *error = "a title of " + std::to_string(width) + "x" + std::to_string(height) + " is too small to draw";
    return {};
  }
  FreeTypeFace ft;
  if (FT_Init_FreeType(&ft.library)) {
    if (error) *error = "cannot start FreeType";
    return {};
  }
  if (FT_New_Face(ft.library, fontPath.c_str(), 0, &ft.face)) {
    if (error) *error = "cannot open the title font " + fontPath;
    return {};
  }
  FT_Face face = ft.face;
  for (const char* c = kWord; *c; ++c)
    if (FT_Get_Char_Index(face, static_cast<FT_ULong>(*c)) == 0) {
      if (error) *error = "the title font " + fontPath + " has no glyph for '" + std::string(1, *c) + "'";
      return {};
    }

  // Measure at a reference size, then scale the word as large as it goes
  // while the glow (its width a fixed share of the letter height) still
  // fades out completely before the border: the blur kernel ends at three
  // widths, the glow's downsampling adds a few pixels.
  const double reference = 200.0;
  Box ref = inkBox(face, shapeWord(face, reference));
  if (ref.x1 <= ref.x0 || ref.y1 <= ref.y0) {
    if (error) *error = "the title font " + fontPath + " draws nothing for the title";
    return {};
  }
  const int q = height >= 128 ? 4 : 1;  // the glow's downsampling
  const double glowShare = 0.07;        // blur width per pixel of letter height
  const double marginShare = 3.5 * glowShare, pad = 2.0 * q + 2.0;
  double refW = ref.x1 - ref.x0, refH = ref.y1 - ref.y0;
  double k = std::min((width - 2.0 * pad) / (refW + 2.0 * marginShare * refH),
                      (height - 2.0 * pad) / (refH * (1.0 + 2.0 * marginShare)));
  double em = reference * k;
  std::vector<GlyphPlacement> glyphs = shapeWord(face, em);
  Box ink = inkBox(face, glyphs);
  const float sigma = static_cast<float>(glowShare * (ink.y1 - ink.y0));
  // Centre the ink box; shift the pen positions, then render.
  double dx = (width - (ink.x1 - ink.x0)) * 0.5 - ink.x0;
  double baseline = (height - (ink.y1 - ink.y0)) * 0.5 + ink.y1;  // rows from the top
  Field coverage = makeField(width, height);
  for (GlyphPlacement g : glyphs) {
    g.x += dx;
    // Keep the integer part in the bitmap offset, the fraction in the outline.
    double penX = std::floor(g.x), penY = std::floor(g.y);
    GlyphPlacement fractional{g.glyph, g.x - penX, g.y - penY};
    if (!loadPlacedOutline(face, fractional)) continue;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pitch < 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) continue;  // rendered glyphs are top-down grey
    int left = static_cast<int>(penX) + face->glyph->bitmap_left;
    int top = static_cast<int>(std::lround(baseline - penY)) - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row)
      for (unsigned col = 0; col < bm.width; ++col) {
        int x = left + static_cast<int>(col), y = top + static_cast<int>(row);
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        float a = bm.buffer[static_cast<size_t>(row) * static_cast<size_t>(bm.pitch) + col] / 255.0f;
        float& c = at(coverage, x, y);
        c = 1.0f - (1.0f - c) * (1.0f - a);  // overlapping glyph edges
      }
  }

  // The glow: a blurred copy at a quarter of the resolution (it is soft
  // anyway), read back bilinearly. A soft shoulder maps the blur so that the
  // glow inside the strokes sits near 0.85, keeping the letters a warm cream
  // rather than yellow when the picture is shown as it is, while the halo's
  // tail stays proportional to the blur.
  Field small = makeField(width / q, height / q);
  for (int y = 0; y < small.height; ++y)
    for (int x = 0; x < small.width; ++x) {
      float sum = 0.0f;
      for (int j = 0; j < q; ++j)
        for (int i = 0; i < q; ++i) sum += at(coverage, x * q + i, y * q + j);
      at(small, x, y) = sum / (q * q);
    }
  Field glow = gaussianBlur(small, sigma / q, false);
  double insideSum = 0.0;
  int inside = 0;
  for (size_t i = 0; i < small.values.size(); ++i)
    if (small.values[i] > 0.5f) {
      insideSum += glow.values[i];
      ++inside;
    }
  const float insideGlow = inside > 0 && insideSum > 0.0 ? static_cast<float>(insideSum / inside) : 1.0f;

  Rgba8Image image = makeImage(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float gx = (x + 0.5f) / q - 0.5f, gy = (y + 0.5f) / q - 0.5f;
      int x0 = static_cast<int>(std::floor(gx)), y0 = static_cast<int>(std::floor(gy));
      float fx = gx - x0, fy = gy - y0;
      float g = (clampedAt(glow, x0, y0) * (1 - fx) + clampedAt(glow, x0 + 1, y0) * fx) * (1 - fy) +
                (clampedAt(glow, x0, y0 + 1) * (1 - fx) + clampedAt(glow, x0 + 1, y0 + 1) * fx) * fy;
      g = 1.0f - std::exp(-2.0f * g / insideGlow);
      float c = at(coverage, x, y);
      setPixel(image, x, y, {c, c, g});
    }
  return image;
}
