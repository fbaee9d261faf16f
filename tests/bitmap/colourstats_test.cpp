// Colour changes and statistics: replaced and tinted colours, noise that spares the key colour,
// the adjustment tables, colour counts and histograms, and bilinear samples.
#include <gtest/gtest.h>

#include <functional>

#include "bitmap/dbitmap.h"
#include "bitmap_helpers.h"
#include "core/random.h"

namespace {
// Four quarters of a 10 × 10 picture: red, green, grey 0x404040 and white; the key colour blue
// in the middle pixel.
void Quarters(TDBitmap& B) {
  // Bar includes both end coordinates, so each quarter is 5 × 5 = 25 pixels and no black is left
  // over.
  B.SetSize(10, 10, clBlack);
  B.Bar(0, 0, 4, 4, clRed, ef16);
  B.Bar(5, 0, 9, 4, clLime, ef16);
  B.Bar(0, 5, 4, 9, 0x404040, ef16);
  B.Bar(5, 5, 9, 9, clWhite, ef16);
  // This pixel belonged to the white quarter, which therefore counts 24, not 25.
  SetRgb(B, 5, 5, clBlue);
}
}  // namespace

TEST(ColourChanges, Table) {
  struct Case {
    const char* Name;
    std::function<void(TDBitmap&)> Change;
    // Was is read from a copy taken before the change. Colours hold red in the low byte, then
    // green, then blue.
    std::function<uint32_t(int X, int Y, uint32_t Was)> Want;  // expected colour per pixel
  };
  const Case cases[] = {
      {"red to yellow in the left half",
       [](TDBitmap& b) { EXPECT_EQ(b.ChangeColor(0, 0, 4, 9, clRed, clYellow), 25); },
       [](int, int, uint32_t was) { return was == uint32_t(clRed) ? uint32_t(clYellow) : was; }},
      {"two colours exchanged",
       [](TDBitmap& b) { EXPECT_EQ(b.ChangeColor2(9, 9, 0, 0, clRed, clLime, clLime, clRed), 50); },
       [](int, int, uint32_t was) {
         // Both replacements must happen in one pass: done in turn, red made lime would be turned
         // back to red. The corners are passed in reverse, and the 50 is 25 + 25.
         return was == uint32_t(clRed) ? uint32_t(clLime) : was == uint32_t(clLime) ? uint32_t(clRed) : was;
       }},
      {"grey tinted, colours kept", [](TDBitmap& b) { b.ChangeBW(0, 0, 9, 9, 0x2080FF); },
       [](int, int, uint32_t was) {
         // White takes the tint itself; for 0x40 each byte is scaled by 64/255, so 0xFF gives 0x40
         // and 0x80 gives 0x20.
         if (was == 0xFFFFFF) return uint32_t(0x2080FF);
         if (was == 0x404040) return uint32_t(0x082040);  // a quarter of the tint, rounded
         return was;
       }},
      {"full contrast makes black and white",
       [](TDBitmap& b) { b.Colors(0, 100, 1.0, gmKeep); },
       [](int, int, uint32_t was) {
         uint32_t r = 0;
         // Each byte is thresholded on its own, so red, green and blue survive while 0x404040
         // turns black.
         for (int k = 0; k < 24; k += 8) r |= (((was >> k) & 255) >= 128 ? 255u : 0u) << k;
         return r;
       }},
      {"brightness on red only", [](TDBitmap& b) { b.Colors(40, 0, 1.0, gmKeep, chRed); },
       [](int, int, uint32_t was) {
         // Grey becomes 0x404068 (64 + 40 = 104), and pure green gains 40 in its red byte; 255
         // must saturate, not wrap.
         uint32_t r = std::min<uint32_t>((was & 255) + 40, 255);
         return (was & 0xFFFF00) | r;
       }},
      {"grey first", [](TDBitmap& b) { b.Colors(0, 0, 1.0, gmGrey); },
       [](int, int, uint32_t was) {
         if (was == uint32_t(clRed)) return uint32_t(0x4C4C4C);   // 0.299 × 255
         if (was == uint32_t(clLime)) return uint32_t(0x969696);  // 0.587 × 255
         if (was == uint32_t(clBlue)) return uint32_t(0x1D1D1D);  // 0.114 × 255
         return was;
       }},
      {"gamma lifts the middle, keeps the ends", [](TDBitmap& b) { b.Colors(0, 0, 2.0, gmKeep); },
       [](int, int, uint32_t was) { return was == 0x404040 ? uint32_t(0x808080) : was; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The expected colours are the same for both ChangeRB settings, and the flag is set before any
    // pixel is written.
    for (bool rb : {false, true}) {
      TDBitmap b, before;
      b.ChangeRB = rb;
      Quarters(b);
      before.ChangeRB = rb;
      before.FromBitmap(b);
      c.Change(b);
      // A failed ASSERT leaves the whole test, so later cases do not run.
      for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) ASSERT_EQ(Rgb(b, x, y), c.Want(x, y, Rgb(before, x, y))) << x << "," << y << " rb " << rb;
    }
  }
}

TEST(ColourChanges, NoiseSparesTheKeyColourAndStaysInRange) {
  SetRandSeed(5);
  TDBitmap b;
  Quarters(b);
  b.Transparent = true;
  b.TransparentColor = clBlue;
  // The window ends at row 6 while Rand is asked for all ten rows, so rows 7 to 9 must stay as
  // they were.
  b.SetRect(0, 0, 9, 6);
  b.Rand(0, 0, 9, 9, 30);
  EXPECT_EQ(Rgb(b, 5, 5), uint32_t(clBlue));
  int changed = 0;
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 10; x++) {
      uint32_t v = Rgb(b, x, y);
      if (y > 6) {
        ASSERT_TRUE(v == 0x404040 || v == 0xFFFFFF) << "outside the clip window";
        continue;
      }
      if (x == 5 && y == 5) continue;
      // A noisy pixel that landed on the key colour would turn transparent.
      EXPECT_NE(v, uint32_t(clBlue));
      // Counts pixels that left the four fill colours. Of 69 candidates some may stay, since noise
      // can be clamped back to 0 or 255.
      changed += v != 0xFF && v != 0xFF00 && v != 0x404040 && v != 0xFFFFFF;
      uint32_t g = (v >> 8) & 255;
      // In the green quarter a wrapped sum would show up as a small value.
      if (x >= 5 && y < 5) EXPECT_GE(g, 225u);  // green stays within 30 of 255
    }
  EXPECT_GT(changed, 30);
}

TEST(Statistics, Table) {
  TDBitmap b;
  Quarters(b);
  std::vector<TColorCount> h;
  // The limit equals the number of distinct colours, which is still enough.
  ASSERT_TRUE(b.Histogram(h, 5));
  ASSERT_EQ(h.size(), 5u);
  // Most frequent first: red and green 25 each, white 24, grey 25, blue 1.
  EXPECT_EQ(h[0].Count, 25);
  EXPECT_EQ(h.back().Color, clBlue);
  EXPECT_EQ(h.back().Count, 1);
  int64_t total = 0;
  for (auto& e : h) total += e.Count;
  EXPECT_EQ(total, 100);
  // One colour too many fails the call and also clears the entries left from the first one.
  EXPECT_FALSE(b.Histogram(h, 4));
  EXPECT_TRUE(h.empty());

  struct Case {
    TRect Clip;
    int32_t Limit, Want;
  } counts[] = {
      {{0, 0, 9, 9}, 100, 5}, {{0, 0, 9, 9}, 3, 3}, {{0, 0, 4, 4}, 10, 1}, {{4, 4, 5, 5}, 10, 4}, {{0, 0, 9, 9}, 0, 0},
  };
  for (auto& c : counts) {
    // The window from 4,4 to 5,5 touches one pixel of each quarter, with blue in place of white,
    // hence 4. A count that reaches Limit stops there.
    b.SetCutWindow(c.Clip);
    EXPECT_EQ(b.ColorCount(c.Limit), c.Want) << c.Clip.Left << " limit " << c.Limit;
  }
  b.SetFullRect();

  // Samples at pixel centres are the pixels; between them they mix, outside they take the edge.
  TDBitmap p;
  FillPattern(p, 7, 5);
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 7; x++) ASSERT_EQ(uint32_t(p.GetMixedColor(x, y)), Rgb(p, x, y));
  TDBitmap two;
  two.SetSize(2, 1, clBlack);
  SetRgb(two, 1, 0, 0xC8643C);
  // Halving C8, 64, 3C gives 64, 32, 1E; all three bytes also divide by four, so neither sample
  // depends on rounding.
  EXPECT_EQ(uint32_t(two.GetMixedColor(0.5, 0)), 0x64321Eu);
  EXPECT_EQ(uint32_t(two.GetMixedColor(0.25, 0)), 0x32190Fu);
  // Each coordinate is clamped separately: -3 becomes column 0 and 7 becomes row 0, the black
  // pixel.
  EXPECT_EQ(uint32_t(two.GetMixedColor(-3, 7)), 0u);
  EXPECT_EQ(uint32_t(two.GetMixedColor(9, -1)), 0xC8643Cu);
  TDBitmap empty;
  // With no edge pixel to fall back on, the sample is clNone.
  EXPECT_EQ(empty.GetMixedColor(0, 0), clNone);
  EXPECT_EQ(empty.ColorCount(10), 0);
}
