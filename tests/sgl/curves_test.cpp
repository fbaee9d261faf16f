// Curves: the pure curve functions against the textbook formulas, the element bookkeeping of
// each curve kind, pictures that follow the true curve, and bounded work for wild input.
#include <algorithm>
#include <cmath>
#include <functional>

#include "sgl/curves.h"
#include "sgl_fixture.h"

using namespace sgl_detail;
using Curves = SglTest;

namespace {

TCurvePoint CP(double x, double y, uint32_t c = 0) {
  TRGBA col;
  col.Value = c;
  return TCurvePoint{x, y, 1, col};
}

double Bernstein(int n, int i, double t) {
  double binom = 1;
  for (int k = 1; k <= i; ++k) binom = binom * (n - k + 1) / k;
  return binom * std::pow(t, i) * std::pow(1 - t, n - i);
}

// The Bezier curve of the points at t, from the Bernstein form.
std::pair<double, double> BezierAt(const std::vector<std::pair<double, double>>& p, double t) {
  int n = int(p.size()) - 1;
  double x = 0, y = 0;
  for (int i = 0; i <= n; ++i) {
    x += Bernstein(n, i, t) * p[size_t(i)].first;
    y += Bernstein(n, i, t) * p[size_t(i)].second;
  }
  return {x, y};
}

}  // namespace

TEST(CurveFunctions, SubdivisionHalvesTheCurve) {
  std::vector<std::pair<double, double>> pts = {{0, 0}, {10, 40}, {30, -20}, {50, 10}, {60, 60}};
  TCurvePoint p[5], first[5], second[5];
  for (int i = 0; i < 5; ++i) p[i] = CP(pts[size_t(i)].first, pts[size_t(i)].second);
  SubdivideBezier(p, 5, first, second);
  std::vector<std::pair<double, double>> a, b;
  for (int i = 0; i < 5; ++i) {
    a.push_back({first[i].X, first[i].Y});
    b.push_back({second[i].X, second[i].Y});
  }
  for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
    auto whole1 = BezierAt(pts, t / 2), whole2 = BezierAt(pts, 0.5 + t / 2);
    auto half1 = BezierAt(a, t), half2 = BezierAt(b, t);
    EXPECT_NEAR(half1.first, whole1.first, 1e-9);
    EXPECT_NEAR(half1.second, whole1.second, 1e-9);
    EXPECT_NEAR(half2.first, whole2.first, 1e-9);
    EXPECT_NEAR(half2.second, whole2.second, 1e-9);
  }
}

TEST(CurveFunctions, MidpointColourAveragesThreeBytesAndCopiesTheThird) {
  TCurvePoint m = Midpoint(CP(0, 0, 0x80402010), CP(2, 4, 0x01030507));
  EXPECT_EQ(m.X, 1);
  EXPECT_EQ(m.Y, 2);
  EXPECT_EQ(m.W, 1);
  EXPECT_EQ(m.C.Value, 0x2121120Bu);  // (a + b) div 2 for the first three bytes; the fourth = the third
  // Every midpoint of a subdivision follows the rule, however many levels deep.
  TCurvePoint p[4] = {CP(0, 0, 0xFF000000), CP(1, 1, 0x00FF0000), CP(2, 0, 0x0000FF00), CP(3, 1, 0x000000FF)};
  TCurvePoint first[4], second[4];
  SubdivideBezier(p, 4, first, second);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(first[i].C.A, first[i].C.B) << i;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(second[i].C.A, second[i].C.B) << i;
  EXPECT_EQ(first[3].C.Value, second[0].C.Value);
  EXPECT_EQ(second[3].C.Value, 0x000000FFu);  // the end points stay as given
}

TEST(CurveFunctions, SegmentEndsAndColours) {
  TCurvePoint q[4] = {CP(0, 0, 0x000000FF), CP(6, 12, 0x0000FF00), CP(12, 0, 0x00FF0000), CP(18, 6, 0xFF000000)};
  struct Case {
    TSplineKind kind;
    double t;
    double x, y;
    uint32_t c;
  } cases[] = {
      {TSplineKind::skCoons, 0, (0 + 4 * 6 + 12) / 6.0, (0 + 4 * 12 + 0) / 6.0, 0x000000FF},
      {TSplineKind::skCoons, 1, (6 + 4 * 12 + 18) / 6.0, (12 + 0 + 6) / 6.0, 0x0000FF00},
      {TSplineKind::skCoons, 0.5, (0 + 23 * 6 + 23 * 12 + 18) / 48.0, (23 * 12 + 6) / 48.0, 0x00008080},
      {TSplineKind::skFerguson, 0, 0, 0, 0x000000FF},
      {TSplineKind::skFerguson, 1, 12, 0, 0x00FF0000},
      // h = (1/2, 1/8, 1/2, -1/8)
      {TSplineKind::skFerguson, 0.5, 6 + 0.75 - 2.25, 1.5 - 0.75, 0x00800080},
  };
  for (const Case& c : cases) {
    TCurvePoint p = SplinePoint(c.kind, q, c.t);
    EXPECT_NEAR(p.X, c.x, 1e-12) << c.t;
    EXPECT_NEAR(p.Y, c.y, 1e-12) << c.t;
    EXPECT_EQ(p.W, 1);
    EXPECT_EQ(p.C.Value, c.c) << c.t;
  }
}

TEST_F(Curves, CubicBezierTakesGroupsOfFour) {
  Make(40, 10);
  sglBegin(sglBezierCCurve);
  for (double x : {2, 4, 6, 8}) V(x, 5);
  EXPECT_EQ(Lit(), 7);  // drawn with the fourth vertex
  V(20, 5);
  V(30, 5);  // an unfinished group is dropped at sglEnd
  sglEnd();
  EXPECT_EQ(Lit(), 7);
  for (int x = 2; x <= 8; ++x) EXPECT_NE(Pixel(x, 5), 0u) << x;
}

TEST_F(Curves, GeneralBezierPointCounts) {
  Make(12, 4);
  sglBegin(sglBezierGCurve);
  V(1, 1);
  sglEnd();
  EXPECT_EQ(Lit(), 0);
  sglBegin(sglBezierGCurve);
  V(1, 1);
  V(10, 1);
  sglEnd();
  EXPECT_EQ(Picture()[1], ".##########.");
  EXPECT_EQ(Lit(), 10);
}

// Collinear points on one row: the pixels show which parameter ranges were drawn.
TEST_F(Curves, CoonsSplineSegments) {
  struct Case {
    int points;
    bool clamp;
    const char* row;
  } cases[] = {
      {3, true, "...................."},
      {4, true, "..#######..........."},  // clamped ends reach points 0 and 3
      {4, false, "....###............."},  // one segment from 4 to 6
      {5, true, "..#########........."},
  };
  for (const Case& c : cases) {
    Make(20, 3);
    sglClampSplines = c.clamp;
    sglBegin(sglCoonsSpline);
    for (int i = 0; i < c.points; ++i) V(2 + 2 * i, 1);
    sglEnd();
    sglClampSplines = true;
    EXPECT_EQ(Picture()[1], c.row) << c.points << " points";
    EXPECT_EQ(Lit(), std::count(c.row, c.row + 20, '#')) << c.points;
  }
}

// Point, tangent, point, tangent...: with zero tangents each segment runs straight.
TEST_F(Curves, FergusonCurveSegments) {
  struct Case {
    int vertices;
    int lastX;
  } cases[] = {{3, -1}, {4, 10}, {5, 10}, {6, 20}};
  const double xs[3] = {2, 10, 20};
  const uint32_t colours[3] = {0x0000FF, 0xFF0000, 0x00FF00};
  for (const Case& c : cases) {
    Make(24, 3);
    sglBegin(sglFergusonCurve);
    for (int i = 0; i < c.vertices; ++i) {
      if (i % 2 == 0) {
        sglCurrent.Color.Value = colours[i / 2];
        V(xs[i / 2], 1);
      } else {
        sglVertex2(0, 0);  // a zero tangent
      }
    }
    sglEnd();
    EXPECT_EQ(Lit(), c.lastX < 0 ? 0 : c.lastX - 1) << c.vertices;
    if (c.lastX < 0) continue;
    EXPECT_EQ(Pixel(2, 1), colours[0]);
    EXPECT_EQ(Pixel(10, 1), colours[1]);
    if (c.lastX == 20) {
      EXPECT_EQ(Pixel(20, 1), colours[2]);
    }
  }
}

// Every lit pixel lies near the true curve and every stretch of the curve has a lit pixel.
TEST_F(Curves, PicturesFollowTheCurves) {
  using Fn = std::function<std::pair<double, double>(double)>;  // pixel position along the curve
  auto coons = [](const std::vector<std::pair<double, double>>& q, double t) {
    double u = 1 - t, w[4] = {u * u * u, 3 * t * t * t - 6 * t * t + 4, -3 * t * t * t + 3 * t * t + 3 * t + 1, t * t * t};
    double x = 0, y = 0;
    for (int i = 0; i < 4; ++i) x += w[i] * q[size_t(i)].first / 6, y += w[i] * q[size_t(i)].second / 6;
    return std::pair{x, y};
  };
  const std::vector<std::pair<double, double>> p = {{3, 4}, {60, 5}, {5, 44}, {58, 45}};
  struct Case {
    sglEElementType type;
    std::vector<Fn> pieces;
  } cases[] = {
      {sglBezierGCurve, {[&](double t) { return BezierAt(p, t); }}},
      {sglBezierCCurve, {[&](double t) { return BezierAt(p, t); }}},
      {sglCoonsSpline,
       {[&](double t) { return coons(p, t); }, [&](double t) { return coons({p[0], p[0], p[1], p[2]}, t); },
        [&](double t) { return coons({p[0], p[0], p[0], p[1]}, t); },
        [&](double t) { return coons({p[1], p[2], p[3], p[3]}, t); },
        [&](double t) { return coons({p[2], p[3], p[3], p[3]}, t); }}},
  };
  for (const Case& c : cases) {
    Make(64, 50);
    sglBegin(c.type);
    for (auto [x, y] : p) V(x, y);
    sglEnd();
    std::vector<std::pair<double, double>> samples;
    for (const Fn& f : c.pieces)
      for (int i = 0; i <= 400; ++i) samples.push_back(f(i / 400.0));
    auto near = [&](double x, double y, double limit) {
      for (auto [sx, sy] : samples)
        if (std::hypot(sx - x, sy - y) <= limit) return true;
      return false;
    };
    for (int y = 0; y < FH; ++y)
      for (int x = 0; x < FW; ++x)
        if (Pixel(x, y)) {
          EXPECT_TRUE(near(x, y, 1.6)) << sglElementNames[c.type] << " stray pixel " << x << "," << y;
        }
    for (auto [sx, sy] : samples) {
      bool lit = false;
      for (int y = int(sy) - 1; y <= int(sy) + 2; ++y)
        for (int x = int(sx) - 1; x <= int(sx) + 2; ++x)
          if (x >= 0 && y >= 0 && x < FW && y < FH && Pixel(x, y) && std::hypot(sx - x, sy - y) <= 1.6) lit = true;
      EXPECT_TRUE(lit) << sglElementNames[c.type] << " gap at " << sx << "," << sy;
    }
  }
}

TEST_F(Curves, BezierColoursRunFromEndToEnd) {
  Make(30, 3);
  sglBegin(sglBezierGCurve);
  sglCurrent.Color.Value = 0x000000C8;
  V(2, 1);
  sglCurrent.Color.Value = 0x00000064;
  V(10, 1);
  V(18, 1);
  sglCurrent.Color.Value = 0x00000000;
  V(26, 1);
  sglEnd();
  EXPECT_EQ(Pixel(2, 1), 0xC8u);
  EXPECT_EQ(Pixel(26, 1), 0u);  // black: the last pixel is not lit but written black
  for (int x = 3; x < 26; ++x) EXPECT_LE(Pixel(x, 1), Pixel(x - 1, 1)) << x;  // blue falls steadily
  EXPECT_GT(Pixel(20, 1), 0u);
}

// Far control points and a tolerance that is never met: subdivision stops at its depth bound,
// and pieces outside the picture are skipped, so every call returns with the visible part drawn.
TEST_F(Curves, WildInputFinishes) {
  struct Case {
    sglEElementType type;
    double tolerance;
    std::vector<std::pair<double, double>> pts;
  } cases[] = {
      {sglBezierCCurve, 1.0, {{-2e8, 5}, {-1e8, 5}, {1e8, 5}, {2e8, 5}}},
      {sglBezierGCurve, 1.0, {{-2e8, 5}, {-1e8, 5}, {0, 5}, {1e8, 5}, {2e8, 5}}},
      {sglCoonsSpline, 1.0, {{-2e8, 5}, {-1e8, 5}, {1e8, 5}, {2e8, 5}}},
      // Tangents go through the same pixel-to-world flip: (2e8, 10) is the world vector (2e8, 0).
      {sglFergusonCurve, 1.0, {{-2e8, 5}, {2e8, 10}, {2e8, 5}, {2e8, 10}}},
      {sglBezierGCurve, 0.0, {{-2e8, -2e8}, {2e8, 2e8}, {-2e8, 2e8}, {2e8, -2e8}}},
      {sglCoonsSpline, NAN, {{-2e8, 3}, {2e8, 3e7}, {-2e8, 1e8}, {1e8, -2e8}, {0, 5}}},
      {sglFergusonCurve, -1, {{0, 5}, {2e8, 2e8}, {15, 5}, {-2e8, 2e8}}},
  };
  for (const Case& c : cases) {
    Make(16, 10);
    sglTolerance = c.tolerance;
    sglBegin(c.type);
    for (auto [x, y] : c.pts) V(x, y);
    sglEnd();
    sglTolerance = 1.0;
    EXPECT_EQ(sglError, sglOpOk) << sglElementNames[c.type];
    if (c.tolerance == 1.0) {
      EXPECT_EQ(Picture()[5], "################") << sglElementNames[c.type];
    }
  }
}

TEST_F(Curves, NonFiniteControlPointsAreRefused) {
  Make(20, 3);
  sglBegin(sglBezierGCurve);
  V(2, 1);
  sglVertex2(NAN, 1);
  EXPECT_EQ(sglError, sglOpBadParameters);
  sglVertex2(5, INFINITY);
  EXPECT_EQ(sglError, sglOpBadParameters);
  V(17, 1);
  sglEnd();
  EXPECT_EQ(Picture()[1], "..################..");
}
