// The Stars saver: brightness and point size by distance (in numbers and on real pixels), the
// flight with its respawn rule, a long run with large frame times, and a rendered frame.
#include <gtest/gtest.h>

#include <cmath>

#include "core/random.h"
#include "platform/platform.h"
#include "savers/stars.h"
#include "starsfixture.h"

TEST(StarBrightness, DistanceRules) {
  struct Case {
    float D;
    int Grey;
    float Size;
  } cases[] = {
      {0, 255, 2},         {20, 255, 2},          // exactly 20 is still near
      {20.001f, 255, 1},   {64, 255, 1},          // 64 or nearer: full white
      {64.5f, 254, 1},     {65, 254, 1},          // 254.5 rounds to even
      {250.5f, 68, 1},     {251.5f, 68, 1},       // halves go to the even neighbour
      {318.49f, 1, 1},     {318.5f, 0, 1},        // 0.5 rounds to 0: not drawn
      {319, 0, 1},         {5000, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TStarsSaver::StarBrightness(c.D), c.Grey) << c.D;
    EXPECT_EQ(TStarsSaver::StarPointSize(c.D), c.Size) << c.D;
  }
  EXPECT_EQ(TStarsSaver::StarBrightness(std::nanf("")), 0);
}

TEST_F(StarsTest, CreateInitializeAndCamera) {
  TStarsSaver s;
  EXPECT_TRUE(s.Mode2D);
  s.Initialize();
  for (int i = 0; i < StarCount; ++i)
    for (float v : {s.stX[i], s.stY[i], s.stZ[i]}) {
      ASSERT_EQ(v, std::trunc(v));
      ASSERT_LE(std::fabs(v), 255);
    }
  s.Clock = 7 * PerformanceFrequency();
  s.SetCamera();
  EXPECT_EQ(s.UserX, 0);
  EXPECT_EQ(s.UserY, 0);
  EXPECT_EQ(s.UserZ, 0);
  EXPECT_EQ(s.UserAngleXZ, 0);
  EXPECT_EQ(s.UserAngleY, 0);
}

TEST_F(StarsTest, FlightAndRespawn) {
  TStarsSaver s;
  s.Initialize();
  const int64_t f = PerformanceFrequency();
  struct Case {
    float Z;
    int64_t Elapsed;
    float After;  // NAN: respawned
  } cases[] = {
      {10, 0, 10},                 // no frame time: no flight
      {10, f / 4, -15},            // 100 units per second
      {-254.5f, f / 100, -255.5f}, // still above -255: keeps flying past it
      {-255, 0, NAN},              // exactly -255 is respawned, even without frame time
      {-900, f, NAN},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < StarCount; ++i) s.stZ[i] = 300;
    s.stX[5] = 17, s.stY[5] = -3, s.stZ[5] = c.Z;
    s.ElapsedTime = c.Elapsed;
    s.Step();
    if (std::isnan(c.After)) {
      EXPECT_GE(s.stZ[5], 255) << c.Z;
      EXPECT_LE(s.stZ[5], 255 + 767) << c.Z;
      EXPECT_EQ(s.stZ[5], std::trunc(s.stZ[5]));
      EXPECT_LE(std::fabs(s.stX[5]), 255);
      EXPECT_LE(std::fabs(s.stY[5]), 255);
    } else {
      EXPECT_FLOAT_EQ(s.stZ[5], c.After) << c.Z;
      EXPECT_EQ(s.stX[5], 17);
    }
  }
}

TEST_F(StarsTest, LongRunWithLargeFrameTimesStaysInItsBox) {
  // Each star's next state depends on its own state only, so a box that holds after every step
  // holds for ever: respawns land in [255, 1022], a flight step takes at most 100 · 10 units.
  TStarsSaver s;
  s.Initialize();
  const int64_t f = PerformanceFrequency();
  for (int n = 0; n < 100000; ++n) {
    s.ElapsedTime = Random64(10 * f + 1);
    s.Step();
    if (n % 1000 != 0) continue;
    for (int i = 0; i < StarCount; ++i) {
      ASSERT_TRUE(std::isfinite(s.stZ[i]));
      ASSERT_GT(s.stZ[i], -255 - 1000.0f);
      ASSERT_LE(s.stZ[i], 1022);
      ASSERT_LE(std::fabs(s.stX[i]), 255);
    }
  }
}

TEST_F(StarsTest, EveryStarStaysInItsBoxForAMillionSteps) {
  // The field's step is this rule for each star on its own; a million steps of 4096 stars are
  // out of a test's reach, a million steps of a handful of stars are not.
  const double f = double(PerformanceFrequency());
  float x[16], y[16], z[16];
  for (int i = 0; i < 16; ++i) x[i] = y[i] = 0, z[i] = float(RandomM(255));
  for (int n = 0; n < 1000000; ++n) {
    // Frame times from 0 to 10 s, the ends included now and then.
    const int64_t r = Random64(64);
    const int64_t t = r == 0 ? 0 : r == 1 ? int64_t(10 * f) : Random64(int64_t(10 * f) + 1);
    const double move = 100.0 * double(t) / f;
    for (int i = 0; i < 16; ++i) {
      TStarsSaver::FlyStar(x[i], y[i], z[i], move);
      ASSERT_TRUE(z[i] > -255 - 1000.5f && z[i] <= 1022) << n << " " << z[i];
      ASSERT_TRUE(std::fabs(x[i]) <= 255 && std::fabs(y[i]) <= 255) << n;
    }
  }
}

TEST_F(StarsTest, OneStarOnPixelsBySizeAndGrey) {
  TTestWindow w(160, 100);
  w.SwitchMode(smStars);
  auto& s = static_cast<TStarsSaver&>(*w.Saver);
  HideOverlay();
  struct Case {
    float Z;
    int Pixels, Grey;
  } cases[] = {{10, 4, 255}, {20, 4, 255}, {30, 1, 255}, {200, 1, 119}, {318.5f, 0, 0}};
  for (const Case& c : cases) {
    for (int i = 0; i < StarCount; ++i) s.stX[i] = 1000, s.stY[i] = 0, s.stZ[i] = 0;  // too far: not drawn
    s.stX[9] = 0, s.stZ[9] = c.Z;
    std::vector<uint8_t> px = w.Frame();
    int lit = 0;
    for (size_t p = 0; p < px.size(); p += 4)
      if (px[p] || px[p + 1] || px[p + 2]) {
        ++lit;
        EXPECT_EQ(px[p], c.Grey) << c.Z;
        EXPECT_EQ(px[p + 1], c.Grey);
        EXPECT_EQ(px[p + 2], c.Grey);
      }
    EXPECT_EQ(lit, c.Pixels) << c.Z;
  }
}

TEST_F(StarsTest, FrameIsMostlyBlackWithGreyAndWhitePoints) {
  TTestWindow w(320, 200);
  w.SwitchMode(smStars);
  HideOverlay();
  for (int frame = 0; frame < 3; ++frame) w.Tick(PerformanceFrequency() / 25);
  std::vector<uint8_t> px = w.Frame();
  int black = 0, white = 0, coloured = 0;
  for (size_t p = 0; p < px.size(); p += 4) {
    if (px[p] == 0 && px[p + 1] == 0 && px[p + 2] == 0) ++black;
    if (px[p] != px[p + 1] || px[p] != px[p + 2]) ++coloured;
    if (px[p] > 200) ++white;
  }
  const int total = 320 * 200;
  EXPECT_GT(black, total * 95 / 100);
  EXPECT_GT(white, 10);
  EXPECT_EQ(coloured, 0);
}
