// The date reader: "y-m-d", "d.m.y", "m/d/y", "y:m:d", YYYYMMDD and YYMMDD texts, or the user's
// short date format (with an optional time); dates are days since 30 December 1899.
#include <cctype>
#include <cmath>
#include <vector>

#include "core/strings.h"
#include "numbers/numtext.h"
#include "numbers/parser.h"
#include "numbers/readers.h"
#include "services/messages.h"

namespace {

// Days from 1 January 1970 of a proleptic Gregorian date (H. Hinnant's civil-days formula).
int64_t DaysFromCivil(int64_t Y, int64_t M, int64_t D) {
  Y -= M <= 2;
  const int64_t era = (Y >= 0 ? Y : Y - 399) / 400;
  const int64_t yoe = Y - era * 400;
  const int64_t doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr int64_t Days1899To1970 = 25569;

bool IsValidDate(int64_t Y, int64_t M, int64_t D) {
  if (Y < 1 || Y > 9999 || M < 1 || M > 12 || D < 1) return false;
  static const int MonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0;
  return D <= MonthDays[M - 1] + (M == 2 && leap ? 1 : 0);
}

int64_t WindowYear(int64_t YY) { return YY > 29 ? 1900 + YY : 2000 + YY; }

bool AllDigits(const std::string& S) {
  for (char c : S)
    if (c < '0' || c > '9') return false;
  return !S.empty();
}

// Three integers separated by Sep (blanks allowed around them); text after the third is left.
bool ReadThree(const std::string& Text, char Sep, int64_t (&V)[3]) {
  TDParser p(Text);
  for (int i = 0; i < 3; ++i) {
    if (i) {
      while (p.CharAt(p.BufRI) == ' ' || p.CharAt(p.BufRI) == '\t') ++p.BufRI;
      if (p.CharAt(p.BufRI) != char32_t(uint8_t(Sep))) return false;
      ++p.BufRI;
    }
    if (!p.ReadPlainInteger(V[i])) return false;
  }
  return true;
}

bool ReadIODate(const std::string& Text, int64_t& Y, int64_t& M, int64_t& D, bool& Silent) {
  Silent = false;
  for (char sep : {'/', '-', ':', '.'}) {
    if (Text.find(sep) == std::string::npos) continue;
    int64_t v[3];
    if (!ReadThree(Text, sep, v)) return false;
    if (sep == '/')
      M = v[0], D = v[1], Y = v[2];
    else if (sep == '.')
      D = v[0], M = v[1], Y = v[2];
    else
      Y = v[0], M = v[1], D = v[2];
    return true;
  }
  // Without separators only YYMMDD and YYYYMMDD are dates; anything else is quietly none.
  if (!AllDigits(Text) || (Text.size() != 6 && Text.size() != 8)) {
    Silent = true;
    return false;
  }
  const int64_t n = std::stoll(Text);
  D = n % 100;
  M = n / 100 % 100;
  Y = Text.size() == 6 ? WindowYear(n / 10000) : n / 10000;
  return true;
}

// The order of day, month and year in a strftime date format ("%d.%m.%Y" gives "dmY").
std::string FieldOrder(const std::string& Format) {
  std::string order;
  auto add = [&](char f) {
    for (char c : order)
      if (std::tolower(c) == std::tolower(f)) return;
    order += f;
  };
  for (size_t i = 0; i + 1 < Format.size(); ++i) {
    if (Format[i] != '%') continue;
    size_t j = i + 1;
    while (j < Format.size() && std::string_view("-_0^#EO").find(Format[j]) != std::string_view::npos) ++j;
    if (j >= Format.size()) break;
    switch (Format[j]) {
      case 'd':
      case 'e': add('d'); break;
      case 'm': add('m'); break;
      case 'y': add('y'); break;
      case 'Y':
      case 'G': add('Y'); break;
      case 'F': add('Y'), add('m'), add('d'); break;
      case 'D': add('m'), add('d'), add('y'); break;
      default: break;
    }
    i = j;
  }
  if (order.size() != 3) order = "mdy";
  return order;
}

// The user's short date format: the first three numbers in its field order, then an optional
// time of hours, minutes and seconds (with AM / PM).
bool ReadSystemDate(const std::string& Text, int64_t& Y, int64_t& M, int64_t& D, double& Time) {
  struct TNumber {
    int64_t Value;
    size_t Digits;
  };
  std::vector<TNumber> numbers;
  for (size_t i = 0; i < Text.size() && numbers.size() < 6;) {
    if (Text[i] < '0' || Text[i] > '9') {
      ++i;
      continue;
    }
    TNumber n{0, 0};
    for (; i < Text.size() && Text[i] >= '0' && Text[i] <= '9'; ++i, ++n.Digits)
      if (n.Value < 1000000000) n.Value = n.Value * 10 + (Text[i] - '0');
    numbers.push_back(n);
  }
  if (numbers.size() < 3) return false;
  const std::string order = FieldOrder(SystemNumberFormat().ShortDateFormat);
  for (size_t k = 0; k < 3; ++k) {
    const TNumber& n = numbers[k];
    switch (order[k]) {
      case 'd': D = n.Value; break;
      case 'm': M = n.Value; break;
      default: Y = n.Digits <= 2 ? WindowYear(n.Value) : n.Value; break;
    }
  }
  int64_t h = numbers.size() > 3 ? numbers[3].Value : 0;
  const int64_t mi = numbers.size() > 4 ? numbers[4].Value : 0;
  const int64_t s = numbers.size() > 5 ? numbers[5].Value : 0;
  const std::string upper = UpperCaseAscii(Text);
  if (upper.find("PM") != std::string::npos && h < 12) h += 12;
  if (upper.find("AM") != std::string::npos && h == 12) h = 0;
  if (h > 23 || mi > 59 || s > 59) return false;
  Time = double(h * 3600 + mi * 60 + s) / 86400.0;
  return true;
}

}  // namespace

double TextToDate(std::string_view Text, TNumberSeparators UseWinFormat, TParserMessages* Messages) {
  const std::string text = TrimAscii(Text);
  if (text.empty()) return 0;
  int64_t y = 0, m = 0, d = 0;
  double time = 0;
  bool ok, silent = false;
  if (UseWinFormat == nsSystem) {
    ok = ReadSystemDate(text, y, m, d, time);
  } else {
    ok = ReadIODate(text, y, m, d, silent);
    if (m >= 51 && m <= 62) m -= 50;  // the month of a woman's birth number
  }
  if (ok && IsValidDate(y, m, d)) return double(DaysFromCivil(y, m, d) + Days1899To1970) + time;
  if (silent) return 0;
  const std::string shown(Text);
  if (Messages)
    Messages->Add(0, 0, 0, int32_t(shown.size() < 1000000 ? shown.size() : 1000000),
                  FormatMessageArgs("Invalid date %1.", {shown}), mlWarning);
  else
    Warning("Invalid date %1.", {shown});
  return 0;
}
