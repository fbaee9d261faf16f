// Lines, Cube and Triangle: the shared step (frame time, hue counter, trail, random walk and its
// bounds, order of the draws), each class's life cycle, and their pictures on real pixels.
#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "core/colors.h"
#include "glsavers.h"
#include "savers/lines.h"

namespace {
struct LinesStep : ::testing::Test {
  int32_t SpectrumC = 0;
  TLineCurve Curves[LineCurveCount] = {};
  float AngleX = 0, AngleY = 0;
  void Step(int64_t Elapsed) { StepLineCurves(Elapsed, SpectrumC, Curves, AngleX, AngleY); }
};

bool SameCurve(const TLineCurve& a, const TLineCurve& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

TEST_F(LinesStep, ZeroFrameTimeMovesNothingButStillCyclesAndShifts) {
  for (int j = 0; j < LinePointCount; ++j)
    for (int k = 0; k < 3; ++k) {
      Curves[0].Points[j].Pos[k] = 0.5f * j - k;
      Curves[0].Points[j].Speed[k] = 1.25f * k - j;
    }
  SpectrumC = 700;
  AngleX = AngleY = 33;
  const TLineCurve before = Curves[0];
  Step(0);
  EXPECT_EQ(AngleX, 33);
  EXPECT_EQ(AngleY, 33);
  EXPECT_EQ(SpectrumC, 701);
  EXPECT_TRUE(SameCurve(Curves[1], before));
  EXPECT_EQ(Curves[0].Color, SpectrumColor(701));
  for (int j = 0; j < LinePointCount; ++j)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(Curves[0].Points[j].Pos[k], before.Points[j].Pos[k]);
      EXPECT_EQ(Curves[0].Points[j].Speed[k], before.Points[j].Speed[k]);
    }
}

TEST_F(LinesStep, HueCounterRunsThrough1530BackToZero) {
  struct {
    int32_t from, to;
    TRGBA color;
  } cases[] = {
      {0, 1, TRGBA(255, 1, 0)},
      {1528, 1529, TRGBA(255, 0, 1)},
      {1529, 1530, TRGBA(255, 0, 0)},  // 1530 shows the colour of 0
      {1530, 0, TRGBA(255, 0, 0)},
  };
  for (auto& c : cases) {
    SpectrumC = c.from;
    Step(Second / 25);
    EXPECT_EQ(SpectrumC, c.to) << c.from;
    EXPECT_EQ(Curves[0].Color, c.color) << c.from;
  }
}

TEST_F(LinesStep, AnglesGrow128DegreesPerSecondAndStayEqual) {
  Step(Second / 128);
  EXPECT_EQ(AngleX, 1.0f);
  Step(Second / 2);
  EXPECT_EQ(AngleX, 65.0f);
  EXPECT_EQ(AngleY, AngleX);
  // A frame time whose 64-bit product with 128 would wrap around still adds a finite angle.
  Step(INT64_MAX / 2);
  EXPECT_TRUE(std::isfinite(AngleX));
  EXPECT_GT(AngleX, 1e11f);
}

TEST_F(LinesStep, CoordinatesStopAtTheBoundsOnlyWhenPassingThem) {
  const float above = std::nextafter(5.0f, 6.0f), below = std::nextafter(-5.0f, -6.0f);
  struct {
    float pos, speed;
    int64_t elapsed;
    float newPos;
    int speedSign;  // sign of the new speed
  } cases[] = {
      {5.0f, 2.0f, 0, 5.0f, +1},    // on the bound: kept, not reversed
      {-5.0f, -2.0f, 0, -5.0f, -1},
      {above, 2.0f, 0, 5.0f, -1},   // past it: put back and reversed
      {below, -2.0f, 0, -5.0f, +1},
      {4.0f, 100.0f, Second, 5.0f, -1},
      {-4.0f, -100.0f, Second, -5.0f, +1},
      {0.0f, 1.0f, Second / 16, NAN, +1},  // inside: moves by about the speed times d = 1
  };
  for (auto& c : cases) {
    for (auto& p : Curves[0].Points)
      for (int k = 0; k < 3; ++k) p.Pos[k] = c.pos, p.Speed[k] = c.speed;
    Step(c.elapsed);
    for (auto& p : Curves[0].Points)
      for (int k = 0; k < 3; ++k) {
        if (std::isnan(c.newPos))
          EXPECT_NEAR(p.Pos[k], 1.0f, 0.02f);
        else
          EXPECT_EQ(p.Pos[k], c.newPos) << c.pos << " " << c.elapsed;
        EXPECT_EQ(p.Speed[k] > 0 ? 1 : -1, c.speedSign) << c.pos << " " << c.elapsed;
        EXPECT_NEAR(std::fabs(p.Speed[k]), std::fabs(c.speed), 0.02f * 16 * c.elapsed / Second + 1e-6);
      }
  }
}

TEST_F(LinesStep, RandomWalkDrawsPointByPointAxisByAxis) {
  // d = 16 units for a one-second frame; each draw r gives a = r / 100 · d.
  const std::vector<int32_t> r = UpcomingDraws(77, 15, [] { return RandomM(2); });
  Step(Second);
  for (int j = 0; j < LinePointCount; ++j)
    for (int k = 0; k < 3; ++k) {
      const float a = float(r[size_t(3 * j + k)] / 100.0L * 16);
      EXPECT_EQ(Curves[0].Points[j].Speed[k], a) << j << k;
      EXPECT_EQ(Curves[0].Points[j].Pos[k], float(0.5L * a * 16)) << j << k;
    }
}

TEST_F(GLSaverTest, FreshLinesTrailIsBlackAtTheOriginUntilShiftedIn) {
  auto& s = dynamic_cast<TLinesSaver&>(Start(smLines));
  EXPECT_TRUE(s.Mode2D);
  StepBy(Second);
  s.Initialize();  // a restart clears everything again
  EXPECT_EQ(s.SpectrumC, 0);
  const TLineCurve zero = {};
  for (auto& c : s.Curves) EXPECT_TRUE(SameCurve(c, zero));
  for (int n = 1; n <= LineCurveCount; ++n) {
    StepBy(Second / 25);
    for (int i = 0; i < LineCurveCount; ++i) {
      if (i < n)
        EXPECT_EQ(s.Curves[i].Color, SpectrumColor(n - i)) << n << " " << i;
      else
        EXPECT_TRUE(SameCurve(s.Curves[i], zero)) << n << " " << i;
    }
  }
}

TEST_F(GLSaverTest, CubeAnglesSurviveRestartAndTriangleTurnsFlatOnItsFirstStep) {
  auto& cube = dynamic_cast<TCubeSaver&>(Start(smCube));
  EXPECT_FALSE(cube.Mode2D);
  EXPECT_EQ(cube.LookAngleX, 0);
  StepBy(Second / 4);
  cube.Initialize();
  EXPECT_EQ(cube.LookAngleX, 32.0f);
  EXPECT_EQ(cube.LookAngleY, 32.0f);

  auto& tri = dynamic_cast<TTriangleSaver&>(Start(smTriangle));
  EXPECT_FALSE(tri.Mode2D);
  StepBy(0);
  EXPECT_TRUE(tri.Mode2D);
  tri.Mode2D = false;
  StepBy(0);
  EXPECT_TRUE(tri.Mode2D);
}

TEST_F(GLSaverTest, LinesFrameShowsOnlyTheTrailColours) {
  auto& s = dynamic_cast<TLinesSaver&>(Start(smLines));
  SetRandSeed(5);
  for (int i = 0; i < 200; ++i) StepBy(Second / 25);
  TFrame f = Frame();
  // Flat and unlit: every drawn pixel has exactly one of the eight curve colours.
  int live = 0, other = 0;
  for (int y = 0; y < f.H; ++y)
    for (int x = 0; x < f.W; ++x) {
      if (f.Black(x, y)) continue;
      const uint8_t* p = f.At(x, y);
      TRGBA c(p[0], p[1], p[2]);
      bool known = false;
      for (auto& curve : s.Curves) known |= curve.Color == c;
      if (c == s.Curves[0].Color) ++live;
      if (!known) ++other;
    }
  EXPECT_GT(live, 20);
  EXPECT_EQ(other, 0);
  EXPECT_LT(f.NonBlack(), f.W * f.H / 5);
}

TEST_F(GLSaverTest, CubeFrameShowsItsCornerColoursInPlace) {
  Start(smCube, 320, 240);
  DisplayParams[doLights].Num = 0;  // unlit, the corners keep their exact colours
  TFrame f = Frame();
  auto green = f.Centre(0, 255, 0, 10), yellow = f.Centre(255, 255, 0, 10), white = f.Centre(255, 255, 255, 10);
  for (auto c : {TRGBA(255, 255, 255), TRGBA(0, 255, 0), TRGBA(255, 255, 0), TRGBA(128, 0, 128), TRGBA(255, 0, 0),
                 TRGBA(0, 0, 255)})
    EXPECT_GT(f.Count(c.R, c.G, c.B, 10), 0) << int(c.R) << "," << int(c.G) << "," << int(c.B);
  // Cyan sits at the hidden bottom back corner.
  EXPECT_EQ(f.Count(0, 255, 255, 10), 0);
  // Upright and not mirrored: green above yellow on the left, white to the right of green.
  EXPECT_LT(green.second, yellow.second);
  EXPECT_LT(green.first, white.first);
  EXPECT_TRUE(f.Black(2, 2));
  EXPECT_TRUE(f.Black(f.W - 3, f.H - 3));
  // Lit (the default), the cube is still there.
  DisplayParams[doLights].Num = 1;
  TFrame lit = Frame();
  EXPECT_GT(lit.NonBlack(), lit.W * lit.H / 10);
}

TEST_F(GLSaverTest, TriangleFrameShowsBothTetrahedra) {
  auto& s = dynamic_cast<TTriangleSaver&>(Start(smTriangle, 320, 240));
  StepBy(Second / 25);
  TFrame f = Frame();
  for (auto c : {TRGBA(255, 255, 0), TRGBA(255, 0, 0), TRGBA(0, 255, 0), TRGBA(0, 0, 255)})
    EXPECT_GT(f.Count(c.R, c.G, c.B, 24), 0) << int(c.R) << "," << int(c.G) << "," << int(c.B);
  const int drawn = f.NonBlack();
  EXPECT_GT(drawn, f.W * f.H / 20);
  EXPECT_LT(drawn, f.W * f.H * 3 / 4);
  // The far tetrahedron alone: the picture shrinks but stays.
  s.LookAngleX += 90;
  TFrame g = Frame();
  EXPECT_NE(g.RGBA, f.RGBA);
}

// A hack reads a Lines frame only in the tiles where the last frame's loops were and this frame's
// are, into rows that show the last frame: frame after frame, the rows show what whole frames
// show.
TEST_F(GLSaverTest, LinesFramesReadInPartAreTheWholeFrames) {
  constexpr int W = 160, H = 120;
  SetRandSeed(11);
  auto& lines = dynamic_cast<TLinesSaver&>(Start(smLines, W, H));
  TfMain whole(0);
  whole.resize(0, 0, W, H);
  whole.SwitchMode(smLines);
  for (auto o : {doViewFPS, doViewDateAndTime, doViewRunTime}) DisplayParams[o].Num = 0;  // read again
  auto& same = dynamic_cast<TLinesSaver&>(*whole.Saver);
  std::vector<uint32_t> rows(size_t(W) * H), wholeRows(size_t(W) * H);
  int inPart = 0, shown = 0;
  for (int i = 0; i < 150; ++i) {
    lines.ElapsedTime = Second / 25;
    lines.Clock += Second / 25;
    lines.Step();
    lines.SetCamera();  // the viewer drifts from frame to frame, as a timer tick moves it
    if (i >= 90) lines.UserAngleXZ = 0.3f, lines.UserX += 1.5f;  // and then turns and steps aside
    std::memcpy(static_cast<void*>(same.Curves), lines.Curves, sizeof lines.Curves);
    same.SpectrumC = lines.SpectrumC;
    same.UserX = lines.UserX, same.UserY = lines.UserY, same.UserZ = lines.UserZ;
    same.UserAngleXZ = lines.UserAngleXZ, same.UserAngleY = lines.UserAngleY;
    ASSERT_TRUE(window->PaintWindowInto(rows.data(), W * 4, i > 0)) << i;
    ASSERT_TRUE(whole.PaintWindowInto(wholeRows.data(), W * 4, false)) << i;
    int differ = 0, lit = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
      differ += (rows[k] & 0xFFFFFF) != (wholeRows[k] & 0xFFFFFF);
      lit += (wholeRows[k] & 0xFFFFFF) != 0;
    }
    ASSERT_EQ(differ, 0) << "frame " << i;
    shown += lit > 0;
    std::vector<TRect> parts;
    if (window->ChangedFrameAreas(parts)) {
      ++inPart;
      int area = 0;
      for (size_t k = 0; k < parts.size(); ++k) {
        const TRect& p = parts[k];
        EXPECT_TRUE(p.Left >= 0 && p.Top >= 0 && p.Right <= W && p.Bottom <= H && p.Width() > 0 && p.Height() > 0)
            << i;
        area += p.Width() * p.Height();
        for (size_t j = 0; j < k; ++j) {  // apart from one another: no pixel read or sent twice
          const TRect& q = parts[j];
          EXPECT_TRUE(p.Left >= q.Right || q.Left >= p.Right || p.Top >= q.Bottom || q.Top >= p.Bottom) << i;
        }
      }
      EXPECT_LT(area, W * H) << i;
    }
  }
  EXPECT_GT(shown, 100);   // the loops were in sight
  EXPECT_GT(inPart, 100);  // and read in part
  std::vector<TRect> parts;
  EXPECT_FALSE(whole.ChangedFrameAreas(parts));  // read whole
}

