// The numeric readers: ReadFA (expressions, MIN and MAX, range clamping), ReadSG, ReadSGFast and
// ReadMs on the parser, and the TextTo... functions built on them.
#include "numbers/readers.h"

#include <cmath>

#include "core/exceptions.h"
#include "core/strings.h"
#include "numbers/numtext.h"
#include "numbers/parser.h"

namespace {

template <typename T>
T TextToWhole(std::string_view Text, TNumberSeparators UseWinFormat, T MinVal, T DefVal, T MaxVal,
              int32_t Denominator, TParserMessages* Messages) {
  const long double d = Denominator >= 1 ? Denominator : 1;
  long double r = TextToExtended(Text, UseWinFormat, Messages, (long double)MinVal / d, (long double)DefVal / d,
                                 (long double)MaxVal / d);
  r = RoundHalfEven(r * d);
  // The value is in range already; this only guards the conversion against rounding at the ends.
  if (!(r >= (long double)MinVal)) r = (long double)MinVal;
  if (r > (long double)MaxVal) r = (long double)MaxVal;
  return T(r);
}

// Readers given no list use their own and raise its text when anything was added.
class TReaderMessages {
 public:
  explicit TReaderMessages(TParserMessages* Given) : FGiven(Given) {}
  TParserMessages* List() { return FGiven ? FGiven : &FOwn; }
  void RaiseIfAny() const {
    if (!FGiven && FOwn.Count()) throw EConvertError(FOwn.ToString());
  }

 private:
  TParserMessages* FGiven;
  TParserMessages FOwn;
};

}  // namespace

long double TDParser::CheckRange(long double Value, long double MinVal, long double DefVal, long double MaxVal) {
  const bool nan = std::isnan(Value);
  if (!nan && Value >= MinVal && Value <= MaxVal) return Value;
  AddMes(pmRange, "Value " + GeneralFloatText(Value) + " out of range " + GeneralFloatText(MinVal) + ".." +
                      GeneralFloatText(MaxVal));
  // A value that is no number at all (0/0 - like results) falls back to the default.
  if (nan) return DefVal;
  return Value < MinVal ? MinVal : MaxVal;
}

long double TDParser::ReadFA(long double MinVal, long double DefVal, long double MaxVal) {
  FNodes.clear();  // the tree of the previous reading
  FArgs.clear();
  ReadInput();
  // The words MIN and MAX (not the functions Min(...) and Max(...)).
  if (InputType == itIdent && !NextIsOpenBracket()) {
    if (SameTextAscii(Id, "MIN")) {
      ReadInput();
      return MinVal;
    }
    if (SameTextAscii(Id, "MAX")) {
      ReadInput();
      return MaxVal;
    }
  }
  // A plain number alone needs no tree.
  if (InputType == itInteger && RestIsBlank()) {
    const long double value = InReal;
    ReadInput();
    return CheckRange(value, MinVal, DefVal, MaxVal);
  }
  const int32_t root = NodeE();
  if (FAborted) return DefVal;
  long double value;
  if (root >= 0 && !FNodes[size_t(root)].Operation[0]) {
    value = FNodes[size_t(root)].Num;  // a plain number
  } else {
    const TVector v = Evaluate(root);
    value = v.empty() ? DefVal : v[0];
  }
  return CheckRange(value, MinVal, DefVal, MaxVal);
}

int32_t TDParser::ReadSG(int32_t MinVal, int32_t DefVal, int32_t MaxVal) {
  return RoundToInt32(ReadFA(MinVal, DefVal, MaxVal));
}

int32_t TDParser::ReadSGFast(int32_t MinVal, int32_t DefVal, int32_t MaxVal) {
  int64_t v;
  if (!ReadPlainInteger(v)) {
    Id.clear();
    FIdLen = 0;
    if (BufRI < BufRC) AppendUtf8(Id, CharAt(BufRI));
    AddMes(pmExpressionExpected, Id);
    return DefVal;
  }
  return RoundToInt32(CheckRange((long double)v, MinVal, DefVal, MaxVal));
}

// Up to 32 values separated by ":"; from the last: seconds, minutes, hours, days.
uint32_t TDParser::ReadMs(uint32_t MinVal, uint32_t DefVal, uint32_t MaxVal) {
  FNodes.clear();
  FArgs.clear();
  ReadInput();
  long double parts[32];
  int n = 0;
  while (n < 32) {
    const int32_t root = NodeE();
    if (FAborted) return DefVal;
    if (root < 0) break;  // the message is already there
    parts[n++] = Scalar(Evaluate(root));
    if (InputType != itColon) break;
    ReadInput();
  }
  if (n == 0) return DefVal;
  static const long double UnitMs[4] = {1000, 60000, 3600000, 86400000};
  long double ms = 0;
  for (int i = 0; i < n && i < 4; ++i) ms += parts[n - 1 - i] * UnitMs[i];
  ms = RoundHalfEven(ms);
  const long double r = CheckRange(ms, MinVal, DefVal, MaxVal);
  return r <= 0 ? 0 : r >= 4294967295.0L ? UINT32_MAX : uint32_t(r);
}

long double TextToExtended(std::string_view Text, TNumberSeparators UseWinFormat, TParserMessages* Messages,
                           long double MinVal, long double DefVal, long double MaxVal) {
  TReaderMessages messages(Messages);
  TDParser parser(Text);
  parser.Messages = messages.List();
  if (UseWinFormat == nsSystem) parser.SetInputFormat(ifDisplay);
  const long double r = parser.ReadFA(MinVal, DefVal, MaxVal);
  messages.RaiseIfAny();
  return r;
}

int32_t TextToInteger(std::string_view Text, TNumberSeparators UseWinFormat, int32_t MinVal, int32_t DefVal,
                      int32_t MaxVal, int32_t Denominator, TParserMessages* Messages) {
  return TextToWhole<int32_t>(Text, UseWinFormat, MinVal, DefVal, MaxVal, Denominator, Messages);
}

uint32_t TextToUnsigned(std::string_view Text, TNumberSeparators UseWinFormat, uint32_t MinVal, uint32_t DefVal,
                        uint32_t MaxVal, int32_t Denominator, TParserMessages* Messages) {
  return TextToWhole<uint32_t>(Text, UseWinFormat, MinVal, DefVal, MaxVal, Denominator, Messages);
}

int64_t TextToInt64(std::string_view Text, TNumberSeparators UseWinFormat, int64_t MinVal, int64_t DefVal,
                    int64_t MaxVal, int32_t Denominator, TParserMessages* Messages) {
  return TextToWhole<int64_t>(Text, UseWinFormat, MinVal, DefVal, MaxVal, Denominator, Messages);
}

uint8_t TextToByte(std::string_view Text, TNumberSeparators UseWinFormat, uint8_t DefVal, TParserMessages* Messages) {
  return uint8_t(TextToUnsigned(Text, UseWinFormat, 0, DefVal, 255, 1, Messages));
}

uint32_t TextToMilliseconds(std::string_view Text, uint32_t MinVal, uint32_t DefVal, TParserMessages* Messages,
                            TNumberSeparators UseWinFormat, uint32_t MaxVal) {
  TReaderMessages messages(Messages);
  TDParser parser(Text);
  parser.Messages = messages.List();
  if (UseWinFormat == nsSystem) parser.SetInputFormat(ifDisplay);
  const uint32_t r = parser.ReadMs(MinVal, DefVal, MaxVal);
  if (parser.InputType != itEOI) parser.AddMes(pmUnusedChars);
  messages.RaiseIfAny();
  return r;
}
