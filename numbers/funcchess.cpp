// The Chess group: Elo rating differences, expected scores, performance and rating change; and
// the Physics function Gravity.
#include <cmath>

#include "numbers/functions.h"

namespace {

// Rating differences for the score fractions 1.00, 0.99, ... 0.50.
constexpr int16_t EloTable[51] = {765, 677, 589, 538, 501, 470, 444, 422, 401, 383, 368, 351, 336,
                                  322, 309, 296, 284, 273, 262, 251, 240, 230, 220, 211, 202, 193,
                                  184, 175, 166, 158, 149, 141, 133, 125, 117, 110, 102, 95,  87,
                                  80,  72,  65,  57,  50,  43,  36,  29,  21,  14,  7,   0};

// The score fraction 0.00 .. 1.00 (in hundredths) whose difference is closest to D; the smallest
// fraction wins ties.
long double ExpectedScore(long double D) {
  int best = 0;
  long double bestDistance = INFINITY;
  for (int i = 0; i <= 100; ++i) {
    long double distance = std::fabs(EloDifference(i / 100.0L) - D);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best / 100.0L;
}

TVector FnElo(const TVector* A, int32_t Last) {
  if (Last < 0) return {};
  if (Last == 0) return One(EloDifference(Scalar(A[0])));
  long double s = 0;
  for (int32_t i = 0; i < Last; ++i) s += Scalar(A[i]);
  return One((s + EloDifference(Scalar(A[Last]))) / Last);
}

TVector FnArcElo(const TVector* A, int32_t Last) {
  if (Last < 0) return {};
  long double d = 0;
  for (int32_t i = 0; i <= Last; ++i) d += Scalar(A[i]);
  return One(ExpectedScore(d));
}

// Odd count (own rating, then opponent rating and result pairs): the performance, counting only
// opponents with a rating. Even count (coefficient first): the rating change, opponents more than
// 300 below counting as 300 below.
TVector FnEloRating(const TVector* A, int32_t Last) {
  const int32_t n = Last + 1;
  if (n < 3) return {};
  if (n % 2 == 1) {
    int32_t m = 0;
    long double ratings = 0, results = 0;
    for (int32_t i = 1; i + 1 <= Last; i += 2) {
      if (!(Scalar(A[i]) > 0)) continue;
      ratings += Scalar(A[i]);
      results += Scalar(A[i + 1]);
      ++m;
    }
    if (m == 0) return {};
    return One(RoundHalfEven(ratings / m) + EloDifference(results / m));
  }
  const long double coef = Scalar(A[0]), own = Scalar(A[1]);
  const int32_t pairs = (n - 2) / 2;
  long double ratings = 0, results = 0;
  for (int32_t i = 2; i + 1 <= Last; i += 2) {
    long double r = Scalar(A[i]);
    ratings += r < own - 300 ? own - 300 : r;
    results += Scalar(A[i + 1]);
  }
  const long double expected = ExpectedScore(own - RoundHalfEven(ratings / pairs));
  const long double change = RoundHalfEven((results - expected * pairs) * 100) / 100;
  return One(change * RoundHalfEven(coef));
}

constexpr long double StandardGravity = 9.80665L;
constexpr long double EarthRadius = 6378000.0L;

// At the surface with no argument; at a distance (metres from the centre) with one.
TVector FnGravity(const TVector* A, int32_t Last) {
  if (Last < 0) return One(StandardGravity);
  const long double d = Scalar(A[0]);
  if (!(d > 0)) return {};
  return One(StandardGravity / (d / EarthRadius));
}

}  // namespace

long double EloDifference(long double Score) {
  if (std::isnan(Score)) return Score;
  if (Score <= 0) return -EloTable[0];
  if (Score >= 1) return EloTable[0];
  const int hundredths = int(RoundHalfEven(100 * Score));
  if (Score >= 0.5L) return EloTable[100 - hundredths];
  return -EloTable[hundredths];
}

void RegisterPhysicsFunctions() {
  AddFunction("Physics", "Gravity", FnGravity, "Gravitational acceleration in m/s2, (Distance from the Earth's centre in m).");
}

void RegisterChessFunctions() {
  const char* g = "Chess";
  AddFunction(g, "Elo", FnElo, "Probably Elo difference for result <0..1>.");
  AddFunction(g, "ArcElo", FnArcElo, "Probably result <0..1> for Elo difference.");
  AddFunction(g, "EloC", FnEloRating,
              "([Coef.]; Your elo; 1st opponent elo; 1st opponent result; 2nd opponent elo; 2nd opponent result...)");
  AddFunction(g, "EloDif", FnEloRating,
              "Return elo difference (Coef.; Your elo; 1st opponent elo; 1st opponent result; 2nd opponent elo; "
              "2nd opponent result...)");
  AddFunction(g, "EloPerfo", FnEloRating,
              "Return Elo performance (Your elo; 1st opponent elo; 1st opponent result; 2nd opponent elo; 2nd "
              "opponent result...)");
}
