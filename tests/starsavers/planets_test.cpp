// The Planets saver: body set-up, forces and the integration step with its random draws, the
// sun's surface blend, the circling camera, sphere detail, rings and the sun on real pixels,
// shared pictures and per-instance uploads, missing pictures, and a long run with large frame
// times.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "bitmap/dbitmap.h"
#include "core/random.h"
#include "platform/platform.h"
#include "savers/stars.h"
#include "starsfixture.h"

namespace {
struct PlanetsTest : StarsTest {
  void SetUp() override {
    StarsTest::SetUp();
    TPlanetsSaver::FreePlanetPictures();
  }
  void TearDown() override {
    TPlanetsSaver::FreePlanetPictures();
    StarsTest::TearDown();
  }
  // A sun picture of W × H pixels whose bytes are all V (the sun's picture only, no files read).
  static void SmallSun(int W, int H, uint8_t V) {
    for (auto& b : PlanetBitmaps) b = std::make_unique<TDBitmap>();
    PlanetBitmaps[0]->SetSize(W, H, clBlack);
    std::memset(static_cast<void*>(PlanetBitmaps[0]->GLData()), V, size_t(W) * H * 4);
  }
  // Every planet but Keep far away, the sun far behind a viewer on the +Z axis (lighting the
  // side facing it), and every star out of sight.
  static void Isolate(TPlanetsSaver& S, int Keep) {
    for (int i = 0; i < PlanetCount; ++i) {
      if (i == Keep) continue;
      float* p = S.Planets[i].Pos;
      p[0] = i == 0 ? 0 : 1e12f * float(i + 1), p[1] = i == 0 ? 0 : 1e12f, p[2] = i == 0 ? 2e8f : 0;
    }
    for (int i = 0; i < StarCount; ++i) S.stX[i] = 5000;
  }
};
}  // namespace

TEST_F(PlanetsTest, InitializePlacesTheBodies) {
  SmallSun(2, 2, 0);
  TPlanetsSaver s;
  s.Initialize();
  EXPECT_EQ(s.PlanetAngleX, 0);
  EXPECT_EQ(s.PlanetAngleY, 0);
  const double m0 = 4.18879020478639 * 2500000.0 * 2500000.0 * 2500000.0;
  EXPECT_FLOAT_EQ(s.Planets[0].Mass, float(m0));
  EXPECT_EQ(s.Planets[0].Speed[1], 0);  // the sun starts at rest
  for (int i = 0; i < PlanetCount; ++i) {
    const TPlanet& p = s.Planets[i];
    double r = PlanetRadius[i];
    EXPECT_FLOAT_EQ(p.Mass, float(4.18879020478639 * r * r * r)) << i;
    EXPECT_EQ(p.Pos[0], float(PlanetDistance[i]));
    EXPECT_EQ(p.Pos[1], 0);
    EXPECT_EQ(p.Speed[0], 0);
    EXPECT_EQ(p.Speed[2], 0);
    EXPECT_EQ(p.Force[0], 0);
    if (i > 0) {  // (1/3)^(i-1) · 3e-16 · m0 · x under the root
      double v2 = std::pow(1.0 / 3, i - 1) * 3e-16 * double(s.Planets[0].Mass) * double(p.Pos[0]);
      EXPECT_FLOAT_EQ(p.Speed[1], float(std::sqrt(v2))) << i;
    }
  }
  // Mercury starts close to a circular orbit: v² / r = 3e-16 · m0 comes within one percent of
  // the sun's pull 0.01 · m0 / r² at Mercury's distance (the outer bodies start slower).
  double pull = 0.01 * double(s.Planets[0].Mass) / (5790000.0 * 5790000.0);
  double v = s.Planets[1].Speed[1];
  EXPECT_NEAR(v * v / 5790000.0, pull, pull * 1e-2);
}

TEST_F(PlanetsTest, ForcesComeFromOldPositionsAndSkipOverlaps) {
  SmallSun(1, 1, 0);
  TPlanetsSaver s;
  s.Initialize();
  Isolate(s, 1);
  s.Planets[0].Pos[2] = 0;  // the sun back at the origin
  const float x1 = 4e6f;
  s.Planets[1].Pos[0] = x1;
  s.ElapsedTime = 0;
  s.Step();
  // Mercury and the sun pull each other along X; the far bodies add next to nothing.
  double m0 = s.Planets[0].Mass, m1 = s.Planets[1].Mass, d = x1;
  double f = 3e-16 * m0 * m1 / (3e-14 * d * d * d) * d;
  EXPECT_NEAR(s.Planets[1].Force[0], -f, f * 1e-5);
  EXPECT_NEAR(s.Planets[0].Force[0], f, f * 1e-5);
  EXPECT_EQ(s.Planets[1].Pos[0], x1);  // no frame time: nothing moved
  // Closer than the two radii: no pull between them.
  s.Planets[1].Pos[0] = float(PlanetRadius[0] + PlanetRadius[1] - 1);
  s.Step();
  EXPECT_LT(std::fabs(s.Planets[1].Force[0]), f * 1e-9);
  s.Planets[1].Pos[0] = float(PlanetRadius[0] + PlanetRadius[1]);  // touching counts as apart
  s.Step();
  EXPECT_LT(s.Planets[1].Force[0], 0);
}

TEST_F(PlanetsTest, MotionStepAndItsRandomDraws) {
  SmallSun(3, 2, 40);
  TPlanetsSaver s;
  s.Initialize();
  const int64_t f = PerformanceFrequency();
  TPlanet before[PlanetCount];
  std::copy(std::begin(s.Planets), std::end(s.Planets), before);
  SetRandSeed(99);
  s.ElapsedTime = f / 32;  // h = 64 · s = 2
  s.Step();
  uint32_t next = uint32_t(Random(1000000));
  // The same draws again: the sun's six pixels, then X, Y, Z of each body in order.
  SetRandSeed(99);
  for (int p = 0; p < 6; ++p) Random(510);
  for (int i = 0; i < PlanetCount; ++i) {
    const TPlanet& b = before[i];
    const TPlanet& a = s.Planets[i];
    for (int k = 0; k < 3; ++k) {
      double acc = (RandomM(1) + double(a.Force[k]) / double(b.Mass)) * 2;
      EXPECT_FLOAT_EQ(a.Pos[k], float(b.Pos[k] + (0.5 * acc + b.Speed[k]) * 2)) << i << k;
      EXPECT_FLOAT_EQ(a.Speed[k], float(b.Speed[k] + acc)) << i << k;
    }
  }
  EXPECT_EQ(uint32_t(Random(1000000)), next);
  // 64 and 32 degrees per second for a thirty-second of a second.
  EXPECT_FLOAT_EQ(s.PlanetAngleX, 2);
  EXPECT_FLOAT_EQ(s.PlanetAngleY, 1);
}

TEST_F(PlanetsTest, SunSurfaceMovesASixteenthTowardWhiteYellowRed) {
  SmallSun(64, 32, 0);
  TPlanetsSaver s;
  s.Initialize();
  s.ElapsedTime = 0;  // the surface changes even without frame time
  s.Step();
  auto* px = reinterpret_cast<uint8_t*>(PlanetBitmaps[0]->GLData());
  const size_t n = 64 * 32;
  for (size_t p = 0; p < n; ++p) {
    // From black: red is always (0 + 255 + 8) div 16; green and blue 16 or 0 by the target.
    ASSERT_EQ(px[4 * p], 16);
    ASSERT_TRUE(px[4 * p + 1] == 16 || px[4 * p + 1] == 0);
    ASSERT_TRUE(px[4 * p + 2] == 0 || px[4 * p + 1] == 16);  // blue only toward white
    ASSERT_EQ(px[4 * p + 3], 0);                             // the fourth byte stays
  }
  // After many steps the bytes settle at the mix of the targets: white 128, yellow 255 and
  // red 127 draws out of 510.
  for (int i = 0; i < 300; ++i) s.Step();
  double sum[3] = {};
  for (size_t p = 0; p < n; ++p)
    for (int c = 0; c < 3; ++c) sum[c] += px[4 * p + c];
  EXPECT_NEAR(sum[0] / n, 248, 2);  // (15 x + 263) div 16 stops rising at 248
  EXPECT_NEAR(sum[1] / n, 255.0 * 383 / 510, 8);
  EXPECT_NEAR(sum[2] / n, 255.0 * 128 / 510, 8);
  for (size_t p = 0; p < n; ++p) ASSERT_EQ(px[4 * p + 3], 0);
}

TEST_F(PlanetsTest, CirclingCameraKeepsTheSunInView) {
  SmallSun(1, 1, 0);
  TPlanetsSaver s;
  s.Initialize();
  EXPECT_TRUE(s.Mode2D);  // until the first SetCamera
  const int64_t f = PerformanceFrequency();
  struct Case {
    double T;
    float X, Z;
  } cases[] = {{0, 0, 15}, {M_PI, -20, -5}, {2 * M_PI, 0, -25}};
  for (const Case& c : cases) {
    s.Clock = int64_t(std::llround(c.T * f));
    s.SetCamera();
    EXPECT_FALSE(s.Mode2D);
    EXPECT_NEAR(s.UserX, c.X, 1e-4);
    EXPECT_NEAR(s.UserZ, c.Z, 1e-4);
    EXPECT_EQ(s.UserY, 0);
    EXPECT_NEAR(s.UserAngleXZ, std::atan2(0 - s.UserX, s.UserZ - 0), 1e-6);
  }
}

TEST_F(PlanetsTest, SphereDetailByDistanceOverRadius) {
  SmallSun(1, 1, 0);
  TPlanetsSaver s;
  s.Initialize();
  s.UserX = s.UserY = s.UserZ = 0;
  // Pluto's radius is 120000: n = 1600 / (d / 120000) = 1.92e8 / d.
  struct Case {
    float D;
    int Slices;
  } cases[] = {{100000, 32}, {4.8e6f, 32}, {1.2e7f, 16}, {1.92e7f, 10}, {4.8e7f, 4}, {1e9f, 4}, {3e38f, 4}};
  for (const Case& c : cases) {
    s.Planets[9].Pos[0] = c.D;
    EXPECT_EQ(s.SphereDetail(9), c.Slices) << c.D;
  }
}

TEST_F(PlanetsTest, RingsOnJupiterSaturnAndUranOnly) {
  TTestWindow w(200, 200);
  w.SwitchMode(smPlanets);
  HideOverlay();
  auto& s = static_cast<TPlanetsSaver&>(*w.Saver);
  for (int body : {4, 5, 6, 7, 8}) {
    Isolate(s, body);
    s.Planets[body].Pos[0] = s.Planets[body].Pos[1] = s.Planets[body].Pos[2] = 0;
    s.PlanetAngleX = s.PlanetAngleY = 0;  // the ring lies in the XY plane, facing the viewer
    const double r = PlanetRadius[body] * PlanetScale;
    s.UserX = s.UserY = 0;
    s.UserZ = float(r * 3.3);
    s.LookTo(0, 0, 0);
    std::vector<uint8_t> px = w.Frame();
    // Pixels per scene unit at the ring's depth: half the frame covers tan 30° of the distance.
    const double scale = 100 / (std::tan(M_PI / 6) * r * 3.3);
    auto at = [&](double radius) {
      int x = 100 + int(std::lround(radius * scale));
      return &px[(size_t(100) * 200 + size_t(x)) * 4];
    };
    const double middle = (1.1 * PlanetRadius[body] + PlanetRing[body] / 2.0) * PlanetScale;
    const double outside = (1.1 * PlanetRadius[body] + PlanetRing[body]) * PlanetScale + 4 / scale;
    if (PlanetRing[body] > 0) {
      // Half-transparent grey over the black sky.
      EXPECT_NEAR(at(middle)[0], 63, 3) << body;
      EXPECT_NEAR(at(middle)[2], 63, 3) << body;
    } else {
      EXPECT_LT(at(middle)[0] + at(middle)[1] + at(middle)[2], 10) << body;
    }
    EXPECT_LT(at(outside)[0] + at(outside)[1] + at(outside)[2], 10) << body;
    EXPECT_GT(at(0)[0] + at(0)[1] + at(0)[2], 60) << body;  // the globe itself
  }
}

TEST_F(PlanetsTest, FrameShowsTheSunAmongStars) {
  TTestWindow w(320, 240);
  w.SwitchMode(smPlanets);
  HideOverlay();
  for (int frame = 0; frame < 5; ++frame) w.Tick(PerformanceFrequency() / 25);
  std::vector<uint8_t> px = w.Frame();
  // The sun fills the middle in hot colours: red strongest, blue weakest.
  int hot = 0;
  for (int y = 110; y < 130; ++y)
    for (int x = 150; x < 170; ++x) {
      const uint8_t* p = &px[(size_t(y) * 320 + size_t(x)) * 4];
      hot += p[0] > 180 && p[0] >= p[1] && p[1] > p[2];
    }
  EXPECT_GT(hot, 380);
  int black = 0;
  for (size_t p = 0; p < px.size(); p += 4) black += px[p] + px[p + 1] + px[p + 2] == 0;
  EXPECT_GT(black, 320 * 240 / 2);
}

TEST_F(PlanetsTest, PicturesLoadOncePerProcessAndUploadPerInstance) {
  TTestWindow w(64, 64);
  w.SwitchMode(smPlanets);
  HideOverlay();
  TDBitmap* pictures[PlanetCount];
  for (int i = 0; i < PlanetCount; ++i) {
    pictures[i] = PlanetBitmaps[i].get();
    ASSERT_FALSE(pictures[i]->Empty()) << PlanetNames[i];
    EXPECT_LE(pictures[i]->Width(), 1024);
  }
  w.Frame();
  unsigned int names[PlanetCount];
  std::copy(std::begin(PlanetTextures), std::end(PlanetTextures), names);
  ASSERT_TRUE(PlanetTexturesGenerated);
  // Throw the planet textures away; the next instance must upload them again.
  ASSERT_TRUE(w.MakeCurrent());
  glDeleteTextures(PlanetCount - 1, names + 1);
  w.SwitchMode(smPlanets);
  EXPECT_FALSE(static_cast<TPlanetsSaver&>(*w.Saver).LocalTexturesInitialized);
  for (int i = 0; i < PlanetCount; ++i) EXPECT_EQ(PlanetBitmaps[i].get(), pictures[i]);
  w.Frame();
  ASSERT_TRUE(w.MakeCurrent());
  for (int i = 0; i < PlanetCount; ++i) {
    EXPECT_EQ(PlanetTextures[i], names[i]);
    glBindTexture(GL_TEXTURE_2D, names[i]);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, pictures[i]->Width()) << PlanetNames[i];
  }
}

TEST_F(PlanetsTest, MissingOrBrokenPicturesLeaveEmptyTexturesAndAMessage) {
  TTempDir graphics(false);
  GraphDir = graphics.Path();
  graphics.Write("Planets/Earth.jpg", "not a picture");
  TScriptedAnswers answers;  // no retry
  TCaptureLog log;
  TTestWindow w(64, 64);
  w.SwitchMode(smPlanets);
  HideOverlay();
  for (int i = 0; i < PlanetCount; ++i) {
    EXPECT_TRUE(PlanetBitmaps[i]->Empty()) << PlanetNames[i];
    EXPECT_TRUE(log.Has(std::string("Planets/") + PlanetNames[i] + ".jpg")) << PlanetNames[i];
  }
  EXPECT_EQ(answers.Shown.size(), size_t(PlanetCount - 1));  // the missing files asked about
  w.Tick(PerformanceFrequency() / 25);
  std::vector<uint8_t> px = w.Frame();
  EXPECT_EQ(px.size(), size_t(64 * 64 * 4));
}

TEST_F(PlanetsTest, LongRunWithLargeFrameTimesStaysFinite) {
  SmallSun(1, 1, 0);
  TPlanetsSaver s;
  s.Initialize();
  const int64_t f = PerformanceFrequency();
  for (int n = 0; n < 1000000; ++n) {
    s.ElapsedTime = Random64(10 * f + 1);
    s.Clock += s.ElapsedTime;
    s.Step();
    if (n % 4096 != 0 && n != 999999) continue;
    s.SetCamera();
    for (const TPlanet& p : s.Planets)
      for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(std::isfinite(p.Pos[k])) << n;
        ASSERT_TRUE(std::isfinite(p.Speed[k])) << n;
        ASSERT_TRUE(std::isfinite(p.Force[k])) << n;
      }
    ASSERT_TRUE(std::isfinite(s.PlanetAngleX));
    ASSERT_TRUE(std::isfinite(s.UserAngleXZ) && std::isfinite(s.UserAngleY));
    for (int i = 0; i < PlanetCount; ++i) ASSERT_GE(s.SphereDetail(i), 4);
  }
}

TEST_F(PlanetsTest, SunLightsThePlanetsWhenLightsAreOn) {
  // The planets are lit from the sun when the Lights display option is on (the sun itself
  // always shows its surface at full brightness); with it off they show their full texture.
  TTestWindow w(200, 200);
  w.SwitchMode(smPlanets);
  HideOverlay();
  auto& s = static_cast<TPlanetsSaver&>(*w.Saver);
  const int mars = 4;
  const double r = PlanetRadius[mars] * PlanetScale;
  auto centre = [&](int Lights, float SunZ) {
    DisplayParams[doLights].Num = Lights;
    Isolate(s, mars);
    s.Planets[0].Pos[2] = SunZ;
    s.Planets[mars].Pos[0] = s.Planets[mars].Pos[1] = s.Planets[mars].Pos[2] = 0;
    s.UserX = s.UserY = 0;
    s.UserZ = float(r * 3.3);
    s.LookTo(0, 0, 0);
    std::vector<uint8_t> px = w.Frame();
    const uint8_t* p = &px[(size_t(100) * 200 + 100) * 4];
    return p[0] + p[1] + p[2];
  };
  const int day = centre(1, 2e8f), night = centre(1, -2e8f), unlit = centre(0, -2e8f);
  EXPECT_GT(day, 120);
  EXPECT_GT(day, 4 * night);
  EXPECT_GT(unlit, 4 * night);
  DisplayParams[doLights].Num = 1;
}
