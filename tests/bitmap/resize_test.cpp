// Area-averaging resample: exact weights, rounding, the transparent majority rule, interruption
// and the OpenGL texture preparation.
#include <gtest/gtest.h>

#include <algorithm>

#include "bitmap/dbitmap.h"
#include "bitmap_helpers.h"

// The plain two-dimensional area average, written straight from the rule.
static uint32_t ReferencePixel(const TDBitmap& S, uint64_t NX, uint64_t NY, uint64_t i, uint64_t c, int K, bool keyed) {
  uint64_t W = S.Width(), H = S.Height(), sum[3] = {0, 0, 0}, key = 0;
  for (uint64_t y = 0; y < H; y++)
    for (uint64_t x = 0; x < W; x++) {
      int64_t ow = std::min((x + 1) * NX, (i + 1) * W) - int64_t(std::max(x * NX, i * W));
      int64_t oh = std::min((y + 1) * NY, (c + 1) * H) - int64_t(std::max(y * NY, c * H));
      if (ow <= 0 || oh <= 0) continue;
      uint32_t p = Px(S, int(x), int(y));
      for (int k = 0; k < 3; k++) sum[k] += ((p >> (8 * k)) & 255) * uint64_t(ow * oh);
      if (keyed && int(p & 0xFFFFFF) == K) key += uint64_t(ow * oh);
    }
  uint64_t area = W * H;
  if (keyed && key >= area / 2) return uint32_t(K);
  uint32_t r = 0;
  for (int k = 0; k < 3; k++) r |= uint32_t((2 * sum[k] + area) / (2 * area)) << (8 * k);
  return r;
}

TEST(Resize, ThreeByThreeToTwoByTwoAreas) {
  TDBitmap s;
  s.SetSize(3, 3, clBlack);
  // Only the centre pixel is lit: each target pixel overlaps it with area 1 of 9 (source
  // pixel 4 units, target 9), and the corner pixels with area 4, the edges with 2.
  s.GetPixelAddr(1, 1)->Value = 0x00900000;  // byte 2 = 144
  s.GetPixelAddr(0, 0)->Value = 0x00000090;  // byte 0 = 144, top-left corner only
  s.GetPixelAddr(1, 0)->Value = 0x00009000;  // byte 1, top edge
  TDBitmap t;
  t.Resize(2, 2, &s);
  ASSERT_EQ(t.Width(), 2);
  // (0, 0): corner 144·4/9 = 64, edge 144·2/9 = 32, centre 144·1/9 = 16.
  EXPECT_EQ(Px(t, 0, 0), 0x00102040u);
  EXPECT_EQ(Px(t, 1, 1), 0x00100000u);
  EXPECT_EQ(Px(t, 1, 0), 0x00102000u);
  // Halves round up: one pixel of 1 over area 9·... 3 → 2: weights (2,1) per axis in thirds.
  TDBitmap h;
  h.SetSize(2, 1, clBlack);
  h.GetPixelAddr(0, 0)->Value = 1;
  TDBitmap o;
  o.Resize(1, 1, &h);
  EXPECT_EQ(Px(o, 0, 0), 1u);  // 1/2 rounds up
}

TEST(Resize, MatchesTheTwoDimensionalSum) {
  struct Case { int w, h, nx, ny; bool keyed; } cases[] = {
      {17, 11, 5, 4, false}, {5, 4, 17, 11, false}, {13, 7, 13, 3, false}, {9, 9, 4, 4, true}, {1, 1, 3, 2, false}, {31, 2, 7, 5, true}};
  for (auto& c : cases) {
    TDBitmap s;
    FillPattern(s, c.w, c.h, uint32_t(c.w * 31 + c.h));
    int K = 0x112233;
    if (c.keyed) {
      s.Transparent = true;
      s.TransparentColor = 0x332211;  // stored as B, G, R: 0x112233
      for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++)
          if ((x + y) % 3 != 0) s.GetPixelAddr(x, y)->Value = uint32_t(K);
    }
    TDBitmap t;
    t.Resize(uint32_t(c.nx), uint32_t(c.ny), &s);
    EXPECT_EQ(t.Transparent, c.keyed);
    for (int y = 0; y < c.ny; y++)
      for (int x = 0; x < c.nx; x++)
        ASSERT_EQ(Px(t, x, y), ReferencePixel(s, uint64_t(c.nx), uint64_t(c.ny), uint64_t(x), uint64_t(y), K, c.keyed))
            << c.w << "x" << c.h << " -> " << c.nx << "x" << c.ny << " at " << x << "," << y;
  }
}

// Each size takes a different way of summing and dividing (small pictures, pictures of 2^22
// pixels and more, sums beyond 32 bits). Averages that are exactly a half must round up, and the
// largest sums must stay exact, in every one of them.
TEST(Resize, ExactHalvesAndFullSumsInEverySizeRange) {
  struct Case { int w, h; } sizes[] = {{2, 1}, {1448, 1448}, {2048, 2048}, {4000, 3000}, {4096, 4100}};
  for (auto& c : sizes) {
    TDBitmap s, t;
    s.SetSize(c.w, c.h, clNone);
    for (uint32_t k : {0u, 127u, 254u}) {
      // The left half k, the right half k + 1 in every byte: the average is k + 1/2.
      for (int y = 0; y < c.h; y++) {
        auto* row = reinterpret_cast<uint32_t*>(s.GetPixelAddr(0, y));
        for (int x = 0; x < c.w; x++) row[x] = (x < c.w / 2 ? k : k + 1) * 0x010101u;
      }
      t.Resize(1, 1, &s);
      ASSERT_EQ(Px(t, 0, 0), (k + 1) * 0x010101u) << c.w << "x" << c.h << " k=" << k;
    }
    for (int y = 0; y < c.h; y++) {
      auto* row = reinterpret_cast<uint32_t*>(s.GetPixelAddr(0, y));
      std::fill(row, row + c.w, 0xFFFFFFFFu);
    }
    t.Resize(3, 2, &s);
    for (int y = 0; y < 2; y++)
      for (int x = 0; x < 3; x++) ASSERT_EQ(Px(t, x, y) & 0xFFFFFF, 0xFFFFFFu) << c.w << "x" << c.h;
  }
}

TEST(Resize, TransparentMajorityGivesTheKey) {
  TDBitmap s;
  s.SetSize(2, 2, clWhite);
  s.Transparent = true;
  s.TransparentColor = clFuchsia;
  SetRgb(s, 0, 0, clFuchsia);
  SetRgb(s, 1, 0, clFuchsia);  // exactly half transparent
  TDBitmap t;
  t.Resize(1, 1, &s);
  EXPECT_EQ(Rgb(t, 0, 0), uint32_t(clFuchsia));
  SetRgb(s, 1, 0, clBlack);  // a quarter: averaged with the key's own bytes
  t.Resize(1, 1, &s);
  EXPECT_EQ(Rgb(t, 0, 0), 0x00BF80BFu);  // (255+0+255+255)/4 = 191.25, (0+0+255+255)/4 = 127.5 -> 128
}

TEST(Resize, SpecialCasesAndInterrupt) {
  TDBitmap s, t;
  FillPattern(s, 6, 6);
  t.Resize(0, 5, &s);
  EXPECT_TRUE(t.Empty());  // a zero size does nothing
  t.Resize(6, 6, &s);       // same size: a copy
  EXPECT_EQ(std::memcmp(t.GLData(), s.GLData(), size_t(s.DataSize())), 0);
  TDBitmap empty;
  empty.Resize(3, 2);
  EXPECT_EQ(empty.Width(), 3);
  std::vector<int> progress;
  t.SetSize(3, 4, clLime);
  t.Resize(3, 4, &s, [&](int p) {
    progress.push_back(p);
    return progress.size() == 3;
  });
  EXPECT_EQ(progress, (std::vector<int>{0, 256, 512}));
  EXPECT_NE(Rgb(t, 0, 1), uint32_t(clLime));
  EXPECT_EQ(Rgb(t, 0, 2), uint32_t(clLime));  // rows after the stop are left as they were
  TDBitmap self;
  FillPattern(self, 4, 4);
  TDBitmap expect;
  expect.Resize(2, 2, &self);
  self.Resize(2, 2);  // resampling itself goes through a temporary
  EXPECT_EQ(std::memcmp(self.GLData(), expect.GLData(), 16), 0);
}

TEST(Resize, GLSetSize) {
  struct Case { int w, h, ew, eh; } cases[] = {{3000, 500, 750, 125}, {1024, 1024, 1024, 1024}, {1025, 3, 512, 1}, {4000, 1, 4000 / 4, 0}};
  for (auto& c : cases) {
    TDBitmap b;
    b.SetSize(c.w, c.h, 0x010203);
    b.GLSetSize();
    if (c.eh == 0) {  // halving reached zero: the size stays, only red and blue are swapped
      EXPECT_EQ(b.Width(), c.w);
      EXPECT_EQ(Px(b, 0, 0), 0x00010203u);
      continue;
    }
    EXPECT_EQ(b.Width(), c.ew);
    EXPECT_EQ(b.Height(), c.eh);
    EXPECT_EQ(Px(b, 0, 0), 0x00010203u);  // stored B, G, R = 03 02 01 became R, G, B
    EXPECT_FALSE(b.ChangeRB);
  }
}
