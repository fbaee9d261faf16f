// The Logic group (bitwise folds over 64-bit integers) and the Goniometic group (radians).
#include <cmath>

#include "numbers/functions.h"

namespace {

// Implements bitwise functions on 64-bit integers and trigonometric functions in radians, and
// registers both groups by name. Each bitwise function hands its argument array to Fold, which
// works from left to right and lets Combine apply the chosen TBitOp to one pair of integers. The
// trigonometric functions reduce their argument through Scalar and return a single number.
enum TBitOp { boShl, boShr, boAnd, boOr, boNor, boXor, boXnor };

int64_t Combine(int64_t V, int64_t B, TBitOp Op) {
  // Only the low 8 bits count as the shift distance: 256 shifts by 0, while -1 becomes 255 and
  // clears the value.
  const unsigned count = unsigned(uint64_t(B) & 255);
  // The unsigned copy makes the right shift bring in zeros: -1 shifted right by 60 gives 15.
  const uint64_t u = uint64_t(V);
  switch (Op) {
    // Shifting by the width or more clears every bit.
    case boShl: return count >= 64 ? 0 : int64_t(u << count);
    case boShr: return count >= 64 ? 0 : int64_t(u >> count);
    case boAnd: return V & B;
    case boOr: return V | B;
    // Complements all 64 bits, so two zeros give -1, not 1.
    case boNor: return ~(V | B);
    case boXor: return V ^ B;
    case boXnor: return ~(V ^ B);
  }
  return V;
}

// Folds from the first argument: every element of the accumulated vector, rounded, is combined
// with the rounded scalar of each further argument.
TVector Fold(const TVector* Args, int32_t Last, TBitOp Op) {
  // Last is the index of the last argument, so it is negative when there are none.
  if (Last < 0) return {};
  // A single argument skips the loop and comes back unrounded: 2.6 stays 2.6.
  TVector acc = Args[0];
  for (int32_t i = 1; i <= Last; ++i) {
    const int64_t b = RoundToInt64(Scalar(Args[i]));
    // A complementing operation complements at every step: nor(1;2;4) is ~(1|2) = -4, then ~(-4|4)
    // = 3.
    for (auto& x : acc) x = (long double)Combine(RoundToInt64(x), b, Op);
  }
  return acc;
}

TVector FnFalse() { return One(0); }
// True is 1, not all bits set, so the bitwise "not" turns it into -2.
TVector FnTrue() { return One(1); }
// Further arguments shift again: shl(1;2;3) goes from 1 to 4 to 32.
TVector FnShl(const TVector* A, int32_t Last) { return Fold(A, Last, boShl); }
TVector FnShr(const TVector* A, int32_t Last) { return Fold(A, Last, boShr); }
TVector FnAnd(const TVector* A, int32_t Last) { return Fold(A, Last, boAnd); }
TVector FnOr(const TVector* A, int32_t Last) { return Fold(A, Last, boOr); }
TVector FnNor(const TVector* A, int32_t Last) { return Fold(A, Last, boNor); }
TVector FnXor(const TVector* A, int32_t Last) { return Fold(A, Last, boXor); }
TVector FnXnor(const TVector* A, int32_t Last) { return Fold(A, Last, boXnor); }

constexpr long double ValuePi = 3.141592653589793238462643383279502884L;
TVector FnPi() { return One(ValuePi); }
// Degrees have to be converted first: Sin(30*PI/180) gives 0.5.
TVector FnSin(const TVector& A) { return One(std::sin(Scalar(A))); }
TVector FnCos(const TVector& A) { return One(std::cos(Scalar(A))); }
TVector FnTan(const TVector& A) { return One(std::tan(Scalar(A))); }
// Values outside -1..1 give NaN, here and in FnArcCos.
TVector FnArcSin(const TVector& A) { return One(std::asin(Scalar(A))); }
TVector FnArcCos(const TVector& A) { return One(std::acos(Scalar(A))); }
TVector FnSinh(const TVector& A) { return One(std::sinh(Scalar(A))); }
TVector FnCosh(const TVector& A) { return One(std::cosh(Scalar(A))); }
TVector FnTanh(const TVector& A) { return One(std::tanh(Scalar(A))); }
TVector FnArcSinh(const TVector& A) { return One(std::asinh(Scalar(A))); }
// Values below 1 give NaN.
TVector FnArcCosh(const TVector& A) { return One(std::acosh(Scalar(A))); }
// 1 and -1 give infinities of the same sign, and values beyond them NaN.
TVector FnArcTanh(const TVector& A) { return One(std::atanh(Scalar(A))); }

}  // namespace

// The expression reader also accepts these names between two operands: "6 and 3" gives 2.
void RegisterLogicFunctions() {
  const char* g = "Logic";
  AddFunction(g, "false", FnFalse, "0");
  AddFunction(g, "true", FnTrue, "1");
  AddFunction(g, "shl", FnShl, "(Value;Bits;...) shifted left.");
  AddFunction(g, "shr", FnShr, "(Value;Bits;...) shifted right, zeros shifted in.");
  AddFunction(g, "and", FnAnd, "(Value;Value;...) bitwise and.");
  AddFunction(g, "or", FnOr, "(Value;Value;...) bitwise or.");
  AddFunction(g, "nor", FnNor, "(Value;Value;...) complement of bitwise or.");
  AddFunction(g, "xor", FnXor, "(Value;Value;...) bitwise exclusive or.");
  AddFunction(g, "xnor", FnXnor, "(Value;Value;...) complement of bitwise exclusive or.");
}

void RegisterGoniometricFunctions() {
  const char* g = "Goniometic";
  AddFunction(g, "PI", FnPi, "Ludolph's number 3.14159...");
  AddFunction(g, "Sin", FnSin, "Sine of an angle in radians.");
  AddFunction(g, "Cos", FnCos, "Cosine of an angle in radians.");
  AddFunction(g, "Tan", FnTan, "Tangent of an angle in radians.");
  AddFunction(g, "ArcSin", FnArcSin, "Angle in radians whose sine is the value.");
  AddFunction(g, "ArcCos", FnArcCos, "Angle in radians whose cosine is the value.");
  AddFunction(g, "Sinh", FnSinh, "Hyperbolic sine.");
  AddFunction(g, "Cosh", FnCosh, "Hyperbolic cosine.");
  AddFunction(g, "Tanh", FnTanh, "Hyperbolic tangent.");
  AddFunction(g, "ArcSinh", FnArcSinh, "Inverse hyperbolic sine.");
  AddFunction(g, "ArcCosh", FnArcCosh, "Inverse hyperbolic cosine.");
  AddFunction(g, "ArcTanh", FnArcTanh, "Inverse hyperbolic tangent.");
}
