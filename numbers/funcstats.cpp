// The Statistics group: counts, sums, means, spreads and random values over the arguments.
#include <cmath>

#include "core/random.h"
#include "numbers/functions.h"

namespace {

// Computes statistics over an argument array whose last index is Last, where -1 means no
// arguments. Sums, means and variance work element by element on whole vectors; the geometric and
// harmonic means and the minimum and maximum also reduce arguments to numbers with SumOf, while
// skewness and mean deviation use first elements. SumAll feeds Mean, Mean feeds Variance, and the
// deviation functions build on those two. RegisterStatisticsFunctions hands the functions to the
// registry under the names expressions use.
TVector SumAll(const TVector* A, int32_t Last) {
  TVector s;
  for (int32_t i = 0; i <= Last; ++i) s = VecAdd(s, A[i]);
  return s;
}

// The divisor is the argument count, so an element that a shorter vector lacks counts as 0: (1, 2)
// and (3) give (2, 1).
TVector Mean(const TVector* A, int32_t Last) {
  if (Last < 0) return {};
  return VecDivide(SumAll(A, Last), Last + 1);
}

// The mean of the squared element-wise differences from the mean.
TVector Variance(const TVector* A, int32_t Last) {
  // One argument has no spread to measure and gives an empty vector, not 0.
  if (Last < 1) return {};
  const TVector avg = Mean(A, Last);
  TVector acc;
  for (int32_t i = 0; i <= Last; ++i) {
    TVector d = VecSub(A[i], avg);
    for (auto& x : d) x *= x;
    acc = VecAdd(acc, d);
  }
  return VecDivide(acc, Last + 1);
}

TVector SqrtAll(TVector V) {
  for (auto& x : V) x = std::sqrt(x);
  return V;
}

TVector FnCount(const TVector*, int32_t Last) { return One(Last + 1); }
TVector FnSum(const TVector* A, int32_t Last) { return SumAll(A, Last); }
TVector FnAvg(const TVector* A, int32_t Last) { return Mean(A, Last); }

TVector FnAvgG(const TVector* A, int32_t Last) {
  if (Last < 0) return {};
  TVector acc = A[0];
  // The first argument stays a vector and each later one scales it by its sum; the root follows
  // per element: 2 and 8 give 16^(1/2) = 4.
  for (int32_t i = 1; i <= Last; ++i) acc = VecScale(acc, SumOf(A[i]));
  const long double e = 1.0L / (Last + 1);
  for (auto& x : acc) x = std::pow(x, e);
  return acc;
}

TVector FnAvgH(const TVector* A, int32_t Last) {
  if (Last < 0) return {};
  long double s = 0;
  // For 2 and 6 the reciprocals add up to 2/3, and 2 / (2/3) gives 3.
  for (int32_t i = 0; i <= Last; ++i) s += DivideOrInfinity(1, SumOf(A[i]));
  return One(DivideOrInfinity(Last + 1, s));
}

TVector Pick(const TVector* A, int32_t Last, bool Largest) {
  if (Last < 0) return {};
  int32_t best = 0;
  long double bestSum = SumOf(A[0]);
  for (int32_t i = 1; i <= Last; ++i) {
    long double s = SumOf(A[i]);
    // Strict comparisons keep the earliest of equal sums. The whole argument is returned, not its
    // sum: the minimum of (1, 5) and (4) is (4), as 4 < 6.
    if (Largest ? s > bestSum : s < bestSum) {
      best = i;
      bestSum = s;
    }
  }
  return A[best];
}

TVector FnMin(const TVector* A, int32_t Last) { return Pick(A, Last, false); }
TVector FnMax(const TVector* A, int32_t Last) { return Pick(A, Last, true); }

TVector FnDx(const TVector* A, int32_t Last) {
  if (Last < 1) return {};
  const TVector avg = Mean(A, Last);
  long double s = 0;
  // For 1, 2 and 6 the mean is 3, the distances are 2, 1 and 3, and the result is 2.
  for (int32_t i = 0; i <= Last; ++i) s += std::fabs(Scalar(VecSub(A[i], avg)));
  return One(s / (Last + 1));
}

TVector FnVariance0(const TVector* A, int32_t Last) { return Variance(A, Last); }
TVector FnEx(const TVector* A, int32_t Last) { return SqrtAll(Variance(A, Last)); }

TVector FnVarianceCoef(const TVector* A, int32_t Last) {
  if (Last < 1) return {};
  // The division comes before the root: 2 and 4 have variance 1 and mean 3, giving the root of
  // 1/3.
  return SqrtAll(VecDivide(Variance(A, Last), SumOf(Mean(A, Last))));
}

// Population skewness of the scalars: the third central moment over the cube of the standard
// deviation; 0 when all values are equal.
TVector FnSkew(const TVector* A, int32_t Last) {
  if (Last < 1) return {};
  const long double n = Last + 1;
  long double mean = 0;
  for (int32_t i = 0; i <= Last; ++i) mean += Scalar(A[i]);
  mean /= n;
  long double m2 = 0, m3 = 0;
  for (int32_t i = 0; i <= Last; ++i) {
    long double d = Scalar(A[i]) - mean;
    m2 += d * d;
    m3 += d * d * d;
  }
  m2 /= n;
  m3 /= n;
  const long double ex = std::sqrt(m2);
  // Without this test equal values would divide 0 by 0 and give NaN.
  if (ex == 0) return One(0);
  return One(m3 / (ex * ex * ex));
}

TVector FnRandom(const TVector* A, int32_t Last) {
  if (Last < 0) return One((long double)Random(2147483647) / 2147483647.0L);
  // Integers in [0, s): the count of them is s rounded up.
  const long double s = std::ceil(Scalar(A[0]));
  // The negated comparison also catches NaN, which s <= 0 would let through.
  if (!(s > 0)) return One(0);
  // Converting a float of 2^63 or more to int64_t is undefined, so such limits are clamped first.
  const int64_t n = s >= 9223372036854775807.0L ? INT64_MAX : int64_t(s);
  return One((long double)Random64(n));
}

}  // namespace

void RegisterStatisticsFunctions() {
  const char* g = "Statistics";
  AddFunction(g, "Avg", FnAvg, "Arithmetic mean (Value;Value;...)");
  AddFunction(g, "AvgG", FnAvgG, "Geometric mean (Value;Value;...)");
  AddFunction(g, "AvgH", FnAvgH, "Harmonic mean (Value;Value;...)");
  AddFunction(g, "Count", FnCount, "Number of arguments.");
  AddFunction(g, "Min", FnMin, "Smallest argument.");
  AddFunction(g, "Max", FnMax, "Largest argument.");
  AddFunction(g, "Skew", FnSkew, "Skewness: third central moment / standard deviation^3.");
  AddFunction(g, "Sum", FnSum, "Sum of the arguments.");
  AddFunction(g, "dx", FnDx, "Mean absolute deviation from the mean.");
  AddFunction(g, "Variance0", FnVariance0, "Mean squared deviation from the mean (population variance).");
  AddFunction(g, "ex", FnEx, "Standard deviation (square root of Variance0).");
  AddFunction(g, "VarianceCoef", FnVarianceCoef, "Square root of Variance0 / mean.");
  AddFunction(g, "Random", FnRandom, "Random value in [0, 1), or a random integer in [0, Limit) with (Limit).");
}
