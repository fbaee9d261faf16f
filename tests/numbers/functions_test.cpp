// The registered function groups and the registry's lookup rules.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "core/exceptions.h"
#include "core/random.h"
#include "numbers/parser.h"
#include "numbers/readers.h"

namespace {

// The vector an expression evaluates to, with no range applied.
TVector Eval(const std::string& Text, TParserMessages* Messages = nullptr) {
  // Declared before the parser so that it outlives it, since the parser keeps a pointer to the
  // list.
  TParserMessages own;
  TDParser p(Text);
  p.Messages = Messages ? Messages : &own;
  // NodeE expects the first token to be loaded already, so this call has to come first. NodeE then
  // builds the tree and Evaluate computes it.
  p.ReadInput();
  TVector v = p.Evaluate(p.NodeE());
  // These checks cannot be ASSERT ones, because those return without a value and this function
  // returns a vector.
  EXPECT_EQ(p.Messages->Count(), 0) << Text << ": " << p.Messages->ToString();
  // TextToExtended ignores trailing text, so only this check shows that the whole expression was
  // understood.
  EXPECT_EQ(p.InputType, itEOI) << Text;
  return v;
}

}  // namespace

TEST(Functions, ScalarResults) {
  const long double Inf = INFINITY;
  // The logic functions work on rounded 64-bit integers: or(2.6;1) is 3 or 1 = 3. The shift count
  // is taken modulo 256, so shl(1;260) shifts by 4 and gives 16, while shl(1;64) pushes the bit
  // out and gives 0. shr fills with zeros, so shr(-1;60) leaves the top four bits, 15.
  struct Case {
    const char* text;
    long double value;
  } cases[] = {
      // Conditional, comparisons, constants
      {"IfElse(1;2;3)", 2}, {"IfElse(0;2;3)", 3}, {"Equal(2;2)", 1}, {"Greater(3;2)", 1}, {"Less(3;2)", 0},
      {"GreaterOrEqual(2;2)", 1}, {"LessOrEqual(3;2)", 0}, {"C", 299792458}, {"E", 2.718281828459045235L},
      {"PI", 3.141592653589793238L},
      // Arithmetic
      {"neg(5)", -5}, {"inv(4)", 0.25L}, {"inv(0)", Inf}, {"plus(2;3)", 5}, {"minus(2;3)", -1},
      {"mul(2;3)", 6}, {"div(6;3)", 2}, {"div(-1;0)", -Inf}, {"div(0;0)", 0}, {"mod(7;3)", 1},
      {"mod(-7;3)", 2}, {"mod(7;-3)", -2}, {"mod(7;0)", Inf}, {"mod(7.5;2)", 1.5L}, {"power(2;10)", 1024},
      {"power(4;0.5)", 2}, {"log(2;8)", 3}, {"log(10;1000)", 3}, {"ln(E)", 1}, {"exp(0)", 1},
      {"sqr(3)", 9}, {"sqrt(16)", 4}, {"trunc(-2.5)", -2}, {"floor(-2.5)", -3}, {"ceil(2.1)", 3},
      {"round(2.5)", 2}, {"round(3.5)", 4}, {"round(-2.5)", -2}, {"frac(2.75)", 0.75L}, {"abs(-3)", 3},
      {"not(0)", -1}, {"not(5)", -6}, {"not(2.5)", -3}, {"inc(1)", 2}, {"dec(1)", 0},
      {"fact(0)", 1}, {"fact(1)", 1}, {"fact(5)", 120}, {"fact(20)", 2432902008176640000.0L},
      {"fact(0.5)", 0.886226925452758013649L}, {"fact(-3)", 1}, {"fact(1755)", Inf}, {"gamma(5)", 24},
      {"gamma(0.5)", 1.772453850905516027298L},
      // Logic
      {"false", 0}, {"true", 1}, {"shl(1;4)", 16}, {"shl(1;64)", 0}, {"shl(1;260)", 16}, {"shr(256;4)", 16},
      {"shr(-1;60)", 15}, {"shr(5;300)", 0}, {"and(12;10)", 8}, {"or(12;10)", 14}, {"xor(12;10)", 6},
      {"nor(12;10)", -15}, {"xnor(12;10)", -7}, {"and(15;6;3)", 2}, {"or(1)", 1}, {"or(2.6;1)", 3},
      {"12 and 10", 8},
      // Goniometic
      {"Sin(0)", 0}, {"Cos(0)", 1}, {"Tan(0)", 0}, {"ArcSin(1)", 1.570796326794896619L}, {"ArcCos(1)", 0},
      {"Sin(PI/2)", 1}, {"Sinh(0)", 0}, {"Cosh(0)", 1}, {"Tanh(0)", 0}, {"ArcSinh(0)", 0}, {"ArcCosh(1)", 0},
      {"ArcTanh(0)", 0},
      // Statistics
      {"Avg(1;2;3)", 2}, {"AvgG(2;8)", 4}, {"AvgH(1;2;4)", 3 / 1.75L}, {"Count()", 0}, {"Count(5;5)", 2},
      {"Sum(1;2;3)", 6}, {"Min(3;1;2)", 1}, {"Max(1;5;3)", 5}, {"Max(5;5)", 5}, {"dx(1;2;3)", 2.0L / 3},
      {"Variance0(1;2;3)", 2.0L / 3}, {"ex(2;4;4;4;5;5;7;9)", 2}, {"VarianceCoef(2;4;4;4;5;5;7;9)", 0.894427190999915878L},
      {"Skew(1;2;3)", 0}, {"Skew(4;4;4)", 0},
      // Physics
      {"Gravity", 9.80665L}, {"Gravity(6378000)", 9.80665L}, {"Gravity(12756000)", 4.903325L},
      // Chess
      {"Elo(0.75)", 193}, {"Elo(0.25)", -193}, {"Elo(0)", -765}, {"Elo(1)", 765}, {"Elo(0.5)", 0},
      {"Elo(0.996)", 765}, {"Elo(0.01)", -677}, {"Elo(2000;0.5)", 2000}, {"Elo(2000;2200;0.75)", 2196.5L},
      {"ArcElo(0)", 0.5L}, {"ArcElo(193)", 0.75L}, {"ArcElo(1000)", 1}, {"ArcElo(-1000)", 0},
      {"ArcElo(100;93)", 0.75L}, {"ArcElo(3)", 0.5L}, {"ArcElo(4)", 0.51L},
      {"EloC(20;2000;2000;1)", 10}, {"EloDif(20;2000;2000;0)", -10}, {"EloC(20;2000;1500;1)", 3},
      {"EloC(10.4;2000;2000;1;2000;0.5)", 5}, {"EloPerfo(2000;1800;1;2200;0)", 2000},
      {"EloPerfo(2000;1800;1;0;0)", 2565}, {"EloPerfo(0;2100;0.75)", 2293},
  };
  // Some expected values can be derived from others. VarianceCoef of the eight values is the
  // square root of variance 4 over mean 5, about 0.894. EloPerfo(0;2100;0.75) is 2100 plus the 193
  // of Elo(0.75). In EloPerfo(2000;1800;1;0;0) the pair with rating 0 does not count, which leaves
  // 1800 + 765 = 2565.
  for (auto& c : cases) {
    TVector v = Eval(c.text);
    // Fatal, because reading the first element of an empty vector would be undefined.
    ASSERT_EQ(v.size(), 1u) << c.text;
    // Infinities need plain equality: Inf minus Inf is NaN, and a comparison with NaN fails even
    // when the result is right.
    if (std::isinf(c.value))
      EXPECT_EQ(v[0], c.value) << c.text;
    else
      EXPECT_LE(std::fabs(v[0] - c.value), 1e-15L * (1 + std::fabs(c.value))) << c.text << " = " << double(v[0]);
  }
}

// An empty vector means no value, which differs from 0: Count() is 0, but Sum() is empty. The
// spread functions need at least two values.
TEST(Functions, EmptyResults) {
  // Too few arguments, no variable, or no meaningful value: an empty vector (the reader's default).
  const char* cases[] = {"x", "dx(5)", "Variance0(1)", "ex()", "VarianceCoef(3)", "Skew(2)", "Avg()", "AvgG()",
                         "AvgH()", "Sum()", "Min()", "Elo()", "ArcElo()", "EloC(2000;1)", "EloPerfo(0;0;1)",
                         "Gravity(0)", "Gravity(-1)", "shl()", "Max()"};
  for (const char* text : cases) EXPECT_TRUE(Eval(text).empty()) << text;
  // The list is null and nothing is thrown, so an empty result is not an error; it just selects
  // the default 7.
  EXPECT_EQ(TextToExtended("dx(5)", nsIO, nullptr, 0, 7, 10), 7);
}

// For 1, 2, 10 the mean is 13/3, the mean squared deviation about 16.22 and the mean cubed
// deviation about 44.07. 44.07 / 16.22^1.5 is about 0.6745.
TEST(Functions, SkewIsFiniteWithSpread) {
  TVector v = Eval("Skew(1;2;10)");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_TRUE(std::isfinite(v[0]));
  EXPECT_NEAR(double(v[0]), 0.6745, 1e-3);
  // These are the same values negated, so the long tail lies to the left and the sign flips.
  EXPECT_LT(Eval("Skew(-10;-2;-1)")[0], 0);
}

TEST(Functions, RandomRanges) {
  // A fixed seed gives the same draws in each run, so the coverage check below cannot fail by
  // chance now and then.
  SetRandSeed(7);
  std::set<long double> seen;
  for (int i = 0; i < 300; ++i) {
    long double u = Eval("Random")[0];
    EXPECT_GE(u, 0);
    EXPECT_LT(u, 1);
    long double k = Eval("Random(6)")[0];
    EXPECT_EQ(k, std::floor(k));
    EXPECT_GE(k, 0);
    EXPECT_LT(k, 6);
    seen.insert(k);
    long double h = Eval("Random(2.5)")[0];
    EXPECT_TRUE(h == 0 || h == 1 || h == 2) << double(h);
  }
  // 300 draws have to reach all of 0 to 5, which catches a range that is one too short; the bound
  // inside the loop catches one too long.
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(Eval("Random(0)")[0], 0);
  EXPECT_EQ(Eval("Random(-5)")[0], 0);
  // The limit is far beyond 64 bits, where a careless conversion could turn the result negative.
  EXPECT_GE(Eval("Random(1e30)")[0], 0);
}

// Names match without regard to case, and the entry keeps its registered spelling. An entry with
// ArgCount -1 takes a variable number of arguments, so avg is found for 7. Asking with -1 accepts
// whatever count an entry has. A known name with an unsuitable count gives null, just like an
// unknown name.
TEST(Registry, LookupByCaseAndArgumentCount) {
  ASSERT_NE(FindFunction("SIN", 1), nullptr);
  EXPECT_EQ(FindFunction("SIN", 1)->Name, "Sin");
  EXPECT_EQ(FindFunction("sin", 2), nullptr);
  EXPECT_EQ(FindFunction("avg", 7)->ArgCount, -1);
  EXPECT_EQ(FindFunction("nothing", -1), nullptr);
  EXPECT_EQ(FindFunction("x", 0)->Group, "Variable");
  EXPECT_EQ(FindFunction("IfElse", 3)->Group, "Conditional Tests");
  EXPECT_EQ(FindFunction("C", 0)->Group, "Physics");
  EXPECT_EQ(FindFunction("Gravity", -1)->Group, "Physics");
  EXPECT_EQ(FindFunction("Cos", 1)->Group, "Goniometic");
  EXPECT_EQ(FindFunction("xor", 2)->Group, "Logic");
  EXPECT_EQ(FindFunction("Skew", 2)->Group, "Statistics");
  EXPECT_EQ(FindFunction("EloPerfo", 3)->Group, "Chess");
  EXPECT_EQ(FindFunction("x", 0)->Description, "Variable X.");
  EXPECT_EQ(FindFunction("mod", 2)->Description, "(Dividend;Divisor)");
  EXPECT_EQ(FindFunction("log", 2)->Description, "(Base;Exponent)");
  EXPECT_EQ(FindFunction("Elo", 1)->Description, "Probably Elo difference for result <0..1>.");
  EXPECT_EQ(FindFunction("ArcElo", 1)->Description, "Probably result <0..1> for Elo difference.");

  // Every listed name, once each, registered in the six passes.
  const std::set<std::string> listed = {
      "x", "IfElse", "Equal", "Greater", "Less", "GreaterOrEqual", "LessOrEqual", "E", "neg", "inv", "plus",
      "minus", "mul", "div", "mod", "power", "log", "ln", "sqr", "sqrt", "trunc", "floor", "round", "ceil",
      "frac", "abs", "not", "inc", "dec", "exp", "fact", "gamma", "C", "Gravity", "false", "true", "shl",
      "shr", "and", "or", "nor", "xor", "xnor", "PI", "Sin", "Cos", "Tan", "ArcSin", "ArcCos", "Sinh", "Cosh",
      "Tanh", "ArcSinh", "ArcCosh", "ArcTanh", "Avg", "AvgG", "AvgH", "Count", "Min", "Max", "Skew", "Sum", "dx",
      "Variance0", "ex", "VarianceCoef", "Random", "Elo", "ArcElo", "EloC", "EloDif", "EloPerfo"};
  std::vector<const TFunction*> all = RegisteredFunctions();
  std::set<std::string> names;
  // The registry is shared by the whole process, and other tests add entries to it. Collecting
  // stops once as many distinct names are found as are listed, so entries registered later stay
  // out of the comparison.
  for (const TFunction* f : all)
    if (names.size() < listed.size()) names.insert(f->Name);
  EXPECT_EQ(names, listed);
  // The list keeps the order of registration.
  EXPECT_EQ(all[0]->Name, "x");
  EXPECT_EQ(all[1]->Name, "IfElse");
}

namespace {
// The one-argument form doubles each element and keeps the length of the vector.
TVector Twice1(const TVector& A) { return VecScale(A, 2); }
// The two-argument form reduces each operand to its scalar and returns a single element, so a
// result tells which form ran.
TVector Twice2(const TVector& A, const TVector& B) { return One(2 * (Scalar(A) + Scalar(B))); }
}  // namespace

// The added entries stay registered after the test, so the names are chosen not to clash with a
// built-in function.
TEST(Registry, SeveralEntriesPerNameAndBadEntries) {
  AddFunction("Test", "TestTwice", Twice1, "");
  // The argument count comes from the function's signature, which lets both forms live under one
  // name.
  AddFunction("Test", "TestTwice", Twice2, "");
  EXPECT_EQ(FindFunction("testtwice", 2)->ArgCount, 2);
  EXPECT_EQ(FindFunction("TESTTWICE", -1)->ArgCount, 1);  // the first entry
  EXPECT_EQ(TextToExtended("TestTwice(4)", nsIO, nullptr, -100, 0, 100), 8);
  EXPECT_EQ(TextToExtended("TestTwice(1;2)", nsIO, nullptr, -100, 0, 100), 6);
  // A function that takes two arguments also works as an operator between its operands: 2*(3+4) =
  // 14.
  EXPECT_EQ(TextToExtended("3 TestTwice 4", nsIO, nullptr, -100, 0, 100), 14);

  // An entry filled in by hand can claim a count that no call form supports. Registering it
  // succeeds; the exception comes only with the call.
  TFunction odd;
  odd.Name = "TestOdd";
  odd.ArgCount = 5;
  AddFunction(odd);
  TVector r;
  const std::vector<TVector> five(5, One(1));
  EXPECT_THROW(CallFunction("TestOdd", five, r), Exception);
  // EXPECT_THROW checks just the type, so a second call is needed to read the text.
  try {
    CallFunction("TestOdd", five, r);
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid number of function arguments.");
  }
  // This count is supported, but no function is attached. The call then gives an empty result
  // instead of an exception, the same as for an unknown name.
  TFunction none;
  none.Name = "TestNone";
  none.ArgCount = 1;
  AddFunction(none);
  CallFunction("TestNone", {One(1)}, r);
  EXPECT_TRUE(r.empty());
  CallFunction("NoSuchFunction", {}, r);
  EXPECT_TRUE(r.empty());
  CallFunction("plus", {One(1), One(2)}, r);
  EXPECT_EQ(r, One(3));
}

// The shorter operand counts as if filled with zeros, so a + b is {1+10, -2+20, 0+0}, and b - a
// also has three elements.
TEST(Vectors, ElementWiseRules) {
  const TVector a = {1, -2, 0}, b = {10, 20};
  EXPECT_EQ(VecAdd(a, b), (TVector{11, 18, 0}));
  EXPECT_EQ(VecSub(b, a), (TVector{9, 22, 0}));
  EXPECT_EQ(VecNeg(a), (TVector{-1, 2, -0.0L}));
  EXPECT_EQ(VecScale(a, SumOf(b)), (TVector{30, -60, 0}));
  // Division by zero follows the sign of the element, but 0/0 is defined as 0, matching div(0;0).
  EXPECT_EQ(VecDivide(a, 0), (TVector{INFINITY, -INFINITY, 0}));
  EXPECT_EQ(VecModulo(TVector{-7, 7}, 3), (TVector{2, 1}));
  EXPECT_EQ(Scalar({}), 0);
  EXPECT_EQ(SumOf({}), 0);
  // Converting NaN or an oversized value directly to an integer is undefined in C++, so NaN maps
  // to 0 and the rest stops at the 64-bit limits.
  EXPECT_EQ(RoundToInt64(NAN), 0);
  EXPECT_EQ(RoundToInt64(1e30L), INT64_MAX);
  EXPECT_EQ(RoundToInt64(-1e30L), INT64_MIN);
  EXPECT_EQ(RoundToInt64(2.5L), 2);
}
