// Shapes as a user sees them: symmetric ellipses and lines, whole-number forms equal to the pixel
// forms, each pixel drawn once (exclusive-or twice restores the picture), the clip window kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "bitmap/dbitmap.h"
#include "bitmap_helpers.h"

namespace {
// Mirroring takes column x to N - 1 - x, that is 40 - x, so a shape boxed by 8 and 32 lands on
// itself.
constexpr int N = 41;  // odd: the middle pixel is (20, 20)
// Bits, joined with | and tested one by one with &. Transpose swaps x and y, a mirror along the
// main diagonal.
enum TSymmetry : uint8_t { syNone = 0, syMirrorX = 1, syMirrorY = 2, syTranspose = 4 };

// Antialiased edges may differ by one step where the same edge is reached by another path.
bool Near(uint32_t A, uint32_t B) {
  // The three colour bytes are compared one at a time, so 0x808080 and 0x817F80 are near although
  // the whole numbers differ widely. The fourth byte is left out.
  for (int k = 0; k < 24; k += 8)
    if (std::abs(int((A >> k) & 255) - int((B >> k) & 255)) > 1) return false;
  return true;
}
// Reads the low byte only, which holds red, and accepts 240 and up so that an antialiased pixel
// that is nearly white still counts.
bool Lit(const TDBitmap& B, int X, int Y) { return (Rgb(B, X, Y) & 255) >= 240; }

// The comparison is exact, so a faintly tinted edge pixel counts as much as a fully drawn one.
int CountNot(const TDBitmap& B, uint32_t C) {
  int n = 0;
  for (int y = 0; y < B.Height(); y++)
    for (int x = 0; x < B.Width(); x++) n += Rgb(B, x, y) != C;
  return n;
}
}  // namespace

// Each shape is drawn twice: on black, for its symmetry, pixel count and own checks, then on a
// pattern through a clip window.
TEST(Shapes, WhatAUserSees) {
  struct Case {
    const char* Name;
    std::function<void(TDBitmap&)> Draw;
    // An int because joining TSymmetry values with | gives an int, which would not convert back by
    // itself.
    int Symmetry;
    // Both end pixels belong to a shape: 5 to 35 is 31 pixels. An outline from 10 to 30 has sides
    // of 21 that share their corners, 4 * 21 - 4 = 4 * 20. The cross has two arms of 2 * 6 + 1
    // sharing the middle, 25.
    int Changed;  // pixels no longer black; -1: not checked
    std::function<void(const TDBitmap&)> Check;
  };
  // The shapes are centred on (20, 20), or the symmetry tests would fail. Bevels are light at the
  // top and left and dark at the bottom and right, so only the transpose holds for them. The bar
  // from 9.5 to 30.5 touches columns 9 to 31, the outer two by half, hence 23 * 17.
  const Case cases[] = {
      {"outline ellipse", [](TDBitmap& b) { b.Ellipse(8, 12, 32, 28, clWhite, ef16); }, syMirrorX | syMirrorY, -1,
       [](const TDBitmap& b) {
         EXPECT_EQ(Rgb(b, 20, 20), 0u) << "hollow";
         EXPECT_TRUE(Lit(b, 20, 12)) << "top passes through the box edge";
         EXPECT_TRUE(Lit(b, 8, 20)) << "left end";
         EXPECT_FALSE(Lit(b, 20, 11));
         EXPECT_EQ(Rgb(b, 8, 12), 0u) << "box corner stays";
       }},
      {"round filled disc", [](TDBitmap& b) { b.Ellipse(5, 5, 35, 35, clNone, ef16, 1, clWhite); },
       syMirrorX | syMirrorY | syTranspose, -1,
       [](const TDBitmap& b) {
         EXPECT_EQ(Rgb(b, 20, 20), 0xFFFFFFu);
         // The disc has radius 15, and (6, 6) lies 14 * 1.41, about 19.8, from the middle.
         EXPECT_EQ(Rgb(b, 6, 6), 0u);
         // Antialiased rim: some pixels between black and white.
         int grey = 0;
         // Row 10 is 10 above the middle, so the rim crosses it about 11.2 columns to either side,
         // between whole pixels.
         for (int x = 0; x < N; x++) grey += Rgb(b, x, 10) != 0 && Rgb(b, x, 10) != 0xFFFFFF;
         EXPECT_GT(grey, 0);
       }},
      {"smooth horizontal line on whole numbers is the plain line",
       [](TDBitmap& b) { b.Line(5.0, 20.0, 35.0, 20.0, clWhite, ef16); }, syMirrorX | syMirrorY, 31,
       [](const TDBitmap& b) { EXPECT_EQ(Rgb(b, 5, 20), 0xFFFFFFu); }},
      {"smooth wide diagonal", [](TDBitmap& b) { b.Line(5.0, 5.0, 35.0, 35.0, clWhite, ef16, 3.0); },
       syTranspose, -1, [](const TDBitmap& b) { EXPECT_TRUE(Lit(b, 20, 20)); }},
      {"wide fast line", [](TDBitmap& b) { b.LineFast(5, 20, 35, 20, clWhite, ef16, 3); }, syMirrorX | syMirrorY,
       31 * 3, [](const TDBitmap& b) { EXPECT_EQ(Rgb(b, 5, 19), 0xFFFFFFu); }},
      {"outline", [](TDBitmap& b) { b.Rec(30, 30, 10, 10, clWhite, ef16); }, syMirrorX | syMirrorY | syTranspose,
       4 * 20, nullptr},
      {"smooth outline on whole numbers", [](TDBitmap& b) { b.Rec(10.0, 10.0, 30.0, 30.0, clWhite, ef16); },
       syMirrorX | syMirrorY | syTranspose, 4 * 20, nullptr},
      {"cross", [](TDBitmap& b) { b.Cross(20, 20, 6, clWhite, ef16); }, syMirrorX | syMirrorY | syTranspose, 25,
       nullptr},
      {"smooth bar on whole numbers", [](TDBitmap& b) { b.Bar(10.0, 12.0, 30.0, 28.0, clWhite, ef16); },
       syMirrorX | syMirrorY, 21 * 17, nullptr},
      {"smooth bar half a pixel wider", [](TDBitmap& b) { b.Bar(9.5, 12.0, 30.5, 28.0, clWhite, ef16); },
       syMirrorX | syMirrorY, 23 * 17,
       [](const TDBitmap& b) { EXPECT_EQ(Rgb(b, 9, 20), 0x808080u) << "half covered"; }},
      {"anti bar spares the rectangle", [](TDBitmap& b) { b.AntiBar(10, 10, 30, 30, clWhite, ef16); },
       syMirrorX | syMirrorY | syTranspose, N * N - 21 * 21, nullptr},
      {"bar with border", [](TDBitmap& b) { b.BarBorder(10, 10, 30, 30, clRed, clWhite, 2, ef16); },
       syMirrorX | syMirrorY | syTranspose, 21 * 21,
       [](const TDBitmap& b) {
         // A border 2 wide takes columns 10 and 11; the fill starts at 12.
         EXPECT_EQ(Rgb(b, 11, 20), 0xFFFFFFu);
         EXPECT_EQ(Rgb(b, 12, 20), uint32_t(clRed));
       }},
      {"bar with bevel", [](TDBitmap& b) { b.BarBrg(10, 10, 30, 30, clRed, clWhite, clGray, 2, ef16); },
       syTranspose, 21 * 21,
       [](const TDBitmap& b) {
         EXPECT_EQ(Rgb(b, 20, 10), 0xFFFFFFu);
         EXPECT_EQ(Rgb(b, 20, 30), uint32_t(clGray));
         EXPECT_EQ(Rgb(b, 20, 20), uint32_t(clRed));
       }},
      {"smooth bevel", [](TDBitmap& b) { b.Border(10.0, 10.0, 30.0, 30.0, clWhite, clGray, 1.0, ef16); },
       syTranspose, 4 * 20,
       [](const TDBitmap& b) {
         EXPECT_EQ(Rgb(b, 20, 10), 0xFFFFFFu);
         EXPECT_EQ(Rgb(b, 10, 20), 0xFFFFFFu);
         EXPECT_EQ(Rgb(b, 30, 20), uint32_t(clGray));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TDBitmap b;
    b.SetSize(N, N, clBlack);
    c.Draw(b);
    // An untouched black picture is perfectly symmetric, so without this a case with Changed at -1
    // and weak checks could pass by drawing nothing.
    EXPECT_GT(CountNot(b, 0), 0) << "drew nothing";
    if (c.Changed >= 0) EXPECT_EQ(CountNot(b, 0), c.Changed);
    for (int y = 0; y < N; y++)
      for (int x = 0; x < N; x++) {
        if (c.Symmetry & syMirrorX) ASSERT_TRUE(Near(Rgb(b, x, y), Rgb(b, N - 1 - x, y))) << x << "," << y;
        if (c.Symmetry & syMirrorY) ASSERT_TRUE(Near(Rgb(b, x, y), Rgb(b, x, N - 1 - y))) << x << "," << y;
        // Swapping the coordinates stays inside the picture only because it is square.
        if (c.Symmetry & syTranspose) ASSERT_TRUE(Near(Rgb(b, x, y), Rgb(b, y, x))) << x << "," << y;
      }
    // Cases given nullptr hold an empty function, and calling one would throw.
    if (c.Check) c.Check(b);

    // Inside a clip window nothing outside it changes.
    TDBitmap clipped;
    FillPattern(clipped, N, N, 3);
    TDBitmap before;
    // The copy has to be taken before the shape is drawn, as it is the reference for every pixel
    // outside the window.
    before.FromBitmap(clipped);
    // Both corners are inside the window: columns 15 to 24 and rows 14 to 26 may change. Px below
    // compares the fourth byte as well.
    clipped.SetRect(15, 14, 24, 26);
    c.Draw(clipped);
    for (int y = 0; y < N; y++)
      for (int x = 0; x < N; x++)
        if (x < 15 || x > 24 || y < 14 || y > 26) ASSERT_EQ(Px(clipped, x, y), Px(before, x, y)) << x << "," << y;
  }
}

TEST(Shapes, EachPixelOnce) {
  // Exclusive-or drawn twice gives the picture back only when no pixel was drawn twice.
  const std::function<void(TDBitmap&)> shapes[] = {
      [](TDBitmap& b) { b.Rec(3, 4, 30, 25, clWhite, efXor); },
      [](TDBitmap& b) { b.Rec(7, 7, 7, 20, clWhite, efXor); },
      [](TDBitmap& b) { b.Cross(20, 20, 9, clWhite, efXor); },
      [](TDBitmap& b) { b.BarBorder(2, 2, 36, 30, clRed, clWhite, 3, efXor); },
      [](TDBitmap& b) { b.BarBorder(2, 2, 6, 6, clRed, clWhite, 4, efXor); },
      [](TDBitmap& b) { b.AntiBar(12, -5, 20, 50, clWhite, efXor); },
      [](TDBitmap& b) { b.LineFast(3, 5, 36, 28, clWhite, efXor, 4); },
      [](TDBitmap& b) { b.FTextOut(1, 2, "Ag|", fs8x16, clWhite, clRed, efXor); },
  };
  for (size_t i = 0; i < std::size(shapes); i++) {
    TDBitmap b, before;
    FillPattern(b, N, N, uint32_t(i + 1));
    before.FromBitmap(b);
    shapes[i](b);
    EXPECT_GT(CountNot(b, 0), 0);
    // Exclusive-or undoes itself: 0x12 ^ 0xFF = 0xED, and 0xED ^ 0xFF = 0x12.
    shapes[i](b);
    for (int y = 0; y < N; y++)
      for (int x = 0; x < N; x++) ASSERT_EQ(Px(b, x, y), Px(before, x, y)) << "shape " << i << " at " << x << "," << y;
  }
}

TEST(Shapes, ClipOrdersAndCuts) {
  TDBitmap b;
  b.SetSize(20, 10, clBlack);
  b.SetRect(2, 3, 15, 8);
  // Both pairs are given in reverse. Ordered they are 5..30 and -4..9; cut to the window 2..15 by
  // 3..8 they become 5..15 and 3..8.
  int x1 = 30, y1 = 9, x2 = 5, y2 = -4;
  EXPECT_TRUE(b.Clip(x1, y1, x2, y2));
  EXPECT_EQ(x1, 5);
  EXPECT_EQ(y1, 3);
  EXPECT_EQ(x2, 15);
  EXPECT_EQ(y2, 8);
  // Column 16 is one past the window's last column, so nothing is left, even though the rows
  // overlap.
  x1 = 16, y1 = 0, x2 = 40, y2 = 9;
  EXPECT_FALSE(b.Clip(x1, y1, x2, y2));
  // Shapes far outside or of no size draw nothing and do not fail.
  b.SetFullRect();
  b.Ellipse(-1e9, -1e9, -1e9 + 5, -1e9 + 5, clWhite, ef16);
  // 1e300 fits no integer type, and converting such a double to one is undefined in C++, so the
  // ends must be bounded first.
  b.Line(1e300, -50.0, -1e300, -40.0, clWhite, ef16, 2.0);
  // Every ordered comparison with NAN is false, so a plain range test can let it through.
  b.Line(0.0, 0.0, NAN, 5.0, clWhite, ef16);
  b.Bar(3.25, 3.25, 3.25, 3.25, clWhite, ef00);
  // Clip changed only its arguments, so the picture was still black before these four calls, and
  // one count covers them all.
  EXPECT_EQ(CountNot(b, 0), 0);
}
