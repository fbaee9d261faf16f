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

// Squared measure of how far m lies from the middle of a and b (times two).
double Deviation(TScreenPos a, TScreenPos b, TScreenPos m) {
  double fx = a.X + b.X - 2 * m.X, fy = a.Y + b.Y - 2 * m.Y;
  return fx * fx + fy * fy;
}

// Ends this close are joined by one line however the curve bends between them.
bool CloseEnds(TScreenPos a, TScreenPos b) {
  double ax = std::fabs(a.X - b.X), ay = std::fabs(a.Y - b.Y);
  return (ax <= 1 && ay <= 1) || (ax <= 2 && ay == 0) || (ax == 0 && ay <= 2);
}

// The mapping of the current drawable, and its clipping rectangle widened by the half pixel
// that rounding moves a point and a little more: a point further out never reaches it.
// The clipping rectangle itself bounds the pieces that can skip the clipping: a point inside it
// rounds to a pixel inside it.
struct TView {
  explicit TView(const sglSDrawable& d)
      : Map(d), Left(d.MinB.X - 1.0), Right(d.MaxB.X + 1.0), Low(d.MinB.Y - 1.0), High(d.MaxB.Y + 1.0),
        InLeft(d.MinB.X), InRight(d.MaxB.X), InLow(d.MinB.Y), InHigh(d.MaxB.Y), InMemory(ClipInMemory(d)),
        Drawable(d) {}
  TMapper Map;
  double Left, Right, Low, High;
  double InLeft, InRight, InLow, InHigh;
  bool InMemory;
  const sglSDrawable& Drawable;

  // Every point of a piece whose control points span this box lies inside the clipping
  // rectangle, and so do its halves: a midpoint never leaves the range of its two points.
  bool Inside(double minX, double maxX, double minY, double maxY) const {
    return InMemory && minX >= InLeft && maxX <= InRight && minY >= InLow && maxY <= InHigh;
  }

  // A point of the piece near the clipping rectangle: the piece cannot be skipped.
  bool Near(TScreenPos s) const { return s.X >= Left && s.X <= Right && s.Y >= Low && s.Y <= High; }

  // The piece lies inside the convex hull of these mapped points; when they all lie beyond one
  // side of the rectangle, every line the piece would draw is rejected by the clipping.
  bool Outside(const TScreenPos* s, int32_t n) const {
    double minX = s[0].X, maxX = s[0].X, minY = s[0].Y, maxY = s[0].Y;
    for (int32_t i = 1; i < n; ++i) {
      minX = std::min(minX, s[i].X), maxX = std::max(maxX, s[i].X);
      minY = std::min(minY, s[i].Y), maxY = std::max(maxY, s[i].Y);
    }
    return maxX < Left || minX > Right || maxY < Low || minY > High;
  }
};

TScreenPos MapPoint(const TView& v, const TCurvePoint& p) { return v.Map(p.X, p.Y, p.W); }

// The Bezier curves are halved in pixel space: the mapping is affine, so the midpoints of
// mapped points are the mapped midpoints, and each control point is mapped only once.
TCurvePoint Mapped(const TView& v, const TCurvePoint& p) {
  TScreenPos s = MapPoint(v, p);
  return TCurvePoint{s.X, s.Y, 1, p.C};
}

bool Outside(const TView& v, const TCurvePoint* P, int32_t n) {
  double minX = P[0].X, maxX = P[0].X, minY = P[0].Y, maxY = P[0].Y;
  for (int32_t i = 1; i < n; ++i) {
    minX = std::min(minX, P[i].X), maxX = std::max(maxX, P[i].X);
    minY = std::min(minY, P[i].Y), maxY = std::max(maxY, P[i].Y);
  }
  return maxX < v.Left || minX > v.Right || maxY < v.Low || minY > v.High;
}

TScreenPos At(const TCurvePoint& p) { return TScreenPos{p.X, p.Y}; }

// A point in pixels as one pair of lanes: the same operations on x and y at once.
typedef double TPair __attribute__((vector_size(16)));

inline TPair HalfPair(TPair a, TPair b) { return 0.5 * a + 0.5 * b; }  // Half, lane by lane

// A cubic piece inside the clipping rectangle (TView::Inside): halved like any other, drawn
// without clipping. The pieces still to draw wait on a stack of their own (one per level at
// most) instead of in a recursion, whose calls cost more than the halving itself.
void CubicInside(const sglSDrawable& d, TPair p0, TPair p1, TPair p2, TPair p3, TRGBA c0, TRGBA c1, TRGBA c2,
                 TRGBA c3, int32_t depth) {
  struct TPending {
    TPair P0, P1, P2, P3;
    TRGBA C0, C1, C2, C3;
    int32_t Depth;
  };
  TPending pending[sglMaxCurveDepth];
  int32_t waiting = 0;
  const double tolerance = sglTolerance;
  for (;;) {
    TPair b = HalfPair(p1, p2);
    TPair f = p0 + p3 - 2 * b;  // Deviation's terms
    bool flat = f[0] * f[0] + f[1] * f[1] <= tolerance && depth > 1;
    if (!flat && depth < sglMaxCurveDepth && !CloseEnds(TScreenPos{p0[0], p0[1]}, TScreenPos{p3[0], p3[1]})) {
      TPair a = HalfPair(p0, p1), c = HalfPair(p2, p3);
      TPair ab = HalfPair(a, b), bc = HalfPair(b, c);
      TPair h = HalfPair(ab, bc);
      TRGBA ca = MidpointColor(c0, c1), cb = MidpointColor(c1, c2), cc = MidpointColor(c2, c3);
      TRGBA cab = MidpointColor(ca, cb), cbc = MidpointColor(cb, cc), ch = MidpointColor(cab, cbc);
      pending[waiting++] = TPending{h, bc, c, p3, ch, cbc, cc, c3, depth + 1};
      p1 = a, p2 = ab, p3 = h;
      c1 = ca, c2 = cab, c3 = ch;
      ++depth;
      continue;
    }
    DrawLineInside(d, int32_t(RoundEven(p0[0])), int32_t(RoundEven(p0[1])), c0, int32_t(RoundEven(p3[0])),
                   int32_t(RoundEven(p3[1])), c3);
    if (waiting == 0) return;
    const TPending& q = pending[--waiting];
    p0 = q.P0, p1 = q.P1, p2 = q.P2, p3 = q.P3;
    c0 = q.C0, c1 = q.C1, c2 = q.C2, c3 = q.C3;
    depth = q.Depth;
  }
}

// A cubic piece, control points in pixels. The points travel as sixteen separate numbers, all
// in registers: handing them over through memory stalls the loads of the next level.
void CubicPiece(const TView& v, double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                double y3, TRGBA c0, TRGBA c1, TRGBA c2, TRGBA c3, int32_t depth) {
  double minX = std::min(std::min(x0, x1), std::min(x2, x3)), maxX = std::max(std::max(x0, x1), std::max(x2, x3));
  double minY = std::min(std::min(y0, y1), std::min(y2, y3)), maxY = std::max(std::max(y0, y1), std::max(y2, y3));
  if (maxX < v.Left || minX > v.Right || maxY < v.Low || minY > v.High)
    return;  // the control hull lies beyond one side of the clipping rectangle
  if (v.Inside(minX, maxX, minY, maxY)) {
    CubicInside(v.Drawable, TPair{x0, y0}, TPair{x1, y1}, TPair{x2, y2}, TPair{x3, y3}, c0, c1, c2, c3, depth);
    return;
  }
  TScreenPos s0{x0, y0}, s3{x3, y3};
  // de Casteljau at t = 1/2: a, b, c, then ab, bc, then the point h on the curve.
  double bx = Half(x1, x2), by = Half(y1, y2);
  bool flat = Deviation(s0, s3, TScreenPos{bx, by}) <= sglTolerance && depth > 1;
  if (!flat && !CloseEnds(s0, s3) && depth < sglMaxCurveDepth) {
    double ax = Half(x0, x1), ay = Half(y0, y1), cx = Half(x2, x3), cy = Half(y2, y3);
    double abx = Half(ax, bx), aby = Half(ay, by), bcx = Half(bx, cx), bcy = Half(by, cy);
    double hx = Half(abx, bcx), hy = Half(aby, bcy);
    TRGBA ca = MidpointColor(c0, c1), cb = MidpointColor(c1, c2), cc = MidpointColor(c2, c3);
    TRGBA cab = MidpointColor(ca, cb), cbc = MidpointColor(cb, cc), ch = MidpointColor(cab, cbc);
    CubicPiece(v, x0, y0, ax, ay, abx, aby, hx, hy, c0, ca, cab, ch, depth + 1);
    CubicPiece(v, hx, hy, bcx, bcy, cx, cy, x3, y3, ch, cbc, cc, c3, depth + 1);
    return;
  }
  DrawLineF(s0, s3, c0, c3);
}

// A piece of a general Bezier curve, control points in pixels. Scratch holds 2 * N points per
// depth level: the halves of a level stay intact while the first half is drawn one level deeper.
void BezierPiece(const TView& v, const TCurvePoint* P, int32_t N, int32_t depth, TCurvePoint* scratch) {
  if (N < 2) return;
  if (N == 2) {
    DrawLineF(At(P[0]), At(P[1]), P[0].C, P[1].C);
    return;
  }
  if (Outside(v, P, N)) return;
  TScreenPos a = At(P[0]), b = At(P[N - 1]);
  bool notFlat = false;
  for (int32_t i = 1; i + 1 < N && !notFlat; ++i) notFlat = Deviation(a, b, At(P[i])) > sglTolerance;
  if (CloseEnds(a, b)) notFlat = false;
  if ((notFlat || depth <= 1) && depth < sglMaxCurveDepth) {
    TCurvePoint* first = scratch + size_t(2) * size_t(N) * size_t(depth);
    TCurvePoint* second = first + N;
    SubdivideBezier(P, N, first, second);
    BezierPiece(v, first, N, depth + 1, scratch);
    BezierPiece(v, second, N, depth + 1, scratch);
    return;
  }
  DrawLineF(a, b, P[0].C, P[N - 1].C);
}

// A point of a spline segment with its mapping.
struct TSegmentPoint {
  double T;
  TCurvePoint P;
  TScreenPos S;
};

struct TSegment {
  const TView& View;
  TSplineKind Kind;
  const TCurvePoint* Q;
  TSegmentPoint At(double t) const {
    TCurvePoint p = SplinePoint(Kind, Q, t);
    return TSegmentPoint{t, p, MapPoint(View, p)};
  }
};

// The piece of a segment between a and b; depth counts the levels entered, the first being 1.
void SplinePiece(const TSegment& seg, const TSegmentPoint& a, const TSegmentPoint& b, int32_t depth) {
  if (!(b.T - a.T > std::numeric_limits<double>::denorm_min())) return;
  ++depth;
  if (!seg.View.Near(a.S) && !seg.View.Near(b.S)) {
    // Bezier control points of this piece of the cubic: its convex hull.
    TCurvePoint da = SplineDerivative(seg.Kind, seg.Q, a.T), db = SplineDerivative(seg.Kind, seg.Q, b.T);
    double h = (b.T - a.T) / 3;
    TScreenPos hull[4] = {a.S, seg.View.Map(a.P.X + h * da.X, a.P.Y + h * da.Y, 1),
                          seg.View.Map(b.P.X - h * db.X, b.P.Y - h * db.Y, 1), b.S};
    if (seg.View.Outside(hull, 4)) return;
  }
  TSegmentPoint m = seg.At((a.T + b.T) / 2);
  if ((Deviation(a.S, b.S, m.S) > sglTolerance || depth < 2) && depth < sglMaxCurveDepth) {
    SplinePiece(seg, a, m, depth);
    SplinePiece(seg, m, b, depth);
    return;
  }
  DrawLineF(a.S, b.S, a.P.C, b.P.C);
}

void DrawSegment(const TView& v, TSplineKind kind, const TCurvePoint* Q) {
  TSegment seg{v, kind, Q};
  SplinePiece(seg, seg.At(0), seg.At(1), 0);
}

std::vector<TCurvePoint> CurvePoints(const TWorldPoint* P, int32_t N) {
  std::vector<TCurvePoint> r(size_t(N > 0 ? N : 0));
  for (int32_t i = 0; i < N; ++i) r[size_t(i)] = CurvePointOf(P[i]);
  return r;
}

}  // namespace

void DrawCubicBezier(const TWorldPoint* P) {
  TView v(sglCurrent);
  TCurvePoint c[4];
  for (int i = 0; i < 4; ++i) c[i] = Mapped(v, CurvePointOf(P[i]));
  CubicPiece(v, c[0].X, c[0].Y, c[1].X, c[1].Y, c[2].X, c[2].Y, c[3].X, c[3].Y, c[0].C, c[1].C, c[2].C, c[3].C, 1);
}

void DrawBezier(const TWorldPoint* P, int32_t N) {
  if (N < 2) return;
  TView v(sglCurrent);
  std::vector<TCurvePoint> pts(static_cast<size_t>(N));
  for (int32_t i = 0; i < N; ++i) pts[size_t(i)] = Mapped(v, CurvePointOf(P[i]));
  std::vector<TCurvePoint> scratch(size_t(2) * size_t(N) * size_t(sglMaxCurveDepth));
  BezierPiece(v, pts.data(), N, 1, scratch.data());
}

void DrawCoonsSpline(const TWorldPoint* P, int32_t N) {
  TView v(sglCurrent);
  std::vector<TCurvePoint> q = CurvePoints(P, N);
  int32_t& offset = sglCurrent.Offset;
  for (offset = 0; offset + 4 <= N; ++offset) DrawSegment(v, TSplineKind::skCoons, &q[size_t(offset)]);
  if (N < 4 || !sglClampSplines) return;
  // Extra segments with repeated end points make the curve reach its first and last points.
  const TCurvePoint& p0 = q[0];
  const TCurvePoint& p1 = q[1];
  const TCurvePoint& p2 = q[2];
  const TCurvePoint& z0 = q[size_t(N - 1)];
  const TCurvePoint& z1 = q[size_t(N - 2)];
  const TCurvePoint& z2 = q[size_t(N - 3)];
  const TCurvePoint ends[4][4] = {{p0, p0, p1, p2}, {p0, p0, p0, p1}, {z2, z1, z0, z0}, {z1, z0, z0, z0}};
  for (const auto& e : ends) DrawSegment(v, TSplineKind::skCoons, e);
}

void DrawFergusonCurve(const TWorldPoint* P, int32_t N) {
  TView v(sglCurrent);
  std::vector<TCurvePoint> q = CurvePoints(P, N);
  int32_t& offset = sglCurrent.Offset;
  for (offset = 0; offset + 4 <= N; offset += 2) DrawSegment(v, TSplineKind::skFerguson, &q[size_t(offset)]);
}

}  // namespace sgl_detail
