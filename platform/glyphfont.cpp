// FreeType rendering of the UI font.
#include "platform/glyphfont.h"

#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "core/strings.h"
#include "platform/platform.h"

// Rasterises the glyphs of one font file with FreeType and uses them to measure text, to blend it
// into pixels and to build OpenGL bitmap lists. Load has to succeed first; without a face, Glyph
// hands out an empty glyph, so texts measure zero and nothing is drawn. The face goes before the
// library, because closing the library frees its faces too.
TGlyphFont::~TGlyphFont() {
  if (FFace) FT_Done_Face(static_cast<FT_Face>(FFace));
  if (FLibrary) FT_Done_FreeType(static_cast<FT_Library>(FLibrary));
}

bool TGlyphFont::Load(const std::string& FontFile, int PixelHeight) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return false;
  FT_Face face = nullptr;
  if (FontFile.empty() || FT_New_Face(lib, FontFile.c_str(), 0, &face) != 0 ||
      FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(1, PixelHeight))) != 0) {
    // The members are set only after all steps succeed, so a failure here frees the local handles
    // and leaves Loaded as it was.
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return false;
  }
  FLibrary = lib;
  FFace = face;
  // FreeType gives these in 64ths of a pixel: 704 becomes 11. The descender is negative below the
  // baseline, hence the minus sign.
  FAscent = int(std::lround(face->size->metrics.ascender / 64.0));
  FDescent = int(std::lround(-face->size->metrics.descender / 64.0));
  FCache.assign(256, TGlyph());
  FCached.assign(256, false);
  return true;
}

TGlyphFont& TGlyphFont::FormFont() {
  static TGlyphFont font;
  static bool tried = false;
  if (!tried) {
    tried = true;
    font.Load(SystemUIFontFile(), 11);
  }
  return font;
}

const TGlyph& TGlyphFont::Glyph(uint32_t CodePoint) {
  static const TGlyph none;
  if (!FFace) return none;
  // Code points from 256 up share this one slot, so a reference to such a glyph holds only until
  // the next one is asked for.
  TGlyph* g = &FOther;
  if (CodePoint < 256) {
    if (FCached[CodePoint]) return FCache[CodePoint];
    g = &FCache[CodePoint];
    // Marked before rendering, so a glyph that fails to load is remembered as empty and not tried
    // again.
    FCached[CodePoint] = true;
  }
  *g = TGlyph();
  auto face = static_cast<FT_Face>(FFace);
  if (FT_Load_Char(face, CodePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return *g;
  FT_GlyphSlot s = face->glyph;
  g->Width = int(s->bitmap.width);
  g->Height = int(s->bitmap.rows);
  g->Left = s->bitmap_left;
  g->Top = s->bitmap_top;
  g->Advance = int(std::lround(s->advance.x / 64.0));
  g->Coverage.resize(size_t(g->Width) * size_t(g->Height));
  for (int y = 0; y < g->Height; ++y)
    for (int x = 0; x < g->Width; ++x) {
      // Rows are pitch bytes apart, which need not equal the width.
      const uint8_t* row = s->bitmap.buffer + ptrdiff_t(y) * s->bitmap.pitch;
      // One-bit glyphs keep the leftmost pixel in the highest bit: x 10 is bit 5 of byte 1.
      uint8_t v = s->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x];
      g->Coverage[size_t(y) * size_t(g->Width) + size_t(x)] = v;
    }
  return *g;
}

int TGlyphFont::TextWidth(const std::string& Utf8) {
  int w = 0;
  for (size_t pos = 0; pos < Utf8.size();) w += Glyph(DecodeUtf8(Utf8, pos)).Advance;
  return w;
}

void TGlyphFont::DrawText(uint8_t* Pixels, int Width, int Height, int Stride, int X, int Y, const std::string& Utf8,
                          const uint8_t ColorBytes[3]) {
  // Y is the top of the text, while glyphs are placed from the baseline: with Y 0, an ascent of 11
  // and a Top of 8, the first row lands on 3.
  int pen = X, base = Y + FAscent;
  for (size_t pos = 0; pos < Utf8.size();) {
    const TGlyph& g = Glyph(DecodeUtf8(Utf8, pos));
    for (int gy = 0; gy < g.Height; ++gy) {
      int py = base - g.Top + gy;
      if (py < 0 || py >= Height) continue;
      uint8_t* row = Pixels + ptrdiff_t(py) * Stride;
      for (int gx = 0; gx < g.Width; ++gx) {
        int px = pen + g.Left + gx;
        if (px < 0 || px >= Width) continue;
        unsigned a = g.Coverage[size_t(gy) * size_t(g.Width) + size_t(gx)];
        if (!a) continue;
        uint8_t* p = row + 4 * px;
        // Adding 127 rounds the division, and a coverage of 255 gives exactly the text colour. The
        // fourth byte is left alone.
        for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] * (255 - a) + ColorBytes[c] * a + 127) / 255);
      }
    }
    pen += g.Advance;
  }
}

uint32_t TGlyphFont::BuildGLLists() {
  GLuint base = glGenLists(256);
  if (!base) return 0;
  // The rows below are packed to whole bytes; OpenGL's default alignment of 4 would misread them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::vector<uint8_t> bits;
  for (uint32_t c = 0; c < 256; ++c) {
    const TGlyph& g = Glyph(c);
    int bytesPerRow = (g.Width + 7) / 8;
    bits.assign(size_t(bytesPerRow) * size_t(std::max(g.Height, 1)), 0);
    // glBitmap rows run bottom-up; FreeType's top-down.
    for (int y = 0; y < g.Height; ++y)
      for (int x = 0; x < g.Width; ++x)
        if (g.Coverage[size_t(y) * size_t(g.Width) + size_t(x)] >= 128)
          bits[size_t(g.Height - 1 - y) * size_t(bytesPerRow) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    glNewList(base + c, GL_COMPILE);
    // A height of 10 with a Top of 8 puts two rows below the baseline. The advance moves the
    // raster position even for a glyph without pixels, such as a space.
    glBitmap(g.Width, g.Height, float(-g.Left), float(g.Height - g.Top), float(g.Advance), 0, bits.data());
    glEndList();
  }
  return base;
}
