// The curve kinds as pure functions of their parameter: Bezier halving, Coons and Ferguson
// segment points and their derivatives.
#include "sgl/curves.h"

#include <cmath>
#include <vector>

#include "sgl/raster.h"

namespace sgl_detail {

void SubdivideBezier(const TCurvePoint* P, int32_t N, TCurvePoint* First, TCurvePoint* Second) {
  if (N <= 0) return;
  // Work holds the current level; each level is one point shorter than the one before.
  TCurvePoint small[16];
  std::vector<TCurvePoint> large;
  TCurvePoint* work = small;
  if (N > 16) {
    large.resize(size_t(N));
    work = large.data();
  }
  for (int32_t i = 0; i < N; ++i) work[i] = P[i];
  for (int32_t level = 0; level < N; ++level) {
    int32_t count = N - level;
    First[level] = work[0];
    Second[N - 1 - level] = work[count - 1];
    for (int32_t i = 0; i + 1 < count; ++i) work[i] = Midpoint(work[i], work[i + 1]);
  }
}

namespace {

void Weights(TSplineKind Kind, double t, double w[4]) {
  double t2 = t * t, t3 = t2 * t;
  if (Kind == TSplineKind::skCoons) {
    double u = 1 - t;
    w[0] = u * u * u;
    w[1] = 3 * t3 - 6 * t2 + 4;
    w[2] = -3 * t3 + 3 * t2 + 3 * t + 1;
    w[3] = t3;
  } else {
    w[0] = 2 * t3 - 3 * t2 + 1;
    w[1] = t3 - 2 * t2 + t;
    w[2] = 3 * t2 - 2 * t3;
    w[3] = t3 - t2;
  }
}

void DerivativeWeights(TSplineKind Kind, double t, double w[4]) {
  double t2 = t * t;
  if (Kind == TSplineKind::skCoons) {
    double u = 1 - t;
    w[0] = -3 * u * u;
    w[1] = 9 * t2 - 12 * t;
    w[2] = -9 * t2 + 6 * t + 3;
    w[3] = 3 * t2;
  } else {
    w[0] = 6 * t2 - 6 * t;
    w[1] = 3 * t2 - 4 * t + 1;
    w[2] = 6 * t - 6 * t2;
    w[3] = 3 * t2 - 2 * t;
  }
}

}  // namespace

TCurvePoint SplinePoint(TSplineKind Kind, const TCurvePoint* Q, double t) {
  double w[4];
  Weights(Kind, t, w);
  TCurvePoint r;
  r.X = w[0] * Q[0].X + w[1] * Q[1].X + w[2] * Q[2].X + w[3] * Q[3].X;
  r.Y = w[0] * Q[0].Y + w[1] * Q[1].Y + w[2] * Q[2].Y + w[3] * Q[3].Y;
  if (Kind == TSplineKind::skCoons) r.X /= 6, r.Y /= 6;  // the B-spline weights sum to 6
  r.W = 1;
  const TRGBA& latter = Kind == TSplineKind::skCoons ? Q[1].C : Q[2].C;
  r.C = MixColor(latter, Q[0].C, uint32_t(std::nearbyint(t * 65536)));
  return r;
}

TCurvePoint SplineDerivative(TSplineKind Kind, const TCurvePoint* Q, double t) {
  double w[4];
  DerivativeWeights(Kind, t, w);
  TCurvePoint r{0, 0, 0, TRGBA()};  // a direction: no weight, no colour
  r.X = w[0] * Q[0].X + w[1] * Q[1].X + w[2] * Q[2].X + w[3] * Q[3].X;
  r.Y = w[0] * Q[0].Y + w[1] * Q[1].Y + w[2] * Q[2].Y + w[3] * Q[3].Y;
  if (Kind == TSplineKind::skCoons) r.X /= 6, r.Y /= 6;
  return r;
}

}  // namespace sgl_detail
