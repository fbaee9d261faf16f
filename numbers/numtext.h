// Number, byte-size and duration texts in the input/output (0), display (1) and system (2) formats.
#pragma once
#include <cstdint>
#include <string>

struct TLocaleValues;  // platform/platform.h

// The user's number and time conventions, read once from the locale (defaults where it gives
// nothing). Grouping is kept in the "whole;fraction;..." list form: its first number is the
// group size of the whole part, its second the group size of the fraction (0 = none).
struct TSystemNumberFormat {
  std::string NativeDigits = "0123456789";
  std::string DecimalSep = ".";
  int32_t Decimals = 0;
  std::string ThousandSep = ",";
  std::string Grouping = "3;0";
  int32_t WholeGroup = 3;
  int32_t FractionGroup = 0;
  std::string NegativeSign = "-";
  std::string PositiveSign = "+";
  int32_t NegativeFormat = 1;  // 0 "(1)", 1 "-1", 2 "- 1", 3 "1-", 4 "1 -"
  int32_t LeadingZero = 2;     // 0 = ".5"; any other value writes "0.5"
  std::string ListSep = ";";
  std::string TimeSep = ":";
  std::string ShortDateFormat = "%m/%d/%y";  // strftime form; the date reader takes its field order
};

// Applies the defaults to raw locale values. The locale's grouping list repeats its last size
// ("3;3" means threes all the way), so it is first brought to the form whose second number is
// a separate size ("3;0").
TSystemNumberFormat SystemNumberFormatFromLocale(const TLocaleValues& Values);
// The process-wide system values; read from the locale on first use.
const TSystemNumberFormat& SystemNumberFormat();
// Replaces the system values (a locale change, tests).
void SetSystemNumberFormat(const TSystemNumberFormat& Format);

// The two process-wide switches. The base is 10 except while hexadecimal texts (colour values,
// character codes) are built; grouping is off only then.
extern int32_t NumberBase;
extern bool NumberGrouping;

// Sets the base and grouping switch for its lifetime and restores the previous ones.
class TNumberBaseScope {
 public:
  TNumberBaseScope(int32_t Base, bool Grouping) : FBase(NumberBase), FGrouping(NumberGrouping) {
    NumberBase = Base;
    NumberGrouping = Grouping;
  }
  ~TNumberBaseScope() {
    NumberBase = FBase;
    NumberGrouping = FGrouping;
  }
  TNumberBaseScope(const TNumberBaseScope&) = delete;
  TNumberBaseScope& operator=(const TNumberBaseScope&) = delete;

 private:
  int32_t FBase;
  bool FGrouping;
};

// Value holds the number scaled by 10^|Decimals| (base^|Decimals| in another base): 12345 with
// Decimals 2 is 123.45. Decimals < 0 drops trailing fraction zeros. The two extreme 64-bit values
// give "Out of 64-bit range".
std::string NumToText(int64_t Value, int32_t Decimals, int Format);
std::string NumToText(int32_t Value, int32_t Decimals, int Format);
std::string NumToText(uint32_t Value, int32_t Decimals, int Format);

// The shortest decimal text of a float (trailing zeros removed); "NAN" for not-a-number and
// "Out of 64-bit range" when the value does not fit in 64 bits.
std::string FloatToText(long double Value, int Format);

// Formats by a picture mask: "0" a digit (or 0), "#" a digit or space, "." "," "+" "-" and space
// as described in numtext.cpp. "00" writes 5 as "05".
std::string MaskToText(const std::string& Mask, int64_t Value);

// "1023 bytes", "1 byte", "1.5 KiB", "10 KiB", "1 MiB" ... "8 EiB".
std::string SizeToText(int64_t Bytes, int Format);

// Whether MsToText pads its hours and minutes to a fixed width.
enum TTextWidth : uint8_t { twVariable, twFixed };

// A duration in milliseconds. DisplayType 0: seconds (becomes 1 from one minute); 1: [h:]m:ss;
// 2: h:mm:ss; 3: hh:mm:ss; 4: years, weeks and days, then h:mm:ss. Decimals 1..3 write tenths,
// hundredths or thousandths; negative Decimals drop trailing zeros.
std::string MsToText(int64_t Ms, int32_t DisplayType, int32_t Decimals, TTextWidth FixedWidth, int Format);

// The general floating-point text used in messages: up to 15 significant digits, "." as the
// decimal point, "1E30" beyond, "INF", "-INF", "NAN".
std::string GeneralFloatText(long double Value);
