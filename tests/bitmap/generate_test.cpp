// Generated fills: pattern values at known places, the random walk, dithered fades staying
// between their ends, layout on the clipped rectangle, phase, key colour, interruption, and the
// gradient window background.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "bitmap/dbitmap.h"
#include "bitmap/generate_rows.h"
#include "bitmap_helpers.h"
#include "core/colors.h"
#include "core/random.h"

namespace {
// The stored bytes 0, 1, 2 of a pixel.
std::array<int, 3> Bytes(const TDBitmap& B, int X, int Y) {
  uint32_t v = Px(B, X, Y);
  return {int(v & 255), int((v >> 8) & 255), int((v >> 16) & 255)};
}
}  // namespace

TEST(Generate, SpectrumAcrossAWidthOf1536) {
  TDBitmap b;
  b.SetSize(1536, 2, clBlack);
  TColor c[4] = {0, 0, 0, 0};
  b.GenerateRGB(gfSpecHorz, c, ef16);
  EXPECT_EQ(Bytes(b, 0, 0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(Bytes(b, 256, 0), (std::array<int, 3>{255, 255, 0}));
  EXPECT_EQ(Bytes(b, 512, 1), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(Bytes(b, 1535, 1), (std::array<int, 3>{255, 0, 0}));  // segment 5, 9 and 7 ends
}

TEST(Generate, RandomLinesWalkFrom127) {
  SetRandSeed(5);
  TDBitmap b;
  b.SetSize(50, 4, clBlack);
  TColor c[4] = {0x010101, 0, 0, 0};
  b.GenerateRGB(gfRandomLines, c, ef16);
  int prev[3] = {127, 127, 127};
  bool moved = false;
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 50; x++) {
      auto p = Bytes(b, x, y);
      for (int k = 0; k < 3; k++) {
        EXPECT_LE(std::abs(p[k] - prev[k]), 1) << x << "," << y;  // steps of at most one, carried across rows
        moved |= p[k] != prev[k];
        prev[k] = p[k];
      }
    }
  EXPECT_TRUE(moved);
}

TEST(Generate, FadesStayBetweenTheirEnds) {
  SetRandSeed(9);
  TDBitmap b;
  b.SetSize(101, 37, clBlack);
  TColor c[4] = {0x000000, 0xFFFFFF, 0x204060, 0x6080A0};
  b.GenerateRGB(gfFadeHorz, c, ef16);
  EXPECT_EQ(Bytes(b, 0, 5), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(Bytes(b, 100, 5), (std::array<int, 3>{255, 255, 255}));
  long sum = 0;
  for (int y = 0; y < 37; y++) {
    auto p = Bytes(b, 30, y);  // 30 × 255 / 100 = 76.5: dithered between 76 and 77
    EXPECT_TRUE(p[0] == 76 || p[0] == 77);
    sum += p[0];
  }
  EXPECT_GT(sum, 37 * 76);
  EXPECT_LT(sum, 37 * 77);
  b.GenerateRGB(gfFadeVert, c, ef16);
  EXPECT_EQ(Bytes(b, 7, 0), (std::array<int, 3>{0x20, 0x40, 0x60}));  // stored B, G, R
  EXPECT_EQ(Bytes(b, 7, 36), (std::array<int, 3>{0x60, 0x80, 0xA0}));
  b.GenerateRGB(gfFade2x, c, ef16);
  auto corner = Bytes(b, 100, 36);  // mean of the column end (255) and the row end
  EXPECT_EQ(corner, (std::array<int, 3>{(255 + 0x60) / 2, (255 + 0x80) / 2, (255 + 0xA0) / 2}));
}

// gfFade2x's tables are each entry's (a + a draw in [0, n)) div n, drawn in entry and byte order:
// rising and falling bytes, one-pixel sides (n = 1) and long ones.
TEST(Generate, Fade2xTablesAreTheDitheredQuotients) {
  const struct { int W, H; } sizes[] = {{1, 1}, {2, 3}, {7, 5}, {300, 2}, {3, 257}};
  TColor c[4] = {0x10FF00, 0xF00180, 0x00FFFF, 0x807F01};
  auto byte = [](uint32_t v, int k) { return int64_t(v >> (8 * k) & 255); };
  for (auto [W, H] : sizes) {
    TDBitmap b;
    b.SetSize(W, H, clBlack);
    SetRandSeed(77);
    b.GenerateRGB(gfFade2x, c, ef16);
    uint32_t cv[4];
    for (int j = 0; j < 4; j++) cv[j] = b.ColorToRGBStack(c[j]).Value;
    SetRandSeed(77);
    auto table = [&](int64_t count, uint32_t from, uint32_t to) {
      const int64_t nm = count < 2 ? 1 : count - 1;
      std::vector<uint32_t> t(size_t(count), 0);
      for (int64_t i = 0; i < count; i++)
        for (int k = 0; k < 3; k++)
          t[size_t(i)] |= uint32_t(((nm - i) * byte(from, k) + i * byte(to, k) + Random64(nm)) / nm) << (8 * k);
      return t;
    };
    std::vector<uint32_t> col = table(W, cv[0], cv[1]), row = table(H, cv[2], cv[3]);
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) {
        uint32_t want = 0;
        for (int k = 0; k < 3; k++) want |= uint32_t((byte(col[size_t(x)], k) + byte(row[size_t(y)], k)) / 2) << (8 * k);
        ASSERT_EQ(Px(b, x, y) & 0x00FFFFFFu, want) << W << " x " << H << " at " << x << ", " << y;
      }
  }
}

// The dithered fades' chances are rounded to 1/256; a chance that rounds to one moves into the
// pixel's base, and the fourth byte never gains.
TEST(GeneratedRows, ChancesRoundToWholeBytes) {
  const struct { uint64_t R, D; uint32_t Base, WantBase, WantThr; } cases[] = {
      {0, 7, 0x050505, 0x050505, 0x80808080},       // no chance: nothing is below -128
      {1, 1000, 0x050505, 0x050505, 0x80808080},    // 0.256 / 256 rounds to nothing
      {1, 2, 0x050505, 0x050505, 0x80000000},       // one half: below 0, 128 of 256 bytes
      {3, 1000, 0x050505, 0x050505, 0x80818181},    // 0.768 / 256 rounds to 1 / 256
      {999, 1000, 0x050505, 0x060606, 0x80808080},  // 255.74 / 256 rounds to a certainty
      {999, 1000, 0x05FF05, 0x06FF06, 0x80808080},  // a byte already at 255 stays there
  };
  for (const auto& c : cases) {
    uint64_t rem[3] = {c.R, c.R, c.R};
    uint32_t base = c.Base;
    EXPECT_EQ(TDitherColumns::Thresholds(base, rem, c.D), c.WantThr) << c.R << " / " << c.D;
    EXPECT_EQ(base, c.WantBase) << c.R << " / " << c.D;
  }
}

TEST(Generate, PlainFieldsAndKeyColour) {
  TDBitmap b;
  b.SetSize(6, 3, clBlack);
  TColor c[4] = {0x00C08040, 0, 0, 0};
  b.GenerateRGB(gfNone, c, ef16);
  EXPECT_EQ(Rgb(b, 5, 2), 0xC08040u);
  b.Bar(clBlack, ef16);
  SetRgb(b, 2, 1, clWhite);
  b.Transparent = true;
  b.TransparentColor = clWhite;
  b.GenerateRGB(gfNone, c, ef08);  // halves the distance to C0, but spares the key colour
  EXPECT_EQ(Rgb(b, 0, 0), 0x604020u);
  EXPECT_EQ(Rgb(b, 2, 1), uint32_t(clWhite));
}

TEST(Generate, LaidOutOnTheVisiblePartWithPhase) {
  TDBitmap whole, part;
  whole.SetSize(40, 20, clBlack);
  part.SetSize(40, 20, clBlack);
  TColor c[4] = {clRed, clBlue, clLime, clWhite};
  // The part inside the clip window (10..29 × 5..14) is laid out as its own 20 × 10 picture.
  TDBitmap small;
  small.SetSize(20, 10, clBlack);
  small.GenerateRGB(gfTriaHorz, c, ef16);
  part.SetRect(10, 5, 29, 14);
  part.GenerateRGBEx(-5, -5, 60, 60, gfTriaHorz, c, ef16, 0);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 20; x++) ASSERT_EQ(Px(part, x + 10, y + 5), Px(small, x, y));
  EXPECT_EQ(Px(part, 9, 5), 0u);
  // Phase shifts rows and columns alike, wrapping; a negative phase counts back.
  TDBitmap shifted;
  shifted.SetSize(20, 10, clBlack);
  shifted.GenerateRGBEx(0, 0, 19, 9, gfTriaHorz, c, ef16, 3);
  EXPECT_EQ(Px(shifted, 0, 0), Px(small, 3, 3));
  EXPECT_EQ(Px(shifted, 18, 8), Px(small, 1, 1));
  shifted.GenerateRGBEx(0, 0, 19, 9, gfTriaHorz, c, ef16, -1);
  EXPECT_EQ(Px(shifted, 0, 0), Px(small, 19, 9));
}

// The triangle and in-out fades pixel for pixel against their formulas, on odd and one-pixel
// sizes and with phases that wrap both ways.
TEST(Generate, TrianglesAndInOutFadesFollowTheirFormulas) {
  TColor c[4] = {0x10FF00, 0xF00180, 0x00FFFF, 0x807F01};
  const struct { int W, H, Phase; } cases[] = {{1, 1, 0}, {2, 3, 0}, {37, 19, 0}, {64, 5, 7}, {9, 40, -3}};
  auto clamp = [](int64_t v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  for (TGenFunc f : {gfTriaHorz, gfTriaVert, gfFadeIOH, gfFadeIOV, gfFade2xx})
    for (auto [W, H, Phase] : cases) {
      TDBitmap b;
      b.SetSize(W, H, clBlack);
      b.GenerateRGBEx(0, 0, W - 1, H - 1, f, c, ef16, Phase);
      uint32_t cv[4];
      for (int j = 0; j < 4; j++) cv[j] = b.ColorToRGBStack(c[j]).Value;
      auto byte = [&](int j, int k) { return int64_t(cv[j] >> (8 * k) & 255); };
      const int64_t Wm = W < 2 ? 1 : W - 1, Hm = H < 2 ? 1 : H - 1;
      for (int r = 0; r < H; r++)
        for (int col = 0; col < W; col++) {
          const int64_t x = ((int64_t(Phase) + col) % W + W) % W, y = ((int64_t(Phase) + r) % H + H) % H;
          int64_t p[3];
          if (f == gfTriaHorz) {
            p[0] = 355 - x * 256 / W - y * 256 / H;
            p[1] = 320 - (Hm - y) * 256 / H - std::abs(2 * x - Wm) * 128 / W;
            p[2] = 355 - (Wm - x) * 256 / W - y * 256 / H;
          } else if (f == gfTriaVert) {
            p[0] = 355 - x * 256 / W - y * 256 / H;
            p[1] = 320 - (Wm - x) * 256 / W - std::abs(y - Hm / 2) * 256 / H;
            p[2] = 355 - (Hm - y) * 256 / H - x * 256 / W;
          } else {
            const int64_t a = std::abs(2 * W - 2 - 2 * x), bb = std::abs(2 * H - 2 - 2 * y);
            for (int k = 0; k < 3; k++)
              p[k] = f == gfFadeIOH   ? a * byte(1, k) / (2 * W) + bb * byte(0, k) / (2 * H)
                     : f == gfFadeIOV ? (2 * W - a) * byte(3, k) / (2 * W) + (2 * H - bb) * byte(2, k) / (2 * H)
                                      : (a * byte(1, k) + (2 * W - a) * byte(3, k)) / (2 * W) +
                                            (bb * byte(0, k) + (2 * H - bb) * byte(2, k)) / (2 * H);
          }
          const uint32_t want = clamp(p[0]) | clamp(p[1]) << 8 | clamp(p[2]) << 16;
          ASSERT_EQ(Px(b, col, r) & 0xFFFFFFu, want)
              << GenFuncNames[f] << " " << W << " x " << H << " phase " << Phase << " at " << col << ", " << r;
        }
    }
}

TEST(Generate, EveryPatternFillsAndStopsOnRequest) {
  SetRandSeed(3);
  TColor c[4] = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
  for (int f = 0; f < GenFuncCount; f++) {
    TDBitmap b;
    b.SetSize(33, 17, clNone);
    b.Bar(0x00FFFFFF, ef16);
    b.GenerateRGB(TGenFunc(f), c, ef16);
    for (int y = 0; y < 17; y++) EXPECT_EQ(Px(b, 0, y) >> 24, 0u) << GenFuncNames[f];
    int rows = 0;
    b.Bar(clBlack, ef16);
    b.GenerateRGB(TGenFunc(f), c, ef16, [&](int p) {
      EXPECT_EQ(p, rows * 1024 / 17);
      return ++rows == 4;
    });
    EXPECT_EQ(Rgb(b, 5, 3), 0u) << GenFuncNames[f];  // the fourth row was not drawn
  }
}

TEST(FormBitmap, GradientOfTheFormColour) {
  ResetFormTexture();
  SetFormTextureFolder("/nonexistent-folder/");
  TDBitmap b;
  b.SetSize(50, 30, clBlack);
  b.FormBitmap(clBtnFace);
  TColor light = LighterColor(ColorToRGB(clBtnFace)), dark = DarkerColor(ColorToRGB(clBtnFace));
  EXPECT_EQ(Rgb(b, 0, 0), uint32_t(light));  // both tables start at the lighter colour
  EXPECT_EQ(Rgb(b, 49, 29), uint32_t(dark));
  SetFormTextureFolder("");
}

// The vector rows of gfFade2x and of the dithered fades, on the AVX2 and the SSE2 loops.
TEST(GeneratedRows, FloorMeanOfEveryBytePair) {
  constexpr int N = 256 + 5;  // a tail after the vector blocks
  std::vector<uint32_t> notCol(N), out(N);
  for (int i = 0; i < N; i++) notCol[i] = ~(uint32_t(i & 255) * 0x01010101u);
  for (bool plain : {false, true}) {
    UsePlainGeneratedRows(plain);
    for (int b = 0; b < 256; b++) {
      uint32_t row = uint32_t(b) | uint32_t(255 - b) << 8 | uint32_t(b ^ 0x5A) << 16 | 0xAB000000u;
      FadeMeanRow(out.data(), notCol.data(), ~row, N);
      for (int i = 0; i < N; i++) {
        uint32_t a = ~notCol[i], want = 0;
        for (int k = 0; k < 3; k++) want |= ((((a >> (8 * k)) & 255) + ((row >> (8 * k)) & 255)) / 2) << (8 * k);
        ASSERT_EQ(out[i], want) << "plain " << plain << " row byte " << b << " column " << i;
      }
    }
  }
  UsePlainGeneratedRows(false);
}

TEST(GeneratedRows, DitherKeepsEachColumnsQuotientAndChance) {
  // 29 columns: vector blocks and a tail on both loops.
  constexpr int N = 29, Rows = 2000;
  constexpr uint64_t D = 1000;
  auto setUp = [&](TDitherColumns& d) {
    SetRandSeed(21);
    d.Init(N);
    for (int j = 0; j < N; j++) {
      // Column j: quotient j in every byte; chances 0, j/29 and 999/1000 of one more in bytes 0, 1, 2.
      uint64_t rem[3] = {0, uint64_t(j) * D / N, D - 1};
      d.SetColumn(j, uint32_t(j) * 0x010101u, rem, D);
    }
  };
  TDitherColumns fast, plain;
  setUp(fast);
  setUp(plain);
  std::vector<long> ones1(N), ones2(N);
  uint32_t a[N], b[N], previous[N] = {};
  int repeats = 0;  // rows whose pixels equal the row before
  for (int r = 0; r < Rows; r++) {
    fast.Row(a);
    repeats += std::equal(a, a + N, previous);
    std::copy(a, a + N, previous);
    UsePlainGeneratedRows(true);
    plain.Row(b);
    UsePlainGeneratedRows(false);
    for (int j = 0; j < N; j++) {
      ASSERT_EQ(a[j], b[j]) << "row " << r << " column " << j;  // the same pixels on both loops
      ASSERT_EQ(a[j] & 0xFF0000FFu, uint32_t(j)) << "row " << r << " column " << j;  // no chance, nothing added
      int g = int(a[j] >> 8 & 255) - j, r2 = int(a[j] >> 16 & 255) - j;
      ASSERT_TRUE((g == 0 || g == 1) && (r2 == 0 || r2 == 1)) << "row " << r << " column " << j;
      ones1[j] += g, ones2[j] += r2;
    }
  }
  for (int j = 0; j < N; j++) {
    double p = double(uint64_t(j) * D / N) / D;  // four standard deviations and a little
    EXPECT_NEAR(double(ones1[j]) / Rows, p, 4 * std::sqrt(p * (1 - p) / Rows) + 0.002) << "column " << j;
    EXPECT_EQ(ones2[j], Rows) << "column " << j;  // 999/1000 rounds to a certainty
  }
  EXPECT_LE(repeats, 2);
  // A row with one quotient and chance everywhere.
  uint64_t half[3] = {1, 1, 0};
  long sum = 0;
  for (int r = 0; r < 200; r++) {
    fast.EvenRow(a, 0x050505u, half, 2);
    for (int j = 0; j < N; j++) {
      ASSERT_EQ(a[j] & 0xFFFF0000u, 0x050000u);
      sum += (a[j] & 255) - 5;
    }
  }
  EXPECT_NEAR(double(sum) / (200 * N), 0.5, 0.03);
}
