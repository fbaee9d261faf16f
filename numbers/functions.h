// Vectors of extended floats and the registry of named functions that expressions call.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A plain number is a vector of length 1.
using TVector = std::vector<long double>;

// The process-wide variable behind the function "x"; nothing in the program sets it.
extern TVector VariableX;

using TFunc0 = TVector (*)();
using TFunc1 = TVector (*)(const TVector& A);
using TFunc2 = TVector (*)(const TVector& A, const TVector& B);
using TFunc3 = TVector (*)(const TVector& A, const TVector& B, const TVector& C);
// Any number of arguments: the argument array and the index of the last one (-1 for none).
using TFuncN = TVector (*)(const TVector* Args, int32_t Last);

struct TFunction {
  std::string Name;
  std::string Group;
  int32_t ArgCount = 0;  // 0, 1, 2, 3, or -1 for any number
  union TAddress {
    void* Raw;
    TFunc0 F0;
    TFunc1 F1;
    TFunc2 F2;
    TFunc3 F3;
    TFuncN FN;
  } Address{nullptr};
  std::string Description;
  // Registry bookkeeping: the next entry of the same name.
  const TFunction* NextSameName = nullptr;
};

// Registration, one overload per argument count.
void AddFunction(const std::string& Group, const std::string& Name, TFunc0 Address, const std::string& Description);
void AddFunction(const std::string& Group, const std::string& Name, TFunc1 Address, const std::string& Description);
void AddFunction(const std::string& Group, const std::string& Name, TFunc2 Address, const std::string& Description);
void AddFunction(const std::string& Group, const std::string& Name, TFunc3 Address, const std::string& Description);
void AddFunction(const std::string& Group, const std::string& Name, TFuncN Address, const std::string& Description);
// Registers an entry as given (its ArgCount decides how Address is called).
void AddFunction(const TFunction& Entry);

// The first entry of that name (any letter case); when ArgCount is not -1 and that entry does not
// take any number, the entry of the same name with exactly ArgCount arguments. None: nullptr.
const TFunction* FindFunction(std::string_view Name, int32_t ArgCount);
// Calls an entry with Count argument vectors; no entry or no implementation gives an empty
// vector. An entry whose ArgCount is not 0, 1, 2, 3 or -1 raises "Invalid number of function
// arguments.".
TVector CallFunction(const TFunction* Entry, const TVector* Args, int32_t Count);
void CallFunction(std::string_view Name, const std::vector<TVector>& Arguments, TVector& Result);
// Every registered entry in registration order.
std::vector<const TFunction*> RegisteredFunctions();

// ---- Vector arithmetic shared by the function groups --------------------------------------------
// The scalar of a vector (its first element, 0 when empty) and its sum.
inline long double Scalar(const TVector& V) { return V.empty() ? 0.0L : V[0]; }
long double SumOf(const TVector& V);
inline TVector One(long double Value) { return TVector(1, Value); }
// Element-wise sum (the longer length; a missing element counts as 0), negation, difference.
TVector VecAdd(const TVector& A, const TVector& B);
TVector VecNeg(const TVector& A);
TVector VecSub(const TVector& A, const TVector& B);
// A scaled by a number, divided by it (a zero divisor gives +inf, -inf or 0 by the element's
// sign), and x - m * floor(x / m) with the same zero rule.
TVector VecScale(const TVector& A, long double M);
TVector VecDivide(const TVector& A, long double M);
TVector VecModulo(const TVector& A, long double M);
long double DivideOrInfinity(long double X, long double M);
// The nearest integer, halves to even (without touching the floating-point environment, which
// makes the library's nearbyint slow); NaN and infinities come back unchanged.
long double RoundHalfEven(long double X);
// Rounds to the nearest integer (halves to even) and saturates into 64 bits; NaN gives 0.
int64_t RoundToInt64(long double X);
int32_t RoundToInt32(long double X);

// The registration passes, in the order the registry runs them.
void RegisterArithmeticFunctions();
void RegisterLogicFunctions();
void RegisterGoniometricFunctions();
void RegisterStatisticsFunctions();
void RegisterPhysicsFunctions();
void RegisterChessFunctions();

// The rating difference for a score fraction (the Elo table), shared by the chess functions.
long double EloDifference(long double Score);
