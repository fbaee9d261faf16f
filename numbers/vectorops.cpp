// Element-wise arithmetic on vectors of extended floats, with the zero-divisor rule.
#include <cmath>

#include "numbers/functions.h"

long double SumOf(const TVector& V) {
  long double s = 0;
  for (long double x : V) s += x;
  return s;
}

TVector VecAdd(const TVector& A, const TVector& B) {
  const TVector& longer = A.size() >= B.size() ? A : B;
  const TVector& shorter = A.size() >= B.size() ? B : A;
  TVector r(longer);
  for (size_t i = 0; i < shorter.size(); ++i) r[i] += shorter[i];
  return r;
}

TVector VecNeg(const TVector& A) {
  TVector r(A);
  for (auto& x : r) x = -x;
  return r;
}

TVector VecSub(const TVector& A, const TVector& B) {
  TVector r(A.size() >= B.size() ? A.size() : B.size(), 0.0L);
  for (size_t i = 0; i < A.size(); ++i) r[i] = A[i];
  for (size_t i = 0; i < B.size(); ++i) r[i] -= B[i];
  return r;
}

TVector VecScale(const TVector& A, long double M) {
  TVector r(A);
  for (auto& x : r) x *= M;
  return r;
}

long double DivideOrInfinity(long double X, long double M) {
  if (M != 0 || std::isnan(X)) return X / M;
  return X > 0 ? INFINITY : X < 0 ? -INFINITY : 0.0L;
}

TVector VecDivide(const TVector& A, long double M) {
  TVector r(A);
  for (auto& x : r) x = DivideOrInfinity(x, M);
  return r;
}

TVector VecModulo(const TVector& A, long double M) {
  TVector r(A);
  for (auto& x : r) x = M != 0 ? x - M * std::floor(x / M) : DivideOrInfinity(x, M);
  return r;
}

long double RoundHalfEven(long double X) {
  // From 2^63 on every extended float is an integer already. Below, adding and removing 2^63
  // leaves a 64-bit mantissa with no fraction bits, so the sum is rounded to an integer in the
  // default mode, which is to the nearest, halves to even.
  constexpr long double Big = 9223372036854775808.0L;
  if (!(std::fabs(X) < Big)) return X;
  return X >= 0 ? (X + Big) - Big : (X - Big) + Big;
}

int64_t RoundToInt64(long double X) {
  if (std::isnan(X)) return 0;
  long double r = RoundHalfEven(X);
  if (r >= 9223372036854775807.0L) return INT64_MAX;
  if (r <= -9223372036854775808.0L) return INT64_MIN;
  return int64_t(r);
}

int32_t RoundToInt32(long double X) {
  if (std::isnan(X)) return 0;
  long double r = RoundHalfEven(X);
  if (r >= 2147483647.0L) return INT32_MAX;
  if (r <= -2147483648.0L) return INT32_MIN;
  return int32_t(double(r));  // exact, and cheaper than converting the extended float directly
}
