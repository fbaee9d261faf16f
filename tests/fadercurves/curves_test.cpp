// The Curves saver on real pixels under both presentations: the start (points, speeds, the four
// colours), the motion with its bounces, the three curve kinds, the Ferguson tangents, resizing,
// a drawable that could not be made, and a back bitmap whose store the window replaced.
#include <cmath>

#include "core/random.h"
#include "platform/platform.h"
#include "savers/curves.h"
#include "sgl/sgl.h"
#include "tests/fadercurves/fadercurves_test.h"

namespace {
constexpr int64_t Second = 1000000000;

struct CurvesTest : BackBitmapTest {
  TCurvesSaver& Curves(int W = 64, int H = 48) { return static_cast<TCurvesSaver&>(Start(smCurves, W, H)); }
  // The colour a point's colour value has on screen: as it is when copied; red and blue
  // exchanged through OpenGL, which reads the renderer's blue-first pixels as red-first.
  TRgb OnScreen(TColor C) const {
    TRgb c{int(C & 255), int((C >> 8) & 255), int((C >> 16) & 255)};
    return OpenGL() ? TRgb{c.B, c.G, c.R} : c;
  }
  static int Lit(const TFrame& F) {
    int n = 0;
    for (int y = 0; y < F.H; ++y)
      for (int x = 0; x < F.W; ++x) n += !(F.At(x, y) == TRgb{0, 0, 0});
    return n;
  }
  // The colour nearest to C among the lit pixels within Radius of (X, Y), as a distance.
  static int Nearest(const TFrame& F, int X, int Y, TRgb C, int Radius = 2) {
    int best = 1 << 30;
    for (int y = std::max(0, Y - Radius); y <= std::min(F.H - 1, Y + Radius); ++y)
      for (int x = std::max(0, X - Radius); x <= std::min(F.W - 1, X + Radius); ++x) {
        TRgb p = F.At(x, y);
        best = std::min(best, std::abs(p.R - C.R) + std::abs(p.G - C.G) + std::abs(p.B - C.B));
      }
    return best;
  }
  static void Place(TCurvesSaver& S, const float (&XY)[4][2], int Element) {
    for (int i = 0; i < 4; ++i) {
      S.CurvePoints[i].X = XY[i][0];
      S.CurvePoints[i].Y = XY[i][1];
    }
    S.Element = Element;
  }
};
}  // namespace

TEST_P(CurvesTest, StartsWithFourSpectrumColoursAndSpeedsThatAreNeverNegative) {
  for (uint64_t seed : {1u, 2u, 3u, 77u}) {
    LockRandomSeed(true, seed);
    TCurvesSaver& s = Curves();
    LockRandomSeed(false, 0);
    for (const auto& p : s.CurvePoints) {
      EXPECT_TRUE(p.X >= 0 && p.X <= 63 && p.X == std::floor(p.X)) << p.X;
      EXPECT_TRUE(p.Y >= 0 && p.Y <= 47 && p.Y == std::floor(p.Y)) << p.Y;
      EXPECT_TRUE(p.VX >= 0 && p.VX <= 9 && p.VY >= 0 && p.VY <= 9) << p.VX << " " << p.VY;
    }
    EXPECT_TRUE(s.Element >= 0 && s.Element <= 2);
    EXPECT_GE(s.Id, 0);
  }
  TCurvesSaver& s = Curves();
  const TColor expected[4] = {0x0000FF, 0x00FF80, 0xFEFF00, 0xFF007E};  // hues 0, 382, 764, 1146
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.CurvePoints[i].Color, expected[i]) << i;
  // On screen: a Bezier curve starts on point 0 in its colour and ends on point 3 in its colour.
  const float xy[4][2] = {{6, 24}, {20, 2}, {44, 46}, {58, 24}};
  Place(s, xy, 0);
  TFrame f = Frame();
  EXPECT_LE(Nearest(f, 6, 24, OnScreen(expected[0])), 12);
  EXPECT_LE(Nearest(f, 58, 24, OnScreen(expected[3])), 12);
  EXPECT_GT(Lit(f), 40);
  EXPECT_EQ(f.At(0, 0), (TRgb{0, 0, 0}));  // the rest is black
  EXPECT_EQ(f.At(63, 47), (TRgb{0, 0, 0}));
}

TEST_P(CurvesTest, PointsBounceOffTheBordersWithThreeQuartersOfTheirSpeed) {
  TCurvesSaver& s = Curves();
  struct Case {
    float X, Y, VX, VY;
    float EX, EY;  // where the point stops
    bool BounceX, BounceY;
  } cases[] = {
      {60, 20, 8, 0, 63, 20, true, false},    // right border
      {2, 20, -8, 0, 0, 20, true, false},     // left border
      {30, 45, 0, 8, 30, 47, false, true},    // bottom border
      {30, 1, 0, -8, 30, 0, false, true},     // top border
  };
  // The random changes of the step, drawn in the same order: VX then VY for each point. The
  // speed along the other axis is set so that it becomes 0.
  SetRandSeed(9);
  int r[8];
  for (int& v : r) v = RandomM(1);
  for (int i = 0; i < 4; ++i) {
    Case& c = cases[i];
    if (!c.BounceX) c.VX = float(-r[2 * i]);
    if (!c.BounceY) c.VY = float(-r[2 * i + 1]);
    s.CurvePoints[i] = {c.X, c.Y, c.VX, c.VY, s.CurvePoints[i].Color};
  }
  SetRandSeed(9);
  s.ElapsedTime = Second;  // one second: 25 pixels per unit of speed
  s.Step();
  for (int i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    const float vx = c.VX + r[2 * i], vy = c.VY + r[2 * i + 1];
    const auto& p = s.CurvePoints[i];
    if (c.BounceX) {
      EXPECT_EQ(p.X, c.EX) << i;
      EXPECT_FLOAT_EQ(p.VX, -3 * vx / 4) << i;
    } else {
      EXPECT_EQ(p.X, c.X) << i;
    }
    if (c.BounceY) {
      EXPECT_EQ(p.Y, c.EY) << i;
      EXPECT_FLOAT_EQ(p.VY, -3 * vy / 4) << i;
    } else {
      EXPECT_EQ(p.Y, c.Y) << i;
    }
  }
  // On screen the curve now starts at the right border, where point 0 stopped.
  s.Element = 0;
  s.CurvePoints[1] = {40, 10, 0, 0, s.CurvePoints[1].Color};
  s.CurvePoints[2] = {20, 40, 0, 0, s.CurvePoints[2].Color};
  TFrame f = Frame();
  EXPECT_LE(Nearest(f, 63, 20, OnScreen(s.CurvePoints[0].Color), 1), 12);
}

TEST_P(CurvesTest, FergusonCurveArrivesAtItsLastPointWithoutATangentPull) {
  TCurvesSaver& s = Curves(64, 48);
  const float xy[4][2] = {{8, 8}, {56, 10}, {50, 40}, {12, 38}};
  Place(s, xy, 2);
  TFrame f = Frame();
  // The same curve drawn by the renderer from the vertices the saver must give: each point
  // followed by its tangent towards the middle, the last one's zero.
  std::vector<uint32_t> ref(64 * 48, 0);
  auto draw = [&](double LastTX, double LastTY) {
    std::fill(ref.begin(), ref.end(), 0);
    int32_t id = sglNewDrawable(64, 48, &ref[size_t(47) * 64]);
    sglUseDrawable(id);
    sglBegin(sglFergusonCurve);
    for (int i = 0; i < 4; ++i) {
      sglSetColor(s.CurvePoints[i].Color);
      sglVertex2(xy[i][0], xy[i][1]);
      if (i < 3)
        sglVertex2((32 - xy[i][0]) * 2.0, (24 - xy[i][1]) * 2.0);
      else
        sglVertex2(LastTX, LastTY);
    }
    sglEnd();
    sglFreeDrawable(id);
  };
  auto same = [&] {
    int diff = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        uint32_t v = ref[size_t(47 - y) * 64 + size_t(x)];
        TRgb c = OpenGL() ? TRgb{int(v & 255), int((v >> 8) & 255), int((v >> 16) & 255)}
                          : TRgb{int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
        diff += !(f.At(x, y) == c);
      }
    return diff;
  };
  draw(0, 0);
  EXPECT_EQ(same(), 0);
  draw((32 - 12) * 2.0, (24 - 38) * 2.0);  // a pull towards the middle would bend the last piece
  EXPECT_GT(same(), 10);
  sglUseDrawable(s.Id);
}

TEST_P(CurvesTest, AllThreeKindsDrawTheirCurveFromTheFirstToTheLastPoint) {
  TCurvesSaver& s = Curves();
  const float xy[4][2] = {{5, 40}, {20, 5}, {45, 5}, {60, 40}};
  for (int e = 0; e < 3; ++e) {
    Place(s, xy, e);
    TFrame f = Frame();
    EXPECT_LE(Nearest(f, 5, 40, OnScreen(s.CurvePoints[0].Color)), 20) << e;
    EXPECT_LE(Nearest(f, 60, 40, OnScreen(s.CurvePoints[3].Color)), 20) << e;
    EXPECT_GT(Lit(f), 50) << e;
  }
}

TEST_P(CurvesTest, ResizingDrawsIntoTheNewSize) {
  TCurvesSaver* s = &Curves(64, 48);
  window->resize(0, 0, 80, 30);
  if (OpenGL()) {
    // Through OpenGL the window makes its saver again for the new size.
    EXPECT_NE(window->Saver.get(), s);
    s = static_cast<TCurvesSaver*>(window->Saver.get());
  } else {
    EXPECT_EQ(window->Saver.get(), s);
  }
  const float xy[4][2] = {{2, 15}, {30, 2}, {50, 28}, {77, 15}};
  Place(*s, xy, 0);
  TFrame f = Frame();
  ASSERT_EQ(f.W, 80);
  EXPECT_LE(Nearest(f, 77, 15, OnScreen(s->CurvePoints[3].Color)), 20);
}

TEST_P(CurvesTest, ANewStoreOfTheSameSizeGetsANewDrawable) {
  TCurvesSaver* s = &Curves(64, 48);
  Frame();
  // Switching the presentation makes the back bitmap again at the same size. Towards the copy
  // the saver stays and must find the new store; towards OpenGL the window makes its saver again.
  DisplayParams[doDisableOpenGLForFaderAndCurves].Num = OpenGL() ? -1 : 0;
  window->DisplayOptionChanged(doDisableOpenGLForFaderAndCurves);
  if (OpenGL()) {
    ASSERT_EQ(window->Saver.get(), s);
  } else {
    ASSERT_NE(window->Saver.get(), s);
    s = static_cast<TCurvesSaver*>(window->Saver.get());
  }
  const float xy[4][2] = {{5, 40}, {20, 5}, {45, 5}, {60, 40}};
  Place(*s, xy, 0);
  TFrame f = Frame();
  EXPECT_GT(Lit(f), 50);
  // The presentation is now the other one: the first point's colour as that one shows it.
  const TRgb first = OnScreen(s->CurvePoints[0].Color);
  EXPECT_LE(Nearest(f, 5, 40, TRgb{first.B, first.G, first.R}), 20);
}

TEST_P(CurvesTest, WithoutADrawableTheBitmapStaysAsItWasAndThePointsStillMove) {
  // The saver is made while the window has no back bitmap: the drawable cannot be made.
  auto s = std::make_unique<TCurvesSaver>();
  Start(smBlank, 40, 30);
  ASSERT_TRUE(window->BackBitmap().Empty());
  s->FParentForm = window.get();
  s->Initialize();
  EXPECT_EQ(s->Id, -1);
  window->SetBackground(OpenGL() ? baOpenGLBitmap : baUser);
  window->BackBitmap().Bar(0x336699, ef16);
  window->Saver = std::move(s);
  TCurvesSaver& c = static_cast<TCurvesSaver&>(*window->Saver);
  c.CurvePoints[0] = {10, 10, 4, 4, c.CurvePoints[0].Color};
  c.ElapsedTime = Second / 25;
  c.Step();
  EXPECT_NE(c.CurvePoints[0].X, 10);
  TFrame f = Frame();
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(f.At(x, y), (TRgb{0x99, 0x66, 0x33})) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Presentations, CurvesTest, ::testing::Values(prCopy, prOpenGL), PresentationName);
