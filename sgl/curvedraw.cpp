// Adaptive drawing of the curve elements: a piece is halved until it is flat to within
// sglTolerance, or the depth bound is reached, and is then drawn as one line. A piece whose
// control hull lies wholly outside the clipping rectangle is dropped, as its lines would be.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "sgl/curves.h"
#include "sgl/raster.h"

namespace sgl_detail {

namespace {

TScreenPos Map(const TCurvePoint& P) { return WorldToScreen(WorldPosOf(P)); }

// Squared distance measure of how far m lies from the middle of a and b (times two).
double Deviation(TScreenPos a, TScreenPos b, TScreenPos m) {
  double fx = a.X + b.X - 2 * m.X, fy = a.Y + b.Y - 2 * m.Y;
  return fx * fx + fy * fy;
}

// Ends this close are joined by one line however the curve bends between them.
bool CloseEnds(TScreenPos a, TScreenPos b) {
  double ax = std::fabs(a.X - b.X), ay = std::fabs(a.Y - b.Y);
  return (ax <= 1 && ay <= 1) || (ax <= 2 && ay == 0) || (ax == 0 && ay <= 2);
}

// The piece lies inside the convex hull of these mapped points; when they all lie beyond one
// side of the clipping rectangle (more than the half pixel of rounding), every line the piece
// would draw is rejected by the clipping, so it can be skipped whole.
bool OutsideClip(const TScreenPos* s, int32_t n) {
  const sglSDrawable& d = sglCurrent;
  double minX = s[0].X, maxX = s[0].X, minY = s[0].Y, maxY = s[0].Y;
  for (int32_t i = 1; i < n; ++i) {
    minX = std::min(minX, s[i].X), maxX = std::max(maxX, s[i].X);
    minY = std::min(minY, s[i].Y), maxY = std::max(maxY, s[i].Y);
  }
  constexpr double margin = 1.0;
  return maxX < d.MinB.X - margin || minX > d.MaxB.X + margin || maxY < d.MinB.Y - margin ||
         minY > d.MaxB.Y + margin;
}

void CubicPiece(const TCurvePoint* P, int32_t depth) {
  TScreenPos s[4];
  for (int i = 0; i < 4; ++i) s[i] = Map(P[i]);
  if (OutsideClip(s, 4)) return;
  TScreenPos m = Map(Midpoint(P[1], P[2]));
  bool flat = Deviation(s[0], s[3], m) <= sglTolerance && depth > 1;
  if (!flat && !CloseEnds(s[0], s[3]) && depth < sglMaxCurveDepth) {
    TCurvePoint first[4], second[4];
    SubdivideBezier(P, 4, first, second);
    CubicPiece(first, depth + 1);
    CubicPiece(second, depth + 1);
    return;
  }
  DrawLineF(s[0], s[3], P[0].C, P[3].C);
}

// Scratch holds 2 * N points per depth level: the halves of a level stay intact while the
// first half is drawn one level deeper. Screen holds the N mapped points of the current piece.
void BezierPiece(const TCurvePoint* P, int32_t N, int32_t depth, TCurvePoint* scratch, TScreenPos* screen) {
  if (N < 2) return;
  if (N == 2) {
    DrawLineF(Map(P[0]), Map(P[1]), P[0].C, P[1].C);
    return;
  }
  for (int32_t i = 0; i < N; ++i) screen[i] = Map(P[i]);
  if (OutsideClip(screen, N)) return;
  TScreenPos a = screen[0], b = screen[N - 1];
  bool notFlat = false;
  for (int32_t i = 1; i + 1 < N && !notFlat; ++i) notFlat = Deviation(a, b, screen[i]) > sglTolerance;
  if (CloseEnds(a, b)) notFlat = false;
  if ((notFlat || depth <= 1) && depth < sglMaxCurveDepth) {
    TCurvePoint* first = scratch + size_t(2) * size_t(N) * size_t(depth);
    TCurvePoint* second = first + N;
    SubdivideBezier(P, N, first, second);
    BezierPiece(first, N, depth + 1, scratch, screen);
    BezierPiece(second, N, depth + 1, scratch, screen);
    return;
  }
  DrawLineF(a, b, P[0].C, P[N - 1].C);
}

// One spline segment over t0..t1; depth counts the levels entered, the first being 1.
void SplinePiece(TSplineKind kind, const TCurvePoint* Q, double t0, double t1, int32_t depth) {
  if (!(t1 - t0 > std::numeric_limits<double>::denorm_min())) return;
  ++depth;
  TCurvePoint a = SplinePoint(kind, Q, t0), b = SplinePoint(kind, Q, t1);
  // Bezier control points of this piece of the cubic: its convex hull.
  TCurvePoint da = SplineDerivative(kind, Q, t0), db = SplineDerivative(kind, Q, t1);
  double h = (t1 - t0) / 3;
  TScreenPos hull[4] = {Map(a), Map(TCurvePoint{a.X + h * da.X, a.Y + h * da.Y, 1, {}}),
                        Map(TCurvePoint{b.X - h * db.X, b.Y - h * db.Y, 1, {}}), Map(b)};
  if (OutsideClip(hull, 4)) return;
  double tm = (t0 + t1) / 2;
  TScreenPos m = Map(SplinePoint(kind, Q, tm));
  if ((Deviation(hull[0], hull[3], m) > sglTolerance || depth < 2) && depth < sglMaxCurveDepth) {
    SplinePiece(kind, Q, t0, tm, depth);
    SplinePiece(kind, Q, tm, t1, depth);
    return;
  }
  DrawLineF(hull[0], hull[3], a.C, b.C);
}

std::vector<TCurvePoint> CurvePoints(const TWorldPoint* P, int32_t N) {
  std::vector<TCurvePoint> r(size_t(N > 0 ? N : 0));
  for (int32_t i = 0; i < N; ++i) r[size_t(i)] = CurvePointOf(P[i]);
  return r;
}

}  // namespace

void DrawCubicBezier(const TWorldPoint* P) {
  TCurvePoint c[4];
  for (int i = 0; i < 4; ++i) c[i] = CurvePointOf(P[i]);
  CubicPiece(c, 1);
}

void DrawBezier(const TWorldPoint* P, int32_t N) {
  if (N < 2) return;
  std::vector<TCurvePoint> pts = CurvePoints(P, N);
  std::vector<TCurvePoint> scratch(size_t(2) * size_t(N) * size_t(sglMaxCurveDepth));
  std::vector<TScreenPos> screen(static_cast<size_t>(N));
  BezierPiece(pts.data(), N, 1, scratch.data(), screen.data());
}

void DrawCoonsSpline(const TWorldPoint* P, int32_t N) {
  std::vector<TCurvePoint> q = CurvePoints(P, N);
  int32_t& offset = sglCurrent.Offset;
  for (offset = 0; offset + 4 <= N; ++offset) SplinePiece(TSplineKind::skCoons, &q[size_t(offset)], 0, 1, 0);
  if (N < 4 || !sglClampSplines) return;
  // Extra segments with repeated end points make the curve reach its first and last points.
  const TCurvePoint& p0 = q[0];
  const TCurvePoint& p1 = q[1];
  const TCurvePoint& p2 = q[2];
  const TCurvePoint& z0 = q[size_t(N - 1)];
  const TCurvePoint& z1 = q[size_t(N - 2)];
  const TCurvePoint& z2 = q[size_t(N - 3)];
  const TCurvePoint ends[4][4] = {{p0, p0, p1, p2}, {p0, p0, p0, p1}, {z2, z1, z0, z0}, {z1, z0, z0, z0}};
  for (const auto& e : ends) SplinePiece(TSplineKind::skCoons, e, 0, 1, 0);
}

void DrawFergusonCurve(const TWorldPoint* P, int32_t N) {
  std::vector<TCurvePoint> q = CurvePoints(P, N);
  int32_t& offset = sglCurrent.Offset;
  for (offset = 0; offset + 4 <= N; offset += 2) SplinePiece(TSplineKind::skFerguson, &q[size_t(offset)], 0, 1, 0);
}

}  // namespace sgl_detail
