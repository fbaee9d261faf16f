// The lens and the pointed shapes: a lens of zoom 1 changes nothing, a stronger one magnifies the
// middle; arrows, hands and scroll-bar arrows point where they are told and are symmetric.
#include <gtest/gtest.h>

#include <functional>

#include "bitmap/dbitmap.h"
#include "bitmap_helpers.h"

namespace {
struct TBox {
  int L = 1 << 30, T = 1 << 30, R = -1, B = -1;
};
TBox LitBox(const TDBitmap& B) {
  TBox b;
  for (int y = 0; y < B.Height(); y++)
    for (int x = 0; x < B.Width(); x++)
      if (Rgb(B, x, y) != 0) b.L = std::min(b.L, x), b.R = std::max(b.R, x), b.T = std::min(b.T, y), b.B = std::max(b.B, y);
  return b;
}
}  // namespace

TEST(LensAndArrows, Table) {
  struct Case {
    const char* Name;
    std::function<void(TDBitmap&)> Draw;
    TBox Box;           // where the lit pixels lie
    bool MirrorX;       // symmetric left to right about column 20
    int LitAt[2];       // a pixel that must be lit
    int DarkAt[2];      // and one that must stay dark
  };
  const Case cases[] = {
      {"arrow to the right", [](TDBitmap& b) { b.Arrow(4, 20, 36, 20, clWhite, ef16, 1, 8); }, {4, 16, 36, 24}, false,
       {33, 20}, {20, 19}},
      {"hand at twelve", [](TDBitmap& b) { b.DrawHand(20, 20, 0, 15, 4, clWhite, ef16); }, {18, 5, 22, 22}, true,
       {20, 15}, {20, 25}},
      {"hand at six", [](TDBitmap& b) { b.DrawHand(20, 20, 180, 15, 4, clWhite, ef16); }, {18, 18, 22, 35}, true,
       {20, 25}, {20, 15}},
      {"scroll arrow up", [](TDBitmap& b) { b.DrawArrow(10, 10, 30, 30, adUp, clWhite, ef16); }, {15, 18, 25, 23}, true,
       {20, 18}, {16, 18}},
      {"scroll arrow down", [](TDBitmap& b) { b.DrawArrow(10, 10, 30, 30, adDown, clWhite, ef16); }, {15, 17, 25, 22},
       true, {20, 22}, {16, 22}},
      {"scroll arrow left", [](TDBitmap& b) { b.DrawArrow(10, 10, 30, 30, adLeft, clWhite, ef16); }, {18, 15, 23, 25},
       false, {18, 20}, {18, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TDBitmap b;
    b.SetSize(41, 41, clBlack);
    c.Draw(b);
    TBox box = LitBox(b);
    EXPECT_EQ(box.L, c.Box.L);
    EXPECT_EQ(box.T, c.Box.T);
    EXPECT_EQ(box.R, c.Box.R);
    EXPECT_EQ(box.B, c.Box.B);
    EXPECT_EQ(Rgb(b, c.LitAt[0], c.LitAt[1]), 0xFFFFFFu);
    EXPECT_EQ(Rgb(b, c.DarkAt[0], c.DarkAt[1]), 0u);
    if (c.MirrorX)
      for (int y = 0; y < 41; y++)
        for (int x = 0; x < 41; x++) ASSERT_NEAR(int(Rgb(b, x, y) & 255), int(Rgb(b, 40 - x, y) & 255), 1) << x << "," << y;
  }
}

TEST(LensAndArrows, LensMagnifies) {
  TDBitmap b, before;
  FillPattern(b, 40, 40);
  before.FromBitmap(b);
  b.Lens(20, 20, 10, 1.0, 1.0);  // zoom 1 everywhere: nothing moves
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++) ASSERT_EQ(Px(b, x, y), Px(before, x, y));

  // Stripes 1 pixel wide become wider under a lens of zoom 3; outside the circle nothing changes.
  TDBitmap s;
  s.SetSize(41, 41, clBlack);
  for (int x = 0; x < 41; x += 2) s.Bar(x, 0, x, 40, clWhite, ef16);
  TDBitmap plain;
  plain.FromBitmap(s);
  s.Lens(20, 20, 12, 3.0, 1.0);
  EXPECT_EQ(Rgb(s, 20, 20), 0xFFFFFFu);
  EXPECT_NE(Rgb(s, 21, 20), 0u) << "the white stripe at 20 is now wider";
  for (int y = 0; y < 41; y++)
    for (int x = 0; x < 41; x++)
      if ((x - 20) * (x - 20) + (y - 20) * (y - 20) > 13 * 13) ASSERT_EQ(Px(s, x, y), Px(plain, x, y));
  b.Lens(20, 20, 0, 2, 1);    // no radius
  b.Lens(-500, 7, 30, 2, 1);  // wholly outside
  b.Lens(20, 20, 5, 0, 1);    // no zoom
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++) ASSERT_EQ(Px(b, x, y), Px(before, x, y));
}
