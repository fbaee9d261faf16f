// Style fills and raster text: each style paints what its name says inside the rectangle and
// nothing outside it; text cells have the font's size, glyphs are the characters' own, and the
// background colour and clip window are respected.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "bitmap/dbitmap.h"
#include "bitmap_helpers.h"
#include "testsupport.h"

namespace {
// The bounds are inclusive, and a negative R or Bo stands for the last column or row, so Count(b,
// C) covers the whole bitmap. An empty bitmap gives 0 because neither loop starts.
int Count(const TDBitmap& B, uint32_t C, int L = 0, int T = 0, int R = -1, int Bo = -1) {
  if (R < 0) R = B.Width() - 1;
  if (Bo < 0) Bo = B.Height() - 1;
  int n = 0;
  for (int y = T; y <= Bo; y++)
    for (int x = L; x <= R; x++) n += Rgb(B, x, y) == C;
  return n;
}
}  // namespace

TEST(DrawStyle, Table) {
  struct Case {
    const char* Name;
    TGraphicStyle Style;
    uint8_t BorderSize;
    std::function<void(const TDBitmap&)> Check;  // the 16 × 16 fill at (8, 8)..(23, 23)
  };
  const Case cases[] = {
      {"none draws only the border", gsNone, 2,
       [](const TDBitmap& b) {
         // Colors[2] paints the top left of the border and Colors[3] the bottom right; the middle
         // keeps the black it had before the call.
         EXPECT_EQ(Rgb(b, 8, 8), 0xFFFFFFu);
         EXPECT_EQ(Rgb(b, 23, 23), 0x808080u);
         EXPECT_EQ(Rgb(b, 15, 15), 0u);
       }},
      {"solid", gsSolid, 0, [](const TDBitmap& b) { EXPECT_EQ(Count(b, clRed, 8, 8, 23, 23), 256); }},
      {"horizontal hatch every 8 rows", gsHorizontal, 0,
       [](const TDBitmap& b) {
         // Rows 8 and 16 are the lines within 8..23, 16 pixels each, and Colors[1] fills the gaps.
         // The cross hatch below adds two columns but shares four crossings, hence 32 + 32 - 4 =
         // 60.
         EXPECT_EQ(Count(b, clRed, 8, 8, 23, 23), 2 * 16);
         EXPECT_EQ(Rgb(b, 12, 16), uint32_t(clRed));
         EXPECT_EQ(Rgb(b, 12, 17), uint32_t(clYellow));
       }},
      {"vertical hatch", gsVertical, 0, [](const TDBitmap& b) { EXPECT_EQ(Rgb(b, 16, 9), uint32_t(clRed)); }},
      {"cross hatch", gsCross, 0, [](const TDBitmap& b) { EXPECT_EQ(Count(b, clRed, 8, 8, 23, 23), 2 * 16 * 2 - 4); }},
      {"diagonal hatch", gsFDiagonal, 0,
       [](const TDBitmap& b) {
         // Two red pixels for each of the 16 rows, as the diagonals repeat every 8 columns.
         EXPECT_EQ(Count(b, clRed, 8, 8, 23, 23), 2 * 16);
         EXPECT_EQ(Rgb(b, 9, 9), uint32_t(clRed));
       }},
      {"gradient from the first colour to the second", gsGradient, 0,
       [](const TDBitmap& b) {
         // The gradient runs from left to right and reaches both colours exactly, in the first and
         // in the last column.
         EXPECT_EQ(Rgb(b, 8, 12), uint32_t(clRed));
         EXPECT_EQ(Rgb(b, 23, 12), uint32_t(clYellow));
       }},
      {"generated pattern", gsGenerated, 0, [](const TDBitmap& b) { EXPECT_EQ(Count(b, clRed, 8, 8, 23, 23), 256); }},
      {"repeated texture", gsTexture, 0,
       [](const TDBitmap& b) {
         EXPECT_EQ(Count(b, clBlue, 8, 8, 23, 23), 64);  // one pixel in four of the checkered tile
       }},
  };
  TDBitmap tile;
  tile.SetSize(2, 2, clLime);
  // Bar takes inclusive corners, so equal corners paint one pixel. That leaves one blue pixel in a
  // tile of four, and 256 / 4 = 64 in the texture case.
  tile.Bar(0, 0, 0, 0, clBlue, ef16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TDBitmap b;
    b.SetSize(32, 32, clBlack);
    TDrawStyle s;
    s.Style = c.Style;
    s.BorderSize = c.BorderSize;
    // With gfNone the generated style is a plain fill in Colors[0], which is why its case expects
    // all 256 pixels red.
    s.GenFunc = gfNone;
    s.Colors[0] = clRed;
    s.Colors[1] = clYellow;
    s.Colors[2] = clWhite;
    s.Colors[3] = clGray;
    s.TextureApply = taRepeat;
    s.Texture = std::make_shared<TDBitmap>();
    s.Texture->FromBitmap(tile);
    b.DrawStyle(8, 8, 23, 23, s);
    // All black pixels minus the black ones inside gives the black ones outside, 1024 - 256 = 768.
    // The subtraction keeps the check valid for styles that leave black inside, such as gsNone.
    EXPECT_EQ(Count(b, 0) - Count(b, 0, 8, 8, 23, 23), 32 * 32 - 256) << "outside the rectangle";
    c.Check(b);
  }
}

TEST(DrawStyle, TexturesBySizeAndFile) {
  TTempDir dir;
  TDBitmap tex;
  tex.SetSize(4, 4, clBlue);
  std::string name = dir.File("tex.bmp");
  int32_t q = -90;
  ASSERT_TRUE(tex.SaveToFileEx(name, q));
  struct Case {
    TTextureApplyStyle Apply;
    // The texture is 4 × 4 and solid blue, so the count gives the area covered: 4 × 4 = 16 at
    // normal size, 2 × 2 at half and 8 × 8 at double. Fitted inside, it grows to 10 × 10 = 100;
    // fitted outside, it grows to 20 × 20 and is cut to the rectangle's 200.
    int Blue;  // blue pixels in the 20 × 10 rectangle
  } cases[] = {{taStretch, 200}, {taNormalSize, 16}, {taHalfSize, 4}, {taDoubleSize, 64},
               {taTouchFromInside, 100}, {taTouchFromOutsize, 200}, {taRepeat, 200}};
  for (auto& c : cases) {
    TDBitmap b;
    b.SetSize(30, 20, clBlack);
    TDrawStyle s;
    s.Style = gsTexture;
    s.TextureFileName = name;
    s.TextureApply = c.Apply;
    b.DrawStyle(5, 5, 24, 14, s);
    ASSERT_TRUE(s.Texture) << "loaded into the record";
    EXPECT_EQ(Count(b, clBlue), c.Blue) << int(c.Apply);
    // The same number as for the whole bitmap, so no blue lies outside the rectangle.
    EXPECT_EQ(Count(b, clBlue, 5, 5, 24, 14), c.Blue) << int(c.Apply);
  }
  // A missing file draws nothing.
  TDBitmap b;
  b.SetSize(10, 10, clBlack);
  TDrawStyle s;
  s.Style = gsTexture;
  s.TextureFileName = dir.File("missing.png");
  b.DrawStyle(0, 0, 9, 9, s);
  EXPECT_EQ(Count(b, 0), 100);

  // Texturize lifts pixels under light texture pixels and lowers them under dark ones.
  TDBitmap grey, pattern;
  grey.SetSize(4, 4, 0x808080);
  pattern.SetSize(2, 1, clWhite);
  pattern.Bar(1, 0, 1, 0, clBlack, ef16);
  // At 50 a white texture pixel moves each channel half of the way to 255 and a black one half of
  // the way to 0: 128 becomes 191 (0xBF) or 64 (0x40).
  grey.Texturize(&pattern, 50);
  EXPECT_EQ(Rgb(grey, 0, 0), 0xBFBFBFu);  // 128 + 127 / 2
  EXPECT_EQ(Rgb(grey, 1, 0), 0x404040u);  // 128 - 128 / 2
  // The 2 × 1 pattern repeats in both directions, so (2, 3) meets its white pixel again.
  EXPECT_EQ(Rgb(grey, 2, 3), 0xBFBFBFu);
}

TEST(RasterText, Table) {
  struct Case {
    TFontStyle Font;
    int CellW, CellH;
  } fonts[] = {{fs6x8, 6, 8}, {fs8x8, 8, 8}, {fs8x16, 8, 16}};
  for (auto& f : fonts) {
    SCOPED_TRACE(int(f.Font));
    TDBitmap b;
    b.SetSize(60, 40, clBlack);
    // The result is the width in pixels of the longest line, here the six characters of "longer",
    // not of the last or the first line as such.
    EXPECT_EQ(b.FTextOut(2, 3, "AB\nlonger", f.Font, clWhite, clBlue, ef16), 6 * f.CellW);
    // The background fills exactly the cells: "AB" and "longer" below it.
    int cells = Count(b, clBlue) + Count(b, clWhite);
    // Two cells for "AB" and six for "longer": the short line is not padded to the width of the
    // long one.
    EXPECT_EQ(cells, (2 + 6) * f.CellW * f.CellH);
    EXPECT_EQ(Rgb(b, 2 + 2 * f.CellW, 3), 0u) << "nothing past the first line";
    EXPECT_EQ(Rgb(b, 1, 3), 0u);
    // A space is all background, distinct characters differ, the same character looks the same.
    TDBitmap t;
    t.SetSize(8 * f.CellW, f.CellH, clBlack);
    // The last character takes two bytes in UTF-8 but one cell, so the text fills the eight cells
    // exactly. With clNone the background stays black, which lets glyph treat any other colour as
    // ink.
    t.FTextOut(0, 0, " IIO0|.\xC3\xA9", f.Font, clWhite, clNone, ef16);
    // Turns cell i into a string, row by row, so that whole glyphs can be compared and searched.
    auto glyph = [&](int i) {
      std::string s;
      for (int y = 0; y < f.CellH; y++)
        for (int x = 0; x < f.CellW; x++) s += Rgb(t, i * f.CellW + x, y) ? '#' : '.';
      return s;
    };
    EXPECT_EQ(glyph(0).find('#'), std::string::npos);
    EXPECT_EQ(glyph(1), glyph(2));
    EXPECT_NE(glyph(3), glyph(4)) << "O and 0";
    EXPECT_NE(glyph(1), glyph(5)) << "I and |";
    EXPECT_NE(glyph(7).find('#'), std::string::npos) << "a character the font lacks shows a box";
    const std::string dot = glyph(6), zero = glyph(4);
    // A full stop must light fewer pixels than a zero, which would fail if each character were
    // drawn as the same box.
    EXPECT_LT(std::count(dot.begin(), dot.end(), '#'), std::count(zero.begin(), zero.end(), '#'));
  }
  // Clip window and nothing at all far away.
  TDBitmap b;
  b.SetSize(20, 10, clBlack);
  // Four cells of 6 pixels would reach column 23; the window stops them at column 9 and leaves the
  // 10 × 10 pixels to the right black.
  b.SetRect(0, 0, 9, 9);
  b.FTextOut(0, 0, "WWWW", fs6x8, clWhite, clBlue, ef16);
  EXPECT_EQ(Count(b, 0, 10, 0, 19, 9), 100);
  // Lifts the window, so that only the far positions keep the next two texts out of the picture.
  // The check after them reads columns 10 to 19, which the clipped text never touched.
  b.SetFullRect();
  b.FTextOut(-100000, 5, "far", fs8x16, clWhite, clBlue, ef16);
  b.FTextOut(5, 2000000000, "far", fs8x16, clWhite, clBlue, ef16);
  EXPECT_EQ(Count(b, 0, 10, 0, 19, 9), 100);
}
