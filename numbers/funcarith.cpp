// The first registration pass: the variable, the conditional, comparisons, constants and the
// arithmetic functions (operators of expressions resolve to these).
#include <cmath>

#include "numbers/functions.h"

namespace {

// Implements the basic functions of expressions over vectors and registers them by name. Some work
// on every element, such as FnSqr and FnSqrt; others reduce their arguments to single numbers
// through Scalar or SumOf and return one element. The operators in numbers/expression.cpp find
// their functions through the same registry, so RegisterArithmeticFunctions has to run before the
// first expression is read.
constexpr long double ValueE = 2.718281828459045235360287471352662498L;
constexpr long double SpeedOfLight = 299792458.0L;
// 1754! is the largest factorial an extended float holds.
constexpr int MaxFactorial = 1754;

// Reads the shared VariableX at evaluation time, so a tree read once can be evaluated again for
// another value.
TVector FnX() { return VariableX; }
// Evaluate has computed both branches before this call; the condition only picks one. A NaN
// condition differs from 0 and picks A.
TVector FnIfElse(const TVector& C, const TVector& A, const TVector& B) { return Scalar(C) != 0 ? A : B; }

// The comparison is exact, with no tolerance. NaN equals nothing, itself included, and makes the
// four order comparisons below give 0 too.
TVector FnEqual(const TVector& A, const TVector& B) { return One(Scalar(A) == Scalar(B) ? 1 : 0); }
TVector FnGreater(const TVector& A, const TVector& B) { return One(Scalar(A) > Scalar(B) ? 1 : 0); }
TVector FnLess(const TVector& A, const TVector& B) { return One(Scalar(A) < Scalar(B) ? 1 : 0); }
TVector FnGreaterOrEqual(const TVector& A, const TVector& B) { return One(Scalar(A) >= Scalar(B) ? 1 : 0); }
TVector FnLessOrEqual(const TVector& A, const TVector& B) { return One(Scalar(A) <= Scalar(B) ? 1 : 0); }

TVector FnE() { return One(ValueE); }
TVector FnC() { return One(SpeedOfLight); }

TVector FnNeg(const TVector& A) { return VecNeg(A); }
TVector FnInv(const TVector& A) { return One(DivideOrInfinity(1, SumOf(A))); }
TVector FnPlus(const TVector& A, const TVector& B) { return VecAdd(A, B); }
TVector FnMinus(const TVector& A, const TVector& B) { return VecSub(A, B); }
// The factor is reduced by SumOf while the value stays a vector, so the order of the arguments
// matters for vectors.
TVector FnMul(const TVector& A, const TVector& B) { return VecScale(A, SumOf(B)); }
TVector FnDiv(const TVector& A, const TVector& B) { return VecDivide(A, SumOf(B)); }
TVector FnMod(const TVector& A, const TVector& B) { return VecModulo(A, SumOf(B)); }
// A negative base with a fractional exponent gives NaN.
TVector FnPower(const TVector& A, const TVector& B) { return One(std::pow(Scalar(A), Scalar(B))); }
// The base comes first: log(2;8) is ln 8 / ln 2 = 3.
TVector FnLog(const TVector& A, const TVector& B) { return One(std::log(Scalar(B)) / std::log(Scalar(A))); }

TVector FnLn(const TVector& A) { return One(std::log(Scalar(A))); }
TVector FnExp(const TVector& A) { return One(std::exp(Scalar(A))); }
TVector FnTrunc(const TVector& A) { return One(std::trunc(Scalar(A))); }
TVector FnFloor(const TVector& A) { return One(std::floor(Scalar(A))); }
TVector FnCeil(const TVector& A) { return One(std::ceil(Scalar(A))); }
TVector FnRound(const TVector& A) { return One(RoundHalfEven(Scalar(A))); }  // halves to even
// Keeps the sign of the value: -2.75 gives -0.75.
TVector FnFrac(const TVector& A) { return One(Scalar(A) - std::trunc(Scalar(A))); }
TVector FnAbs(const TVector& A) { return One(std::fabs(Scalar(A))); }

TVector FnSqr(const TVector& A) {
  TVector r(A);
  for (auto& x : r) x *= x;
  return r;
}

TVector FnSqrt(const TVector& A) {
  TVector r(A);
  // A negative element becomes NaN without affecting the others.
  for (auto& x : r) x = std::sqrt(x);
  return r;
}

// Complements all 64 bits, so 5 gives -6 and 1 gives -2. It is no logical negation: IfElse still
// takes -2 as true.
TVector FnNot(const TVector& A) { return One((long double)~RoundToInt64(Scalar(A))); }
TVector FnInc(const TVector& A) { return VecAdd(A, One(1)); }
TVector FnDec(const TVector& A) { return VecAdd(A, One(-1)); }

// N must lie in 0..MaxFactorial, which FnFact ensures. The first call fills the whole table by
// running products, such as table[4] = 6 * 4 = 24; later calls just read it.
long double Factorial(int N) {
  static long double table[MaxFactorial + 1];
  static bool filled = false;
  if (!filled) {
    table[0] = 1;
    for (int i = 1; i <= MaxFactorial; ++i) table[i] = table[i - 1] * i;
    filled = true;
  }
  return table[N];
}

TVector FnFact(const TVector& A) {
  long double s = Scalar(A);
  // The negated test also catches NaN, which compares unequal to itself. A value of 0.5 gives
  // tgamma(1.5), about 0.886.
  if (!(s == std::floor(s))) return One(std::tgamma(s + 1));  // fractions (and NaN)
  // Negative whole numbers must leave here, since they would index before the table.
  if (s < 0) return One(1);
  // Also catches positive infinity, which passes the whole-number test, before the conversion to
  // int.
  if (s > MaxFactorial) return One(INFINITY);
  return One(Factorial(int(s)));
}

// Runs one behind the factorial: gamma(5) = fact(4) = 24.
TVector FnGamma(const TVector& A) { return One(std::tgamma(Scalar(A))); }

}  // namespace

void RegisterArithmeticFunctions() {
  AddFunction("Variable", "x", FnX, "Variable X.");
  AddFunction("Conditional Tests", "IfElse", FnIfElse, "(Condition;Value if not 0;Value if 0)");
  // The comparisons, plus, minus, mul, div, power, not and fact are looked up by name in
  // Operators(); renaming one here would leave its operator without a function.
  AddFunction("Arithmetic", "Equal", FnEqual, "1 when both values are equal, else 0.");
  AddFunction("Arithmetic", "Greater", FnGreater, "1 when the first value is greater, else 0.");
  AddFunction("Arithmetic", "Less", FnLess, "1 when the first value is less, else 0.");
  AddFunction("Arithmetic", "GreaterOrEqual", FnGreaterOrEqual, "1 when the first value is greater or equal, else 0.");
  AddFunction("Arithmetic", "LessOrEqual", FnLessOrEqual, "1 when the first value is less or equal, else 0.");
  AddFunction("Arithmetic", "E", FnE, "Euler's number e = 2.71828...");
  AddFunction("Physics", "C", FnC, "Speed of light in vacuum, 299792458 m/s.");
  AddFunction("Arithmetic", "neg", FnNeg, "Negation of every element.");
  AddFunction("Arithmetic", "inv", FnInv, "1 / sum of the elements.");
  AddFunction("Arithmetic", "plus", FnPlus, "(Value;Value) element by element.");
  AddFunction("Arithmetic", "minus", FnMinus, "(Value;Subtrahend) element by element.");
  AddFunction("Arithmetic", "mul", FnMul, "(Value;Factor)");
  AddFunction("Arithmetic", "div", FnDiv, "(Dividend;Divisor)");
  // Functions of two arguments, like this one, can also be written between their operands, as in
  // "7 mod 3".
  AddFunction("Arithmetic", "mod", FnMod, "(Dividend;Divisor)");
  AddFunction("Arithmetic", "power", FnPower, "(Base;Exponent)");
  AddFunction("Arithmetic", "log", FnLog, "(Base;Exponent)");
  AddFunction("Arithmetic", "ln", FnLn, "Natural logarithm.");
  AddFunction("Arithmetic", "sqr", FnSqr, "Square of every element.");
  AddFunction("Arithmetic", "sqrt", FnSqrt, "Square root of every element.");
  AddFunction("Arithmetic", "trunc", FnTrunc, "Integer part, toward zero.");
  AddFunction("Arithmetic", "floor", FnFloor, "Largest integer not above the value.");
  AddFunction("Arithmetic", "round", FnRound, "Nearest integer, halves to even.");
  AddFunction("Arithmetic", "ceil", FnCeil, "Smallest integer not below the value.");
  AddFunction("Arithmetic", "frac", FnFrac, "Fractional part.");
  AddFunction("Arithmetic", "abs", FnAbs, "Absolute value.");
  AddFunction("Arithmetic", "not", FnNot, "Bitwise complement of the rounded value.");
  AddFunction("Arithmetic", "inc", FnInc, "Value + 1.");
  AddFunction("Arithmetic", "dec", FnDec, "Value - 1.");
  AddFunction("Arithmetic", "exp", FnExp, "e raised to the value.");
  AddFunction("Arithmetic", "fact", FnFact, "Factorial; the gamma function of value + 1 for fractions.");
  AddFunction("Arithmetic", "gamma", FnGamma, "Gamma function.");
}
