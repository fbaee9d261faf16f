// The pixel store: layout, size changes, clip window, colour conversion and whole-image operations.
#include <gtest/gtest.h>

#include "bitmap/dbitmap.h"
#include "bitmap/limits.h"
#include "bitmap_helpers.h"

TEST(Store, LayoutIsBottomUp) {
  TDBitmap b;
  b.SetSize(3, 4, clWhite);
  EXPECT_EQ(b.ByteX(), 12);
  EXPECT_EQ(b.DataSize(), 48);
  auto* data = reinterpret_cast<uint8_t*>(b.Data());
  auto* gl = reinterpret_cast<uint8_t*>(b.GLData());
  EXPECT_EQ(data - gl, 3 * 12);  // the top row has the highest address
  // One row down subtracts ByteX and one pixel to the right adds 4 bytes, so (2, 1) starts at -12
  // + 8, 4 bytes before the top row.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(b.GetPixelAddr(2, 1)), data - 12 + 8);
  EXPECT_EQ(b.GetFullRect(), (TRect{0, 0, 2, 3}));
  b.SetSize(1, 1, clRed);
  EXPECT_EQ(b.Data(), b.GLData());
  // A TColor holds red in its low byte while the store holds blue there, so clRed reads back with
  // 0xFF in the third byte.
  EXPECT_EQ(Px(b, 0, 0), 0x00FF0000u);  // B, G, R, 0 in memory
}

TEST(Store, SetSizeEdgeCases) {
  TDBitmap b;
  b.SetSize(4, 2, clBlue);
  b.GetPixelAddr(1, 1)->Value = 0x123456;
  b.SetSize(4, 2, clRed);  // same size: pixels kept, not refilled
  EXPECT_EQ(Px(b, 1, 1), 0x123456u);
  // Blue is the low byte of a stored pixel; still finding it here shows that the red of the second
  // call was ignored.
  EXPECT_EQ(Px(b, 0, 0), 0x000000FFu);
  struct Case { int w, h; } empties[] = {{0, 0}, {-5, 3}, {7, -1}, {0, 9}};
  for (auto c : empties) {
    // Each case starts from a filled bitmap again, so being empty afterwards proves that this size
    // dropped the old store, not the case before it.
    b.SetSize(4, 2, clBlue);
    b.SetSize(c.w, c.h, clRed);
    EXPECT_TRUE(b.Empty()) << c.w << "x" << c.h;
    EXPECT_EQ(b.Data(), nullptr);
    EXPECT_EQ(b.GLData(), nullptr);
  }
  // A size the machine cannot hold leaves a usable empty bitmap (reported, not thrown).
  b.SetSize(0x20000000, 0x40000000, clRed);
  // The request is 2^29 by 2^30 pixels, or 2^61 bytes. One row alone is 2^31 bytes, one more than
  // a signed 32-bit integer can hold.
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Data(), nullptr);
  b.SetSize(2, 2, clRed);
  EXPECT_EQ(Rgb(b, 1, 1), uint32_t(clRed));
}

TEST(Store, ClipWindow) {
  TDBitmap b;
  b.SetSize(10, 5, clBlack);
  // SetRect moves each corner into 0..9 by 0..4 and keeps right and bottom from falling below left
  // and top. Reversed corners are not swapped: (5, 2)-(1, 1) shrinks to the single pixel (5, 2).
  struct Case { int x0, y0, x1, y1; TRect want; } cases[] = {
      {-3, -3, 100, 100, {0, 0, 9, 4}}, {5, 2, 1, 1, {5, 2, 5, 2}}, {12, 9, 20, 20, {9, 4, 9, 4}}, {2, 1, 6, 3, {2, 1, 6, 3}}};
  for (auto& c : cases) {
    b.SetRect(c.x0, c.y0, c.x1, c.y1);
    // GetFullRect reports the clip window, so it equals the whole bitmap only while no narrower
    // window is set.
    EXPECT_EQ(b.GetFullRect(), c.want);
  }
  b.SetCutWindow({-50, -50, 500, 500});  // written as given
  EXPECT_EQ(b.CutWindow(), (TRect{-50, -50, 500, 500}));
  b.Bar(clWhite, ef16);  // yet drawing stays inside the store
  // 50 is 10 × 5: the oversized window still paints each pixel of the bitmap.
  EXPECT_EQ(b.BmpColorIn(clWhite), 50);
  b.SetSize(3, 3, clBlack);
  // A new size discards the window set above and opens it to the whole new bitmap.
  EXPECT_EQ(b.CutWindow(), (TRect{0, 0, 2, 2}));
}

TEST(Store, ColourConversion) {
  TDBitmap b;
  // The TColor 0x00332211 has red 0x11, green 0x22 and blue 0x33. ColorToRGBStack gives the
  // store's byte order and ColorToRGB the red-first order; ChangeRB exchanges the two results.
  EXPECT_EQ(b.ColorToRGBStack(0x00332211).Value, 0x00112233u);  // bytes B, G, R
  EXPECT_EQ(b.ColorToRGB(0x00332211).Value, 0x00332211u);
  b.ChangeRB = true;
  EXPECT_EQ(b.ColorToRGBStack(0x00332211).Value, 0x00332211u);
  EXPECT_EQ(b.ColorToRGB(0x00332211).Value, 0x00112233u);
  b.ChangeRB = false;
  EXPECT_EQ(b.ColorToRGBStack(clBtnFace).Value, 0x00F0F0F0u);  // system colours resolved
  // Whatever the high byte of a system colour holds must not reach the fourth byte of a pixel.
  EXPECT_EQ(b.ColorToRGBStack(clHighlight).Value & 0xFF000000u, 0u);
}

TEST(Store, SwapRBNegAndMirrors) {
  TDBitmap b, orig;
  FillPattern(b, 5, 3);
  orig.FromBitmap(b);
  b.SwapRB();
  // Bytes 0 and 2 change places, while the mask 0xFF00FF00 keeps green and the fourth byte where
  // they are.
  EXPECT_EQ(Px(b, 2, 1), ((Px(orig, 2, 1) & 0xFF) << 16) | (Px(orig, 2, 1) & 0xFF00FF00u) | ((Px(orig, 2, 1) >> 16) & 0xFF));
  b.SwapRB();
  EXPECT_EQ(std::memcmp(b.GLData(), orig.GLData(), size_t(b.DataSize())), 0);
  b.SetRect(0, 1, 4, 1);  // Neg works on the rows of the clip window
  b.Neg();
  EXPECT_EQ(Px(b, 3, 1), Px(orig, 3, 1) ^ 0xFFFFFF);
  EXPECT_EQ(Px(b, 3, 0), Px(orig, 3, 0));
  // The window is still row 1, so a second Neg restores exactly that row and the mirrors below
  // start from the original pixels.
  b.Neg();
  b.SwapUD();
  EXPECT_EQ(Px(b, 1, 0), Px(orig, 1, 2));
  b.SwapHorz();
  // Both mirrors are now in effect, so the top left pixel comes from the opposite corner, (4, 2).
  EXPECT_EQ(Px(b, 0, 0), Px(orig, 4, 2));
}

TEST(Store, RotateRightCropAndGetBitmap) {
  TDBitmap b, orig;
  FillPattern(b, 4, 3);
  orig.FromBitmap(b);
  b.RotateRight(ef16);
  ASSERT_EQ(b.Width(), 3);
  ASSERT_EQ(b.Height(), 4);
  // A quarter turn clockwise: the source's bottom left pixel (0, 2) arrives at (0, 0), and source
  // column y becomes row y.
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 3; x++) EXPECT_EQ(Px(b, x, y), Px(orig, y, 2 - x));
  TRect r{3, 2, 1, 1};  // reversed corners are ordered
  orig.Transparent = true;
  orig.TransparentColor = clLime;
  auto part = orig.GetBitmap(r);
  // GetBitmap writes the ordered corners back into the caller's rectangle. Both corners are
  // inclusive, so the width is 3 - 1 + 1 = 3.
  EXPECT_EQ(r, (TRect{1, 1, 3, 2}));
  ASSERT_EQ(part->Width(), 3);
  EXPECT_EQ(Px(*part, 0, 0), Px(orig, 1, 1));
  EXPECT_TRUE(part->Transparent);
  EXPECT_EQ(part->TransparentColor, clLime);
  // The right edge 100 is cut to the last column, 3, which leaves columns 2 and 3 of row 0.
  TRect c{2, 0, 100, 0};
  TDBitmap crop;
  crop.FromBitmap(orig);
  crop.Crop(c);
  EXPECT_EQ(crop.Width(), 2);
  EXPECT_EQ(crop.Height(), 1);
  EXPECT_EQ(Px(crop, 1, 0), Px(orig, 3, 0));
}

TEST(Store, ColourCountsDirtyBoxAndTransparencyGuess) {
  TDBitmap b;
  b.SetSize(6, 5, clWhite);
  b.TransparentColor = clWhite;
  TRect r;
  b.GetDirtyImage(r);
  // With no pixel unlike TransparentColor the box comes back inverted, left and top at the size
  // and right and bottom at -1, so a caller can recognise it by right < left.
  EXPECT_EQ(r, (TRect{6, 5, -1, -1}));
  SetRgb(b, 1, 3, clRed);
  SetRgb(b, 4, 1, clRed);
  b.GetDirtyImage(r);
  // The box spans the smallest and largest coordinates of (1, 3) and (4, 1), although neither of
  // its own top left and bottom right corners is red.
  EXPECT_EQ(r, (TRect{1, 1, 4, 3}));
  EXPECT_EQ(b.BmpColorIn(clRed), 2);
  b.TryTransparent();
  EXPECT_TRUE(b.Transparent);
  EXPECT_EQ(b.TransparentColor, clWhite);

  // The corners vote first: one red corner of four leaves white the winner, three to one. In the
  // last three cases the corners split two to two. With only two rows that ends the search, while
  // the 5 × 5 images go on to pixels further in from the corners. Without a winner Transparent
  // stays false and the colour is clNone.
  struct Case { const char* name; int w, h; std::vector<std::pair<int, int>> red; bool found; TColor want; } cases[] = {
      {"too small", 1, 5, {}, false, clNone},
      {"two rows: corners decide", 4, 2, {{0, 0}}, true, clWhite},
      {"two rows: tie", 4, 2, {{0, 0}, {3, 0}}, false, clNone},
      {"second ring breaks a tie", 5, 5, {{0, 0}, {4, 0}, {0, 3}, {3, 4}}, true, clWhite},
      {"third ring", 5, 5, {{0, 0}, {4, 0}, {0, 3}, {4, 3}, {0, 1}, {4, 1}, {1, 0}}, true, clRed},
  };
  for (auto& c : cases) {
    TDBitmap t;
    t.SetSize(c.w, c.h, clWhite);
    for (auto [x, y] : c.red) SetRgb(t, x, y, clRed);
    t.TryTransparent();
    EXPECT_EQ(t.Transparent, c.found) << c.name;
    EXPECT_EQ(t.TransparentColor, c.want) << c.name;
  }
}

TEST(Store, PictureDataRoundTripAndIcons) {
  TDBitmap b;
  FillPattern(b, 7, 4);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 7; x++) b.GetPixelAddr(x, y)->A = 0;
  b.Transparent = true;
  b.TransparentColor = 0x123456;
  for (TPixelFormat f : {pf24bit, pf32bit}) {
    TPictureData d;
    b.ToBitmap(d, f);
    // Rows are packed without padding: at 24 bits a row takes 21 bytes and the picture 84, at 32
    // bits 112.
    EXPECT_EQ(d.Pixels.size(), size_t(7 * 4 * (f == pf24bit ? 3 : 4)));
    EXPECT_EQ(uint8_t(d.Pixels[0]), b.GetPixelAddr(0, 0)->B);  // R first
    TDBitmap c;
    c.ChangeRB = true;  // a bitmap in R, G, B order converts on the way in
    c.FromBitmap(d);
    EXPECT_TRUE(c.Transparent);
    EXPECT_EQ(c.TransparentColor, 0x123456);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 7; x++) EXPECT_EQ(Rgb(c, x, y), Rgb(b, x, y));
  }
  TDBitmap i;
  i.SetSize(4, 4, 0x800080);
  SetRgb(i, 1, 1, clYellow);
  // Each icon pixel stands for a 2 × 2 block of the source, so the yellow pixel at (1, 1) falls
  // into icon pixel (0, 0). Four pixels of four bytes make 16, with the opacity in every fourth
  // byte.
  TPictureData icon = i.CreateIcon(2, 2);
  ASSERT_EQ(icon.Pixels.size(), 16u);
  EXPECT_EQ(uint8_t(icon.Pixels[3]), 255);  // (0, 0) averaged a yellow pixel with three mask pixels
  EXPECT_EQ(uint8_t(icon.Pixels[7]), 0);    // (1, 0) is all mask colour
  TDBitmap back;
  back.LoadFromIcon(icon);
  EXPECT_TRUE(back.Transparent);
  EXPECT_EQ(back.TransparentColor, 0x800080);
  // A pixel with opacity 0 gets the mask colour back when the icon is loaded.
  EXPECT_EQ(Rgb(back, 1, 0), 0x800080u);
}

TEST(Store, DrawToDCHandsTheTopRow) {
  TDBitmap b;
  FillPattern(b, 3, 2);
  int calls = 0;
  b.DrawToDC([&](int32_t l, int32_t t, int32_t w, int32_t h, const uint8_t* top, ptrdiff_t step, bool redFirst) {
    calls++;
    EXPECT_EQ(l, 5);
    EXPECT_EQ(t, 6);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_FALSE(redFirst);
    EXPECT_EQ(top, reinterpret_cast<const uint8_t*>(b.GetPixelAddr(0, 0)));
    // The step is negative, -12 for this width, because the next lower row lies at a lower
    // address. A receiver must add it as a signed value.
    EXPECT_EQ(top + step, reinterpret_cast<const uint8_t*>(b.GetPixelAddr(0, 1)));
  }, 5, 6);
  // Without this count the expectations inside the callback could be skipped unnoticed; the empty
  // bitmap below must not add to it.
  EXPECT_EQ(calls, 1);
  TDBitmap empty;
  empty.DrawToDC([&](auto...) { calls++; }, 0, 0);
  EXPECT_EQ(calls, 1);
}

TEST(Store, SamplePicture) {
  TDBitmap b;
  b.Sample(20, 10);
  EXPECT_EQ(Rgb(b, 10, 0), uint32_t(clWhite));   // top bevel
  EXPECT_EQ(Rgb(b, 0, 5), uint32_t(clWhite));    // left
  EXPECT_EQ(Rgb(b, 10, 9), uint32_t(clBlack));   // bottom
  EXPECT_EQ(Rgb(b, 18, 5), uint32_t(clBlack));   // right, second ring
  // At column 10 the diagonals are near row 5, so row 2 shows the plain field.
  EXPECT_EQ(Rgb(b, 10, 2), uint32_t(clRed));     // the field between the diagonals
  EXPECT_EQ(Rgb(b, 0, 0), uint32_t(clBlue));     // the diagonal is drawn over the border
  EXPECT_EQ(Rgb(b, 19, 0), uint32_t(clGreen));
}
