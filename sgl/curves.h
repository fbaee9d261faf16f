// The curve kinds of the software renderer as pure functions: de Casteljau halving of a Bezier
// control polygon, and the Coons and Ferguson segment points at a parameter t in 0..1.
#pragma once
#include <cstdint>

#include "sgl/sgl.h"

namespace sgl_detail {

// A control point as the curves use it: world position with weight, and colour.
struct TCurvePoint {
  double X = 0, Y = 0, W = 0;
  TRGBA C;
};

inline TCurvePoint CurvePointOf(const TWorldPoint& P) { return TCurvePoint{P.Pos.X, P.Pos.Y, P.Pos.W, P.C}; }
inline TWorldPos WorldPosOf(const TCurvePoint& P) { return TWorldPos{P.X, P.Y, P.W, 0}; }

// The midpoint of two control points: X, Y and W averaged, each colour byte (a + b) div 2.
TCurvePoint Midpoint(const TCurvePoint& A, const TCurvePoint& B);

// Splits the N control points at t = 1/2 into First and Second (N points each): First is P0,
// then the first point of every further level, ending with the last midpoint; Second is that
// midpoint followed by the last point of every level back to P(N-1).
void SubdivideBezier(const TCurvePoint* P, int32_t N, TCurvePoint* First, TCurvePoint* Second);

enum class TSplineKind { skCoons, skFerguson };

// The point at t of a segment of four points: Coons (uniform cubic B-spline of Q0..Q3) or
// Ferguson (cubic Hermite, Q0 and Q2 the ends, Q1 and Q3 their tangents). W is 1. The colour
// runs from Q0's to Q1's (Coons) or Q2's (Ferguson) with the weight t * 65536.
TCurvePoint SplinePoint(TSplineKind Kind, const TCurvePoint* Q, double t);

// The derivative of the segment's position at t (X and Y only).
TCurvePoint SplineDerivative(TSplineKind Kind, const TCurvePoint* Q, double t);

}  // namespace sgl_detail
