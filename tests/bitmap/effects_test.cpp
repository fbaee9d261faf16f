// Effects and drawing: the row routines against the plain per-byte rules, the rounding of each
// kind of operation, Bmp clipping and transparency, Bar, lines and borders.
#include <gtest/gtest.h>

#include <vector>

#include "bitmap/dbitmap.h"
#include "bitmap/effects.h"
#include "bitmap_helpers.h"

TEST(Effects, RowsMatchThePlainRules) {
  uint32_t s = 7;
  auto next = [&] { return s = s * 1103515245u + 12345u, (s >> 1) ^ (s << 17); };
  constexpr int N = 67;  // odd, so vector loops have a tail
  for (int e = 0; e < EffectCount; e++) {
    TEffect E = TEffect(e);
    uint32_t d0[N], src[N], key = 0;
    for (int i = 0; i < N; i++) d0[i] = next(), src[i] = next();
    // Byte values at the edges of every clamp and rounding step.
    const uint8_t edge[] = {0, 1, 126, 127, 128, 254, 255};
    for (int i = 0; i < 49; i++) {
      uint8_t a = edge[i % 7], b = edge[i / 7];
      d0[i] = (d0[i] & 0xFF000000u) | a * 0x010101u;
      src[i] = (src[i] & 0xFF000000u) | b * 0x010101u;
    }
    key = src[5] & 0xFFFFFF;
    uint32_t d[N];
    auto check = [&](const char* what, auto want) {
      for (int i = 0; i < N; i++) ASSERT_EQ(d[i], want(i)) << EffectNames[e] << " " << what << " at " << i;
    };
    // The copy rows of the machine, then the plain x86-64 ones.
    for (bool plain : {false, true}) {
      UsePlainCopyRows(plain);
      std::copy(d0, d0 + N, d);
      CopyRows[e](d, src, N);
      check(plain ? "plain copy" : "copy", [&](int i) { return EffectPixelRef(E, d0[i], src[i], erDown, ntSource); });
    }
    UsePlainCopyRows(false);
    std::copy(d0, d0 + N, d);
    CopyRowsKey[e](d, src, N, key);
    check("copy key", [&](int i) { return (src[i] & 0xFFFFFF) == key ? d0[i] : EffectPixelRef(E, d0[i], src[i], erDown, ntSource); });
    std::copy(d0, d0 + N, d);
    FillRows[e](d, src[3], N);
    check("fill", [&](int i) { return EffectPixelRef(E, d0[i], src[3], erDown, ntDestination); });
    std::copy(d0, d0 + N, d);
    FillRowsKey[e](d, src[3], N, d0[9]);
    check("fill key", [&](int i) { return ((d0[i] ^ d0[9]) & 0xFFFFFF) == 0 ? d0[i] : EffectPixelRef(E, d0[i], src[3], erDown, ntDestination); });
    std::copy(d0, d0 + N, d);
    GenRows[e](d, src, N);
    check("generated", [&](int i) { return EffectPixelRef(E, d0[i], src[i], erHalfUp, ntDestination); });
    std::copy(d0, d0 + N, d);
    GenRowsKey[e](d, src, N, d0[9]);
    check("generated key", [&](int i) { return ((d0[i] ^ d0[9]) & 0xFFFFFF) == 0 ? d0[i] : EffectPixelRef(E, d0[i], src[i], erHalfUp, ntDestination); });
  }
}

// The fast rows replace divisions and clamps by byte tricks; every pair of byte values goes
// through each routine, in each of the three colour bytes, with the fourth bytes of both sides
// varied.
TEST(Effects, EveryBytePairMatchesThePlainRules) {
  constexpr int N = 65536 + 3;  // a tail after the vector blocks
  std::vector<uint32_t> d0(N), src(N), d(N);
  auto spread = [](uint32_t v, uint32_t fourth) { return v | (255 - v) << 8 | (v ^ 0x5A) << 16 | fourth << 24; };
  for (int i = 0; i < N; i++) {
    d0[i] = spread(i & 255, (i * 7) & 255);
    src[i] = spread((i >> 8) & 255, (i * 13) & 255);
  }
  for (int e = 0; e < EffectCount; e++) {
    TEffect E = TEffect(e);
    auto check = [&](const char* what, auto want) {
      for (int i = 0; i < N; i++) ASSERT_EQ(d[i], want(i)) << EffectNames[e] << " " << what << " at " << i;
    };
    for (bool plain : {false, true}) {
      UsePlainCopyRows(plain);
      d = d0;
      CopyRows[e](d.data(), src.data(), N);
      check(plain ? "plain copy" : "copy", [&](int i) { return EffectPixelRef(E, d0[i], src[i], erDown, ntSource); });
      // The blend rows leave their inputs alone and write what the copy rows leave.
      const std::vector<uint32_t> in = d0;
      std::fill(d.begin(), d.end(), 0xDEADBEEFu);
      BlendRows[e](d.data(), in.data(), src.data(), N);
      ASSERT_EQ(in, d0);
      check(plain ? "plain blend" : "blend", [&](int i) { return EffectPixelRef(E, d0[i], src[i], erDown, ntSource); });
    }
    UsePlainCopyRows(false);
    d = d0;
    GenRows[e](d.data(), src.data(), N);
    check("generated", [&](int i) { return EffectPixelRef(E, d0[i], src[i], erHalfUp, ntDestination); });
    // Fills: one colour per run of 256 destinations, so each run meets every destination byte.
    d = d0;
    for (int b = 0; b < 256; b++) FillRows[e](d.data() + 256 * b, src[256 * b], 256);
    check("fill", [&](int i) { return i < 65536 ? EffectPixelRef(E, d0[i], src[i & ~255], erDown, ntDestination) : d0[i]; });
  }
}

TEST(Effects, WorkedExamples) {
  struct Case { TEffect e; uint8_t d, s; TEffectRounding r; uint8_t want; } cases[] = {
      {ef01, 0, 255, erHalfUp, 16}, {ef01, 0, 255, erDown, 15},   {ef08, 0, 255, erHalfUp, 127},
      {ef08, 0, 255, erDown, 127},  {efAdd, 200, 100, erDown, 255}, {efSub127, 0, 255, erDown, 0},
      {efAdd127, 100, 100, erDown, 73}, {efSub, 10, 20, erDown, 0}, {ef02, 255, 0, erDown, 223},
      {ef15, 0, 255, erDown, 239},  {ef15, 0, 255, erHalfUp, 239}, {ef04, 1, 0, erHalfUp, 1},
  };
  for (auto& c : cases)
    EXPECT_EQ(EffectByteRef(c.e, c.d, c.s, c.r, ntDestination), c.want) << EffectNames[c.e] << " " << int(c.d) << " " << int(c.s);
  EXPECT_EQ(EffectByteRef(efNeg, 100, 200, erDown, ntDestination), 255);
  EXPECT_EQ(EffectByteRef(efNeg, 100, 200, erDown, ntSource), 0);
  EXPECT_EQ(EffectByteRef(efNeg, 127, 0, erDown, ntDestination), 0);

  // The same examples through the operations: Bar and Bmp round down, generated fills round up.
  TDBitmap b, src;
  b.SetSize(4, 4, clBlack);
  b.Bar(clWhite, ef01);
  EXPECT_EQ(Rgb(b, 2, 2), 0x0F0F0Fu);
  src.SetSize(4, 4, clWhite);
  b.Bar(clBlack, ef16);
  b.Bmp(0, 0, &src, ef01);
  EXPECT_EQ(Rgb(b, 3, 3), 0x0F0F0Fu);
  b.Bar(clBlack, ef16);
  TColor white[4] = {clWhite, clWhite, clWhite, clWhite};
  b.GenerateRGB(gfNone, white, ef01);
  EXPECT_EQ(Rgb(b, 1, 1), 0x101010u);
  b.Bar(clBlack, ef16);
  b.GenerateRGB(gfNone, white, ef08);
  EXPECT_EQ(Rgb(b, 1, 1), 0x7F7F7Fu);
}

TEST(Effects, NothingAndDifferenceDrawNothing) {
  TDBitmap b, src, orig;
  FillPattern(b, 9, 7);
  FillPattern(src, 4, 4, 99);
  orig.FromBitmap(b);
  TColor cs[4] = {clRed, clLime, clBlue, clWhite};
  for (TEffect e : {ef00, efDif}) {
    b.Bmp(1, 1, &src, e);
    b.Bar(clWhite, e);
    b.LineFast(0, 0, 8, 6, clWhite, e);
    b.LineFast(0, 3, 8, 3, clWhite, e);
    b.PutPixel(2, 2, clWhite, e);
    b.Border(clWhite, clBlack, 2, e);
    for (int f = 0; f < GenFuncCount; f++) b.GenerateRGB(TGenFunc(f), cs, e);
    b.Texture(&src, e);
    EXPECT_EQ(std::memcmp(b.GLData(), orig.GLData(), size_t(b.DataSize())), 0) << EffectNames[e];
  }
}

TEST(Bmp, ClippingOnBothSides) {
  TDBitmap src, d;
  FillPattern(src, 30, 5);
  d.SetSize(20, 5, clBlack);
  d.Bmp(-10, 0, &src, 2, 0, 29, 4, ef16);  // XD1 = -10: source column XS1 + 10 lands on column 0
  EXPECT_EQ(Px(d, 0, 0), Px(src, 12, 0));
  EXPECT_EQ(Px(d, 17, 4), Px(src, 29, 4));
  for (int x = 0; x < 18; x++) EXPECT_EQ(Px(d, x, 2), Px(src, x + 12, 2)) << x;
  EXPECT_EQ(Px(d, 18, 2), 0u);  // the source ended at column 29
  // The source's clip window moves the destination along.
  d.Bar(clBlack, ef16);
  src.SetRect(5, 1, 29, 4);
  d.Bmp(0, 0, &src, 0, 0, 29, 4, ef16);
  EXPECT_EQ(Px(d, 0, 0), 0u);
  EXPECT_EQ(Px(d, 5, 1), Px(src, 5, 1));
  src.SetFullRect();
  // The destination's clip window cuts rows and columns.
  d.Bar(clBlack, ef16);
  d.SetRect(3, 2, 6, 3);
  d.Bmp(0, 0, &src, ef16);
  EXPECT_EQ(Px(d, 3, 2), Px(src, 3, 2));
  EXPECT_EQ(Px(d, 7, 2), 0u);
  EXPECT_EQ(Px(d, 3, 4), 0u);
  d.SetFullRect();
  // Far outside, reversed or empty source rectangles draw nothing.
  TDBitmap before;
  before.FromBitmap(d);
  d.Bmp(25, 0, &src, ef16);
  d.Bmp(0, -8, &src, ef16);
  d.Bmp(0, 0, &src, 9, 0, 3, 4, ef16);
  d.Bmp(0, 0, &src, 40, 0, 50, 4, ef16);
  d.Bmp(0, 0, nullptr, ef16);
  TDBitmap none;
  d.Bmp(0, 0, &none, ef16);
  EXPECT_EQ(std::memcmp(d.GLData(), before.GLData(), size_t(d.DataSize())), 0);
}

TEST(Bmp, TransparentSourceShowsTheDestination) {
  TDBitmap src, d;
  src.SetSize(3, 1, clFuchsia);
  SetRgb(src, 1, 0, clYellow);
  src.GetPixelAddr(2, 0)->A = 77;  // the fourth byte does not matter for the key
  src.Transparent = true;
  src.TransparentColor = clFuchsia;
  d.SetSize(3, 1, clNavy);
  d.Bmp(0, 0, &src, ef16);
  EXPECT_EQ(Rgb(d, 0, 0), uint32_t(clNavy));
  EXPECT_EQ(Rgb(d, 1, 0), uint32_t(clYellow));
  EXPECT_EQ(Rgb(d, 2, 0), uint32_t(clNavy));
  // efNeg in Bmp tests the source byte.
  d.Bar(clWhite, ef16);
  src.Transparent = false;
  d.Bmp(0, 0, &src, efNeg);
  EXPECT_EQ(Rgb(d, 1, 0), 0xFF0000u);  // yellow = (255, 255, 0): only blue is below 127
}

TEST(Bmp, OntoItselfReadsASnapshot) {
  TDBitmap b, orig;
  FillPattern(b, 6, 6);
  orig.FromBitmap(b);
  b.Bmp(1, 1, &b, 0, 0, 4, 4, ef16);
  for (int y = 1; y < 6; y++)
    for (int x = 1; x < 6; x++) EXPECT_EQ(Px(b, x, y), Px(orig, x - 1, y - 1));
}

TEST(Bar, OrdersClipsAndSparesTheKey) {
  TDBitmap b;
  b.SetSize(5, 4, clBlack);
  b.Bar(3, 2, -4, 1, clWhite, ef16);  // reversed and partly outside
  EXPECT_EQ(b.BmpColorIn(clWhite), 8);
  EXPECT_EQ(Rgb(b, 3, 1), uint32_t(clWhite));
  EXPECT_EQ(Rgb(b, 4, 1), 0u);
  b.Bar(clRed, ef00);
  b.Bar(clNone, ef16);
  b.Bar(7, 7, 9, 9, clRed, ef16);
  EXPECT_EQ(b.BmpColorIn(clRed), 0);
  b.Transparent = true;
  b.TransparentColor = clWhite;
  b.Bar(clBlue, efAdd);
  EXPECT_EQ(b.BmpColorIn(clWhite), 8);
  EXPECT_EQ(b.BmpColorIn(clBlue), 12);
  EXPECT_EQ(Px(b, 0, 0) >> 24, 0u);  // ef16 stores the colour's four bytes
}

TEST(Lines, FastLinesFollowTheErrorTerm) {
  // Expected rows from the walk: e = 2dy - dx, step when e >= 0.
  TDBitmap b;
  b.SetSize(8, 4, clBlack);
  b.LineFast(0, 0, 7, 3, clWhite, ef16);
  std::string got;
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 8; x++) got += Rgb(b, x, y) ? '#' : '.';
    got += '\n';
  }
  EXPECT_EQ(got, "##......\n..##....\n....##..\n......##\n");
  TDBitmap r;
  r.SetSize(8, 4, clBlack);
  r.LineFast(7, 3, 0, 0, clWhite, ef16);  // drawn from the end with the smaller X: the same pixels
  EXPECT_EQ(std::memcmp(r.GLData(), b.GLData(), size_t(b.DataSize())), 0);
  TDBitmap s;
  s.SetSize(4, 8, clBlack);
  s.LineFast(0, 0, 3, 7, clWhite, ef16);
  for (int y = 0; y < 8; y++) EXPECT_EQ(Rgb(s, y / 2, y), uint32_t(clWhite)) << y;
}

TEST(Lines, AxisLinesClampAndClip) {
  TDBitmap b;
  b.SetSize(6, 3, clBlack);
  b.LineFast(-5, 1, 100, 1, clWhite, ef16);
  EXPECT_EQ(b.BmpColorIn(clWhite), 6);
  b.LineFast(-9, 0, -2, 0, clWhite, ef16);  // wholly left of the picture: nothing
  b.LineFast(2, -5, 2, -1, clWhite, ef16);
  b.LineFast(0, 7, 5, 7, clWhite, ef16);
  EXPECT_EQ(b.BmpColorIn(clWhite), 6);
  b.SetRect(2, 0, 3, 2);
  b.LineFast(0, 2, 5, 2, clRed, ef16);
  b.LineFast(-1000000000, -999999999, 1000000000, 1000000001, clBlue, ef16);  // far outside: quick
  EXPECT_EQ(b.BmpColorIn(clRed), 2);
  EXPECT_LE(b.BmpColorIn(clBlue), 2);
  // Line: other directions ignore the effect and the clip window.
  b.Line(0, 0, 5, 2, clLime, ef01);
  EXPECT_EQ(Rgb(b, 0, 0), uint32_t(clLime));
  EXPECT_EQ(Rgb(b, 5, 2), uint32_t(clLime));
  b.Line(0, 2, 5, 2, clAqua, ef16);  // horizontal: through LineFast, clipped
  EXPECT_EQ(Rgb(b, 0, 2), 0u);  // outside the clip window
  EXPECT_EQ(Rgb(b, 2, 2), uint32_t(clAqua));
}

TEST(Lines, PlotsRoundHalvesUp) {
  TDBitmap b;
  b.SetSize(3, 1, clBlack);
  b.LineFast(0, 0, 2, 0, clWhite, ef01);
  EXPECT_EQ(Rgb(b, 1, 0), 0x101010u);
  b.PutPixel(1, 0, clWhite, efNeg);  // efNeg in plots tests the destination: 16 < 127
  EXPECT_EQ(Rgb(b, 1, 0), 0xFFFFFFu);
}

TEST(Border, RingsAndCorners) {
  TDBitmap b;
  b.SetSize(2, 2, clBlack);
  b.Border(clWhite, clWhite, 2, ef16);  // Lines not below both sizes: nothing
  EXPECT_EQ(b.BmpColorIn(clBlack), 4);
  b.SetSize(5, 4, clBlack);
  b.Border(clWhite, 0x000080, 1, ef16);
  EXPECT_EQ(Rgb(b, 0, 0), uint32_t(clWhite));
  EXPECT_EQ(Rgb(b, 3, 0), uint32_t(clWhite));
  EXPECT_EQ(Rgb(b, 4, 0), 0x7F7FBFu);  // the corners take the mean, rounded down
  EXPECT_EQ(Rgb(b, 0, 3), 0x7F7FBFu);
  EXPECT_EQ(Rgb(b, 4, 3), 0x000080u);
  EXPECT_EQ(Rgb(b, 1, 3), 0x000080u);
  EXPECT_EQ(Rgb(b, 2, 2), 0u);
  b.Border(0, 0, 4, 3, clRed, clRed, 0, ef16);
  EXPECT_EQ(b.BmpColorIn(clRed), 0);
}
