// Blurs: a constant picture stays as it is, the mean is kept, a point spreads symmetrically and
// as far as the radius says, the clip window bounds the work, and the fourth byte is kept.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "bitmap/dbitmap.h"
#include "bitmap_helpers.h"

namespace {
double MeanOf(const TDBitmap& B, int K) {
  double s = 0;
  for (int y = 0; y < B.Height(); y++)
    for (int x = 0; x < B.Width(); x++) s += (Px(B, x, y) >> (8 * K)) & 255;
  return s / (double(B.Width()) * B.Height());
}
// A picture with random blocks inside a black margin wider than any radius tested.
void Blocks(TDBitmap& B) {
  B.SetSize(64, 48, clBlack);
  uint32_t s = 11;
  for (int y = 14; y < 34; y += 4)
    for (int x = 14; x < 50; x += 4) {
      s = s * 1664525u + 1013904223u;
      B.Bar(x, y, x + 3, y + 3, TColor(s >> 8), ef16);
    }
}
}  // namespace

TEST(Blurs, Table) {
  struct Case {
    const char* Name;
    std::function<void(TDBitmap&)> Blur;
    int Reach;  // how far a single bright pixel spreads
  };
  const Case cases[] = {
      {"box radius 1", [](TDBitmap& b) { b.BoxBlur(1); }, 1},
      {"box radius 5", [](TDBitmap& b) { b.BoxBlur(5); }, 5},
      {"gauss radius 2", [](TDBitmap& b) { b.GBlur(2); }, 3},
      {"gauss radius 6", [](TDBitmap& b) { b.GBlur(6); }, 9},
      {"gauss into another bitmap",
       [](TDBitmap& b) {
         TDBitmap d;
         b.GBlurTo(d, 6);
         b.FromBitmap(d);
       },
       9},
      {"motion, low quality", [](TDBitmap& b) { b.DirectionalBlur(0, 9, quLow); }, 4},
      {"motion, high quality", [](TDBitmap& b) { b.DirectionalBlur(90, 9, quHigh); }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A constant picture is unchanged, whatever the fourth byte holds.
    TDBitmap flat;
    flat.SetSize(33, 21, 0x3C7FC8);
    for (int y = 0; y < 21; y++) flat.GetPixelAddr(y, y)->A = uint8_t(y * 7);
    TDBitmap flatBefore;
    flatBefore.FromBitmap(flat);
    c.Blur(flat);
    for (int y = 0; y < 21; y++)
      for (int x = 0; x < 33; x++) ASSERT_EQ(Px(flat, x, y), Px(flatBefore, x, y)) << x << "," << y;

    // The mean of each byte is kept (up to the rounding of each pass).
    TDBitmap blocks;
    Blocks(blocks);
    double before[3] = {MeanOf(blocks, 0), MeanOf(blocks, 1), MeanOf(blocks, 2)};
    c.Blur(blocks);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(MeanOf(blocks, k), before[k], 0.5) << "byte " << k;

    // The edges repeat outwards: a white left half stays white at the left edge.
    TDBitmap half;
    half.SetSize(40, 30, clBlack);
    half.Bar(0, 0, 19, 29, clWhite, ef16);
    c.Blur(half);
    EXPECT_EQ(Rgb(half, 0, 15), 0xFFFFFFu);
    EXPECT_EQ(Rgb(half, 39, 0), 0u);

    // A single bright pixel spreads symmetrically, not past the reach.
    TDBitmap dot;
    dot.SetSize(41, 41, clBlack);
    dot.Bar(20, 20, 20, 20, clWhite, ef16);
    c.Blur(dot);
    EXPECT_LT(Rgb(dot, 20, 20), 0xFFFFFFu);
    for (int y = 0; y < 41; y++)
      for (int x = 0; x < 41; x++) {
        uint32_t v = Rgb(dot, x, y);
        ASSERT_EQ(v, Rgb(dot, 40 - x, 40 - y)) << x << "," << y;
        if (std::abs(x - 20) > c.Reach || std::abs(y - 20) > c.Reach) ASSERT_EQ(v, 0u) << x << "," << y;
      }
  }
}

TEST(Blurs, ClipWindowAndDirections) {
  TDBitmap b, before;
  FillPattern(b, 30, 20);
  before.FromBitmap(b);
  b.SetRect(5, 4, 20, 12);
  b.GBlur(10);
  b.BoxBlur(3);
  b.DirectionalBlur(30, 7, quHigh);
  int inside = 0;
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 30; x++) {
      bool in = x >= 5 && x <= 20 && y >= 4 && y <= 12;
      if (!in) ASSERT_EQ(Px(b, x, y), Px(before, x, y)) << x << "," << y;
      inside += in && Px(b, x, y) != Px(before, x, y);
    }
  EXPECT_GT(inside, 100);

  // Motion blur along a direction leaves lines in that direction alone.
  TDBitmap stripes;
  stripes.SetSize(20, 20, clBlack);
  for (int y = 0; y < 20; y += 4) stripes.Bar(0, y, 19, y, clWhite, ef16);
  TDBitmap across;
  across.FromBitmap(stripes);
  stripes.DirectionalBlur(0, 9, quLow);
  across.DirectionalBlur(90, 9, quLow);
  EXPECT_EQ(Rgb(stripes, 10, 8), 0xFFFFFFu);
  EXPECT_EQ(Rgb(stripes, 10, 9), 0u);
  EXPECT_NE(Rgb(across, 10, 8), 0xFFFFFFu);
  EXPECT_NE(Rgb(across, 10, 9), 0u);

  // A direction bitmap of zero length changes nothing; one pointing right blurs like the plain
  // motion blur.
  TDBitmap dirs;
  dirs.SetSize(20, 20, clBlack);
  TDBitmap same;
  same.FromBitmap(across);
  same.ApplyDirectionBitmap(dirs, 9, quLow);
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) ASSERT_EQ(Px(same, x, y), Px(across, x, y));
  TDBitmap up, viaMap;
  up.SetSize(20, 20, clBlack);
  for (int y = 0; y < 20; y += 4) up.Bar(0, y, 19, y, clWhite, ef16);
  viaMap.FromBitmap(up);
  up.DirectionalBlur(90, 9, quLow);
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) dirs.GetPixelAddr(x, y)->Value = 64 | 255 << 8;  // a quarter turn, full length
  viaMap.ApplyDirectionBitmap(dirs, 9, quLow);
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) ASSERT_EQ(Rgb(viaMap, x, y), Rgb(up, x, y)) << x << "," << y;
  TDBitmap wrong;
  wrong.SetSize(3, 3, clBlack);
  viaMap.ApplyDirectionBitmap(wrong, 9, quHigh);  // another size: nothing happens
}
