// Number, byte-size and duration texts; the system values come from the locale once.
#include "numbers/numtext.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/strings.h"

#include "platform/platform.h"
#include "services/translate.h"

// Turns integers, floats, byte counts and durations into text. The 64-bit NumToText does the
// central work: FloatToText and SizeToText first scale their value to an integer and then pass it
// on with a count of decimals. Format 2 takes separators and signs from one process-wide set of
// system values, filled from the locale on first use or replaced by SetSystemNumberFormat. The
// base and grouping switches are read on each NumToText call, so a change affects later calls
// until it is undone.
int32_t NumberBase = 10;
bool NumberGrouping = true;

namespace {

// The slot stays null until the first read or replacement, which is how SystemNumberFormat knows
// whether the locale must still be read.
std::unique_ptr<TSystemNumberFormat>& SystemSlot() {
  static std::unique_ptr<TSystemNumberFormat> slot;
  return slot;
}

// Parses "3;2;0" into numbers; anything that is not a number ends the list.
std::vector<int32_t> ParseGroupingList(const std::string& Text) {
  std::vector<int32_t> r;
  int32_t v = 0;
  bool any = false;
  for (size_t i = 0; i <= Text.size(); ++i) {
    // One step past the end acts as a closing ";", so the last number is stored by the same branch
    // as the others.
    char c = i < Text.size() ? Text[i] : ';';
    if (c >= '0' && c <= '9') {
      // Further digits are ignored once v reaches 1000, so it never exceeds 9999 and cannot
      // overflow.
      if (v < 1000) v = v * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      // An empty item ends the list too: "3;;2" gives only 3.
      if (!any) break;
      r.push_back(v);
      v = 0;
      any = false;
    } else {
      // The number being read is dropped here: "3;2x" gives only 3.
      break;
    }
  }
  return r;
}

// The separators and group sizes of one format.
struct TFormatSeps {
  std::string DecimalSep;
  std::string ThousandSep;
  int32_t WholeGroup;
  int32_t FractionGroup;
};

TFormatSeps SepsOf(int Format) {
  TFormatSeps s;
  if (Format == 1) {
    s = {".", ",", 3, 3};
  } else if (Format == 2) {
    const TSystemNumberFormat& f = SystemNumberFormat();
    s = {f.DecimalSep, f.ThousandSep, f.WholeGroup, f.FractionGroup};
  } else {
    s = {".", "", 0, 0};
  }
  if (!NumberGrouping) s.ThousandSep.clear();
  // Zero group sizes tell callers to insert nothing, so they need to test only the size and not
  // the separator.
  if (s.ThousandSep.empty()) s.WholeGroup = s.FractionGroup = 0;
  return s;
}

// A base of 0 would divide by zero in the digit loop, 1 would never end it, and above 36 the
// letters run out.
int32_t CurrentBase() { return NumberBase >= 2 && NumberBase <= 36 ? NumberBase : 10; }

std::string TwoDigits(uint64_t v) {
  std::string r;
  r += char('0' + v / 10 % 10);
  r += char('0' + v % 10);
  return r;
}

}  // namespace

TSystemNumberFormat SystemNumberFormatFromLocale(const TLocaleValues& Values) {
  TSystemNumberFormat f;
  // Empty texts and negative numbers mean that the locale gave nothing, so the defaults of the
  // structure stay.
  if (!Values.NativeDigits.empty()) f.NativeDigits = Values.NativeDigits;
  if (!Values.DecimalSep.empty()) f.DecimalSep = Values.DecimalSep;
  if (Values.Decimals >= 0) f.Decimals = Values.Decimals;
  if (!Values.ThousandSep.empty()) f.ThousandSep = Values.ThousandSep;
  std::vector<int32_t> g = ParseGroupingList(Values.Grouping);
  if (!g.empty()) {
    // The locale repeats its last group size; in our list form that repetition is a final 0.
    while (g.size() >= 2 && g.back() == g[g.size() - 2]) g.pop_back();
    // "3;3" has shrunk to "3" and becomes "3;0", no fraction groups; "3;2" becomes "3;2;0", so the
    // fraction is grouped by 2.
    if (g.back() != 0) g.push_back(0);
    f.Grouping.clear();
    for (size_t i = 0; i < g.size(); ++i) f.Grouping += (i ? ";" : "") + std::to_string(g[i]);
    f.WholeGroup = g[0];
    f.FractionGroup = g.size() >= 2 ? g[1] : 0;
  }
  if (!Values.NegativeSign.empty()) f.NegativeSign = Values.NegativeSign;
  if (!Values.PositiveSign.empty()) f.PositiveSign = Values.PositiveSign;
  if (Values.NegativeFormat >= 0) f.NegativeFormat = Values.NegativeFormat;
  if (Values.LeadingZero >= 0) f.LeadingZero = Values.LeadingZero;
  if (!Values.ListSep.empty()) f.ListSep = Values.ListSep;
  if (!Values.TimeSep.empty()) f.TimeSep = Values.TimeSep;
  if (!Values.ShortDateFormat.empty()) f.ShortDateFormat = Values.ShortDateFormat;
  return f;
}

const TSystemNumberFormat& SystemNumberFormat() {
  auto& slot = SystemSlot();
  // The returned reference is valid only until SetSystemNumberFormat replaces the object, so
  // callers should not keep it.
  if (!slot) slot = std::make_unique<TSystemNumberFormat>(SystemNumberFormatFromLocale(ReadLocaleValues()));
  return *slot;
}

void SetSystemNumberFormat(const TSystemNumberFormat& Format) {
  SystemSlot() = std::make_unique<TSystemNumberFormat>(Format);
}

std::string NumToText(int64_t Value, int32_t Decimals, int Format) {
  // FloatToText saturates to these two values when its input does not fit, and so gets this
  // message.
  if (Value == INT64_MIN || Value == INT64_MAX) return "Out of 64-bit range";
  const bool negative = Value < 0;
  uint64_t mag = negative ? uint64_t(0) - uint64_t(Value) : uint64_t(Value);
  const int32_t base = CurrentBase();
  // A fraction longer than this holds only zeros before the digits of a 64-bit value.
  constexpr int64_t MaxDecimals = 1024;
  // Widening comes before the negation, because the smallest 32-bit value has no positive 32-bit
  // counterpart.
  int64_t decimals = Decimals < 0 ? -int64_t(Decimals) : int64_t(Decimals);
  if (decimals > MaxDecimals) decimals = MaxDecimals;

  // Digits from the least significant, padded so the whole part has at least one.
  std::string digits;
  // The loop body runs at least once, so 0 still yields a digit.
  do {
    int32_t d = int32_t(mag % uint64_t(base));
    digits += char(d < 10 ? '0' + d : 'A' + d - 10);
    mag /= uint64_t(base);
  } while (mag);
  while (int64_t(digits.size()) < decimals + 1) digits += '0';

  // The digits are stored backwards, so reverse iterators read them in order. 12345 with 2
  // decimals splits into "123" and "45"; 5 was padded to "500" and splits into "0" and "05".
  std::string fraction(digits.rbegin() + (digits.size() - size_t(decimals)), digits.rend());
  std::string whole(digits.rbegin(), digits.rbegin() + (digits.size() - size_t(decimals)));
  if (Decimals < 0) {
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  }
  const TFormatSeps seps = SepsOf(Format);

  bool wholeZero = whole.find_first_not_of('0') == std::string::npos;
  std::string text;
  if (wholeZero) {
    // Some locales write ".5"; a bare "0" always keeps its digit.
    if (!(Format == 2 && SystemNumberFormat().LeadingZero == 0 && !fraction.empty())) text = "0";
  } else {
    size_t n = whole.size();
    for (size_t i = 0; i < n; ++i) {
      text += whole[i];
      size_t left = n - 1 - i;
      // Whole groups are counted from the right: in 1234567 a separator follows the 1 (6 digits
      // left) and the 4 (3 left), never the last digit.
      if (left && seps.WholeGroup > 0 && left % size_t(seps.WholeGroup) == 0) text += seps.ThousandSep;
    }
  }
  if (!fraction.empty()) {
    text += seps.DecimalSep;
    for (size_t i = 0; i < fraction.size(); ++i) {
      // Fraction groups are counted from the decimal separator rightwards, unlike those of the
      // whole part.
      if (i && seps.FractionGroup > 0 && i % size_t(seps.FractionGroup) == 0) text += seps.ThousandSep;
      text += fraction[i];
    }
  }
  if (!negative) return text;
  if (Format != 2) return "-" + text;
  const TSystemNumberFormat& f = SystemNumberFormat();
  switch (f.NegativeFormat) {
    case 0: return "(" + text + ")";
    case 2: return f.NegativeSign + " " + text;
    case 3: return text + f.NegativeSign;
    case 4: return text + " " + f.NegativeSign;
    // Besides 1, this takes any value outside 0 to 4.
    default: return f.NegativeSign + text;
  }
}

std::string NumToText(int32_t Value, int32_t Decimals, int Format) {
  // Plain decimal text needs no separators or scaling, so the general path would give the same
  // result with more work.
  if (CurrentBase() == 10 && Decimals == 0 && Format == 0) return std::to_string(Value);
  return NumToText(int64_t(Value), Decimals, Format);
}

std::string NumToText(uint32_t Value, int32_t Decimals, int Format) {
  if (CurrentBase() == 10 && Decimals == 0 && Format == 0) return std::to_string(Value);
  return NumToText(int64_t(Value), Decimals, Format);
}

std::string FloatToText(long double Value, int Format) {
  if (std::isnan(Value)) return "NAN";
  const int32_t base = CurrentBase();
  // Below this limit one more multiplication by the base still fits in 64 bits. A value without a
  // finite expansion also stops here at the latest.
  const long double limit = (long double)(INT64_MAX / base);
  long double v = Value;
  long double tolerance = 5.6e-18L;
  int32_t decimals = 0;
  // Scale until the fraction vanishes within the tolerance, which grows with the value so that
  // the binary error of a decimal input (0.1) does not produce a tail of digits.
  while (std::fabs(v) < limit) {
    long double f = v - std::trunc(v);
    // 2.5 has fraction 0.5, becomes 25 with one decimal and then stops.
    if (std::fabs(f) <= tolerance) break;
    v *= base;
    tolerance *= base;
    ++decimals;
  }
  long double r = std::nearbyint(v);
  int64_t scaled;
  // Values beyond the range, infinities included, go to the extremes, because converting them to
  // int64_t would be undefined.
  if (!(r < 9223372036854775807.0L))
    scaled = INT64_MAX;
  else if (!(r > -9223372036854775808.0L))
    scaled = INT64_MIN;
  else
    scaled = int64_t(r);
  std::string text = NumToText(scaled, decimals, Format);
  const TFormatSeps seps = SepsOf(Format);
  auto endsWith = [&](const std::string& tail) {
    return !tail.empty() && text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  // Zeros are removed only behind a decimal separator; otherwise 100 would shrink to 1.
  if (!seps.DecimalSep.empty() && text.find(seps.DecimalSep) != std::string::npos) {
    // A grouped fraction ("0.500,000") also loses the separators between its dropped zeros.
    for (;;) {
      if (!text.empty() && text.back() == '0')
        text.pop_back();
      else if (seps.FractionGroup > 0 && endsWith(seps.ThousandSep))
        text.erase(text.size() - seps.ThousandSep.size());
      else
        break;
    }
    if (endsWith(seps.DecimalSep)) text.erase(text.size() - seps.DecimalSep.size());
  }
  return text;
}

// The mask is read from its end while the digits of |Value| are taken from the last one.
// "0": the digit or 0. "#": a non-zero digit; a zero or missing digit is a space right of the
// mask's "." until a digit has been written, a missing one is a space left of the "." too, and
// otherwise 0. ".": "." after a written digit, else a space. ",": "," while digits remain, else
// a space. "+": the sign; "-": "-" for negatives, else a space. Other characters stay.
std::string MaskToText(const std::string& Mask, int64_t Value) {
  std::u32string mask;
  for (size_t i = 0; i < Mask.size();) mask += char32_t(DecodeUtf8(Mask, i));
  const bool negative = Value < 0;
  uint64_t mag = negative ? uint64_t(0) - uint64_t(Value) : uint64_t(Value);
  // The digits are decimal whatever NumberBase says.
  std::string digits = std::to_string(mag);  // most significant first
  size_t left = digits.size();               // digits not yet consumed
  const bool hasPoint = mask.find(U'.') != std::u32string::npos;
  bool rightOfPoint = hasPoint;
  bool written = false;
  std::u32string out;
  // With "#,##0", 1234 gives "1,234" and 34 gives three spaces and "34". Digits that find no place
  // in the mask are dropped: "00" writes 123 as "23".
  for (size_t i = mask.size(); i-- > 0;) {
    char32_t m = mask[i];
    char32_t c;
    switch (m) {
      case U'0':
        c = left ? char32_t(digits[--left]) : U'0';
        written = true;
        break;
      case U'#': {
        if (left) {
          char d = digits[--left];
          if (d != '0') {
            c = char32_t(d);
            written = true;
          } else if (rightOfPoint && !written) {
            c = U' ';
          } else {
            c = U'0';
            written = true;
          }
        } else if (!rightOfPoint || !written) {
          c = U' ';
        } else {
          c = U'0';
        }
        break;
      }
      case U'.':
        // With "0.##", 100 leaves both fraction places blank, so the point turns into a space as
        // well and the width is kept.
        c = written ? U'.' : U' ';
        rightOfPoint = false;
        break;
      case U',': c = left ? U',' : U' '; break;
      case U'+': c = negative ? U'-' : U'+'; break;
      case U'-': c = negative ? U'-' : U' '; break;
      default: c = m; break;
    }
    out += c;
  }
  std::string r;
  // The output was collected from the last character to the first, so it is turned round here.
  for (size_t i = out.size(); i-- > 0;) AppendUtf8(r, out[i]);
  return r;
}

std::string SizeToText(int64_t Bytes, int Format) {
  const bool negative = Bytes < 0;
  const uint64_t mag = negative ? uint64_t(0) - uint64_t(Bytes) : uint64_t(Bytes);
  std::string text;
  if (mag < 1024) {
    text = NumToText(int64_t(mag), 0, Format) + " byte" + (mag == 1 ? "" : "s");
  } else {
    static const char* const Units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    int unit = 0;
    uint64_t scale = 1024;
    // The unit test must come first: at EiB the scale is 2^60, and another factor of 1024 would
    // overflow 64 bits.
    while (unit < 5 && mag >= scale * 1024) {
      scale *= 1024;
      ++unit;
    }
    // Two decimals below 10 units, one below 100, whole units above; EiB always keeps two.
    int decimals = unit == 5 ? 2 : mag < 10 * scale ? 2 : mag < 100 * scale ? 1 : 0;
    // 128 bits are needed because a large byte count times 100 exceeds 64 bits.
    unsigned __int128 factor = decimals == 2 ? 100 : decimals == 1 ? 10 : 1;
    // Half a unit is added to round to nearest: 1536 bytes give 154112 / 1024 = 150, and the
    // negative decimals then turn 1.50 into "1.5".
    unsigned __int128 scaled = ((unsigned __int128)mag * factor + scale / 2) / scale;
    text = NumToText(int64_t(scaled), -decimals, Format) + " " + Units[unit];
  }
  return negative ? "-" + text : text;
}

std::string MsToText(int64_t Ms, int32_t DisplayType, int32_t Decimals, TTextWidth FixedWidth, int Format) {
  std::string timeSep = ":", decimalSep = ".", listSep = "; ";
  if (Format == 2) {
    const TSystemNumberFormat& f = SystemNumberFormat();
    timeSep = f.TimeSep;
    decimalSep = f.DecimalSep;
    listSep = f.ListSep;
  }
  const bool fixed = FixedWidth == twFixed;
  std::string r;
  // The unsigned subtraction gives the magnitude even of INT64_MIN, whose signed negation would
  // overflow.
  uint64_t m = Ms < 0 ? uint64_t(0) - uint64_t(Ms) : uint64_t(Ms);
  if (Ms < 0) r = "-";
  int32_t type = DisplayType < 0 ? 0 : DisplayType > 4 ? 4 : DisplayType;
  // From one minute on, plain seconds switch to minutes and seconds, so 60000 gives "1:00".
  if (type == 0 && m >= 60000) type = 1;

  if (type == 4) {
    constexpr uint64_t DayMs = 86400000, WeekMs = 7 * DayMs, YearMs = 365 * DayMs;
    struct {
      uint64_t Ms;
      const char* One;
      const char* Many;
    } const units[] = {{YearMs, "year", "years"}, {WeekMs, "week", "weeks"}, {DayMs, "day", "days"}};
    // Units must run from largest to smallest, since each takes its share and leaves the
    // remainder: 400 days are 1 year, 5 weeks and 0 days.
    for (auto& u : units) {
      uint64_t count = m / u.Ms;
      m %= u.Ms;
      // Each unit is written every time, a count of 0 included ("0 years; 0 weeks; 1 day; ").
      r += std::to_string(count) + " " + Translate(count == 1 ? u.One : u.Many) + listSep;
    }
  }
  constexpr uint64_t Largest = 999ull * 3600000 + 59 * 60000 + 59999;
  // Longer durations are shown as 999:59:59.999, which keeps the hours to three digits. Type 4 has
  // less than a day left here and is not affected.
  if (m > Largest) m = Largest;
  const uint64_t hours = m / 3600000, minutes = m / 60000 % 60, seconds = m / 1000 % 60, millis = m % 1000;

  bool hoursWritten = false;
  if (type >= 2 || (type == 1 && hours)) {
    if (hours < 10)
      r += type == 3 ? "0" + std::to_string(hours) : (fixed ? " " : "") + std::to_string(hours);
    else
      r += std::to_string(hours);
    r += timeSep;
    hoursWritten = true;
  } else if (type == 1 && fixed) {
    // These three spaces take the place of a padded one-digit hour and a one-character separator,
    // so columns line up.
    r += "   ";
  }
  if (type > 0) {
    // Minutes need a leading zero only behind hours: 1:05:09, but 5:09.
    if (hoursWritten || minutes > 9)
      r += TwoDigits(minutes);
    else
      r += (fixed ? " " : "") + std::to_string(minutes);
    r += timeSep + TwoDigits(seconds);
  } else {
    r += std::to_string(m / 1000);
  }

  if (millis == 0 && Decimals <= 0) return r;
  // Decimals is negated only after the test against -3, so extreme negative values cannot
  // overflow.
  const int32_t places = Decimals < 0 ? (Decimals < -3 ? 3 : -Decimals) : (Decimals > 3 ? 3 : Decimals);
  std::string digits;
  if (places == 1) {
    // Digits are cut off, not rounded: 299 ms with one decimal writes 2.
    digits = std::string(1, char('0' + millis / 100));
    if (Decimals < 0 && digits == "0") digits.clear();
  } else if (places == 2) {
    digits = TwoDigits(millis / 10);
  } else if (places == 3) {
    digits = std::to_string(millis / 100) + TwoDigits(millis % 100);
  }
  // Fixed width keeps the trailing zeros of two or three places, so that the texts stay equally
  // long.
  if (Decimals < 0 && !fixed)
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (!digits.empty()) r += decimalSep + digits;
  return r;
}

std::string GeneralFloatText(long double Value) {
  // NaN and infinities are handled before snprintf, which would spell them its own way.
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15Lg", Value);
  std::string s = buf;
  for (auto& c : s)
    if (c == ',') c = '.';  // a decimal comma from a numeric locale
  // Without an exponent the text is finished. Otherwise the exponent loses its plus sign and
  // leading zeros: "1e+30" becomes "1E30" and "1e-07" becomes "1E-7".
  size_t e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e), exp = s.substr(e + 1);
  bool expNeg = !exp.empty() && exp[0] == '-';
  size_t k = 0;
  while (k < exp.size() && (exp[k] == '+' || exp[k] == '-')) ++k;
  while (k + 1 < exp.size() && exp[k] == '0') ++k;
  return mant + "E" + (expNeg ? "-" : "") + exp.substr(k);
}
