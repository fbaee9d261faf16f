// The form font rasterised with FreeType: glyph coverage for text drawn into pictures, and
// 256 OpenGL display lists of glBitmap glyphs for text drawn over OpenGL frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TGlyph {
  int Width = 0, Height = 0;  // coverage size
  int Left = 0, Top = 0;      // from the pen position on the baseline to the top-left corner
  int Advance = 0;
  std::vector<uint8_t> Coverage;  // Width × Height, rows top-down, 0..255
};

class TGlyphFont {
 public:
  TGlyphFont() = default;
  ~TGlyphFont();
  TGlyphFont(const TGlyphFont&) = delete;
  TGlyphFont& operator=(const TGlyphFont&) = delete;

  // Loads a font file at a character height in pixels. False when the file cannot be used;
  // the font then measures every text as empty and draws nothing.
  bool Load(const std::string& FontFile, int PixelHeight);
  bool Loaded() const { return FFace != nullptr; }
  // The desktop's UI font at the form height (11 pixels).
  static TGlyphFont& FormFont();

  const TGlyph& Glyph(uint32_t CodePoint);
  int Ascent() const { return FAscent; }
  int Descent() const { return FDescent; }
  int TextHeight() const { return FAscent + FDescent; }
  int TextWidth(const std::string& Utf8);
  // Blends text into 32-bit pixels (rows top-down, Stride bytes apart) with its top-left corner
  // at X, Y; ColorBytes are the pixel's bytes of the text colour in the picture's byte order.
  void DrawText(uint8_t* Pixels, int Width, int Height, int Stride, int X, int Y, const std::string& Utf8,
                const uint8_t ColorBytes[3]);

  // Builds 256 display lists (codes 0..255 of 8-bit text) into the current OpenGL context;
  // returns the first list, 0 when lists cannot be made.
  uint32_t BuildGLLists();

 private:
  void* FLibrary = nullptr;
  void* FFace = nullptr;
  int FAscent = 0, FDescent = 0;
  std::vector<TGlyph> FCache;
  std::vector<bool> FCached;
  TGlyph FOther;
};
