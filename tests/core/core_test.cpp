// Shared helpers: hue wheel, rounding division, lightness, random ranges, text conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/colors.h"
#include "core/mathutil.h"
#include "core/programtime.h"
#include "core/random.h"
#include "core/strings.h"

// The wheel has six legs of 255 steps, 1530 in all, and one channel rises or falls by one per
// step. Indexes wrap in both directions: -1 is 1529, and 3060 + 511 is two full turns plus 511,
// one step past green towards cyan.
TEST(Spectrum, LegsAndWrap) {
  struct Case {
    int64_t i;
    TRGBA c;
  } cases[] = {{0, {255, 0, 0}},      {255, {255, 255, 0}}, {256, {254, 255, 0}}, {510, {0, 255, 0}},
               {765, {0, 255, 255}},  {1020, {0, 0, 255}},  {1275, {255, 0, 255}}, {1529, {255, 0, 1}},
               {1530, {255, 0, 0}},   {-1, {255, 0, 1}},    {3060 + 511, {0, 255, 1}}};
  for (auto& c : cases) EXPECT_EQ(SpectrumColor(c.i).Value, c.c.Value) << c.i;
}

TEST(RoundDiv, HalvesAwayFromZero) {
  EXPECT_EQ(RoundDiv(5, 2), 3);
  EXPECT_EQ(RoundDiv(-5, 2), -3);
  EXPECT_EQ(RoundDiv(4, 3), 1);
  EXPECT_EQ(RoundDiv(-4, 3), -1);
  // The product is about 4 × 10^10, beyond 32 bits, so the numerator must be handled in 64 bits.
  EXPECT_EQ(RoundDiv(1000000007LL * 40, 2000), 20000000);
}

TEST(Lightness, RaisesAndLowersBy64) {
  EXPECT_EQ(LighterColor(0x000000), 0x404040);
  // 255 - 64 = 191, which is 0xBF; raising white on the line below stops at 255 instead of
  // wrapping.
  EXPECT_EQ(DarkerColor(0xFFFFFF), 0xBFBFBF);
  EXPECT_EQ(LighterColor(0xFFFFFF), 0xFFFFFF);
  TColor l = LighterColor(0x0000FF);  // pure red keeps its hue
  EXPECT_EQ(l & 0xFF, 0xFF);
  // Red is already full, so the lightening shows up as equal amounts of green and blue.
  EXPECT_EQ((l >> 8) & 0xFF, (l >> 16) & 0xFF);
  EXPECT_GT((l >> 8) & 0xFF, 0);
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0);
}

TEST(Random, RangesHold) {
  SetRandSeed(1);
  for (int i = 0; i < 10000; ++i) {
    int32_t r = Random(7);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 7);
    // RandomM includes both ends, -3 and 3, whereas Random(7) never returns 7.
    int32_t m = RandomM(3);
    ASSERT_GE(m, -3);
    ASSERT_LE(m, 3);
    double f = Random();
    ASSERT_GE(f, 0.0);
    ASSERT_LT(f, 1.0);
  }
  EXPECT_EQ(Random(0), 0);
  SetRandSeed(42);
  int a = Random(1000000);
  SetRandSeed(42);
  EXPECT_EQ(Random(1000000), a);
}

TEST(Random, EachThreadDrawsFromItsOwnGenerator) {
  // A thread seeded as the main thread draws the same sequence, and its draws leave the main
  // thread's sequence where it was; a thread that seeds nothing still draws (not all zeros).
  SetRandSeed(7);
  std::vector<int64_t> main(8), seeded(8), unseeded(8);
  std::thread([&] {
    SetRandSeed(7);
    for (auto& v : seeded) v = Random64(INT64_MAX);
    // These values are overwritten later. The extra draws only push this thread's generator ahead,
    // so a generator shared with the main thread would give the main thread different numbers
    // below.
    for (auto& v : unseeded) v = Random64(INT64_MAX);
  }).join();
  for (auto& v : main) v = Random64(INT64_MAX);
  EXPECT_EQ(main, seeded);
  std::thread([&] {
    for (auto& v : unseeded) v = Random64(INT64_MAX);
  }).join();
  EXPECT_NE(std::count(unseeded.begin(), unseeded.end(), 0), 8);
  EXPECT_NE(unseeded[0], unseeded[1]);
}

TEST(ProgramTime, WrapsAndCutsLags) {
  // The fake clock starts 0x100 ticks before the 32-bit wrap, so adding 0x200 brings it to 0x100.
  // Only an unsigned difference still gives 0x200.
  uint32_t now = 0xFFFFFF00u;
  SetTickSource([&] { return now; });
  uint32_t lag = 0;
  SetTimeLagReporter([&](uint32_t s) { lag = s; });
  UpdateProgramTime(0);
  uint32_t t0 = ProgramTime;
  now += 0x200;  // across the 32-bit wrap
  UpdateProgramTime(0);
  EXPECT_EQ(ProgramTime - t0, 0x200u);
  now += 100;
  // A gap of 100 reaches the limit of 2 × 50, so time advances by one step of 50 and the full gap
  // is reported. The 99 ticks further down stay under the limit.
  UpdateProgramTime(50);  // exactly twice the step: cut
  EXPECT_EQ(lag, 100u);
  EXPECT_EQ(ProgramTime - t0, 0x200u + 50);
  now += 99;
  // Cleared so that the 100 from the earlier cut cannot be mistaken for a new report.
  lag = 0;
  UpdateProgramTime(50);
  EXPECT_EQ(lag, 0u);
  // Both callbacks refer to local variables of this test, so they must be removed before it
  // returns.
  SetTickSource(nullptr);
  SetTimeLagReporter(nullptr);
}

TEST(Text, Conversions) {
  // In the ANSI code page byte 0x80 is the euro sign, which takes three bytes in UTF-8.
  EXPECT_EQ(AnsiToUtf8("\x80\xE9"), "\xE2\x82\xAC\xC3\xA9");
  EXPECT_EQ(Utf8ToAnsi("\xE2\x82\xAC\xC3\xA9"), "\x80\xE9");
  EXPECT_TRUE(IsValidUtf8("abc\xC3\xA9"));
  // An overlong form of the zero character; the next line is a lone surrogate, U+D800. UTF-8
  // allows neither.
  EXPECT_FALSE(IsValidUtf8("\xC0\x80"));
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
  std::string u16 = Utf8ToUtf16LE("a\xF0\x9F\x98\x80");
  // Two bytes for "a" and four for the surrogate pair of the character beyond U+FFFF.
  EXPECT_EQ(u16.size(), 6u);
  EXPECT_EQ(Utf16LEToUtf8(u16), "a\xF0\x9F\x98\x80");
  EXPECT_EQ(SystemBytesToUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
}
