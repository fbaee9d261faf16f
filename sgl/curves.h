// The curve kinds of the software renderer as pure functions: de Casteljau halving of a Bezier
// control polygon, and the Coons and Ferguson segment points at a parameter t in 0..1.
#pragma once
#include <cstdint>

#include "sgl/raster.h"

namespace sgl_detail {

// A control point as the curves use it: world position with weight, and colour. Left without
// member initialisers so that the subdivision's scratch arrays cost nothing to set up.
struct TCurvePoint {
  double X, Y, W;
  TRGBA C;
};

inline TCurvePoint CurvePointOf(const TWorldPoint& P) { return TCurvePoint{P.Pos.X, P.Pos.Y, P.Pos.W, P.C}; }
inline TWorldPos WorldPosOf(const TCurvePoint& P) { return TWorldPos{P.X, P.Y, P.W, 0}; }

// The middle of two coordinates. Halving each term first keeps the sum of two large values
// finite.
inline double Half(double a, double b) { return 0.5 * a + 0.5 * b; }

// The colour of a Bezier midpoint: the first three bytes (a + b) div 2, the fourth a copy of the
// third.
inline TRGBA MidpointColor(TRGBA A, TRGBA B) {
  TRGBA c = AverageColor(A, B);
  c.A = c.B;
  return c;
}

// The midpoint of two control points: X, Y and W averaged, and the midpoint colour.
inline TCurvePoint Midpoint(const TCurvePoint& A, const TCurvePoint& B) {
  return TCurvePoint{Half(A.X, B.X), Half(A.Y, B.Y), Half(A.W, B.W), MidpointColor(A.C, B.C)};
}

// Splits the N control points at t = 1/2 into First and Second (N points each): First is P0,
// then the first point of every further level, ending with the last midpoint; Second is that
// midpoint followed by the last point of every level back to P(N-1).
void SubdivideBezier(const TCurvePoint* P, int32_t N, TCurvePoint* First, TCurvePoint* Second);

// The same for the four points of a cubic curve, without the general bookkeeping.
inline void SubdivideCubic(const TCurvePoint* P, TCurvePoint* First, TCurvePoint* Second) {
  TCurvePoint a = Midpoint(P[0], P[1]), b = Midpoint(P[1], P[2]), c = Midpoint(P[2], P[3]);
  TCurvePoint ab = Midpoint(a, b), bc = Midpoint(b, c);
  TCurvePoint mid = Midpoint(ab, bc);
  First[0] = P[0], First[1] = a, First[2] = ab, First[3] = mid;
  Second[0] = mid, Second[1] = bc, Second[2] = c, Second[3] = P[3];
}

enum class TSplineKind { skCoons, skFerguson };

// The point at t of a segment of four points: Coons (uniform cubic B-spline of Q0..Q3) or
// Ferguson (cubic Hermite, Q0 and Q2 the ends, Q1 and Q3 their tangents). W is 1. The colour
// runs from Q0's to Q1's (Coons) or Q2's (Ferguson) with the weight t * 65536.
TCurvePoint SplinePoint(TSplineKind Kind, const TCurvePoint* Q, double t);

// The derivative of the segment's position at t (X and Y only).
TCurvePoint SplineDerivative(TSplineKind Kind, const TCurvePoint* Q, double t);

}  // namespace sgl_detail
