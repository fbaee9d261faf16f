// The tokenizer: character classes, number literals in four bases with separators, ":" parts,
// "%" and exponents, symbols, identifiers, and positioned messages.
#include <cmath>
#include <cstdio>

#include "core/strings.h"
#include "numbers/numtext.h"
#include "numbers/parser.h"

namespace {

// Returned by CharAt outside the text. It lies above every Unicode code point, so look-ahead can
// compare it with real characters without a bounds check.
constexpr char32_t EndChar = 0xFFFFFFFF;
constexpr char32_t NotSign = 0xAC;  // "¬"

// Characters such as ":", "=" and "[" stay ctIllegal here, yet ReadInput accepts them, because it
// recognises symbols by the character itself and not by class.
TCharTable MakeDefaultTable() {
  TCharTable t;
  t.fill(ctIllegal);
  t['\t'] = t[' '] = ctBlank;
  t['\n'] = t['\r'] = ctReturn;
  t['#'] = t['$'] = ctNumberPrefix;
  t['%'] = ctPercent;
  t['('] = ctOpen;
  t[')'] = ctClose;
  t['*'] = ctMul;
  t['+'] = ctPlus;
  t[','] = ctComma;
  t['-'] = ctMinus;
  t['.'] = ctPoint;
  t['/'] = ctDiv;
  for (int c = '0'; c <= '9'; ++c) t[c] = ctNumber;
  t[';'] = ctSemicolon;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c + 32] = ctLetter;
  t['_'] = ctLetter;
  t['^'] = ctExp;
  return t;
}

char32_t FirstChar(const std::string& Text, char32_t Default) {
  if (Text.empty()) return Default;
  size_t pos = 0;
  return DecodeUtf8(Text, pos);
}

// Base^Count; powers of ten up to 10^27 are exact in an extended float.
long double PowerOf(int Base, int64_t Count) {
  static const long double Tens[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                     1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                     1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
  // Count must not be negative, as it indexes the table directly; the caller passes a number of
  // fraction digits.
  if (Base == 10 && Count < 28) return Tens[Count];
  return std::pow((long double)Base, (long double)Count);
}

bool IsNonBreakingSpace(char32_t C) { return C == 0xA0 || C == 0x202F; }

int DigitValue(char32_t C, int Base) {
  if (C >= '0' && C <= '9') return int(C - '0');
  if (Base == 16) {
    if (C >= 'A' && C <= 'F') return int(C - 'A' + 10);
    if (C >= 'a' && C <= 'f') return int(C - 'a' + 10);
  }
  return -1;
}


}  // namespace

const TCharTable& DefaultCharTable() {
  static const TCharTable table = MakeDefaultTable();
  return table;
}

TDParser::TDParser(std::string_view Line) { Init(Line); }
// A null Buffer reads as empty text, whatever Size says.
TDParser::TDParser(const char* Buffer, size_t Size) { Init(std::string_view(Buffer, Buffer ? Size : 0)); }

void TDParser::Init(std::string_view Text) {
  CharTable = &DefaultCharTable();
  // The parser keeps its own copy, so the caller's text need not outlive it.
  FBuffer.assign(Text.data(), Text.size());
  bool ascii = true;
  for (unsigned char c : FBuffer)
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    BufRC = int32_t(FBuffer.size() < size_t(INT32_MAX) ? FBuffer.size() : size_t(INT32_MAX));
    return;
  }
  // Text with non-ASCII bytes is decoded to one element per code point. BufRI, token lengths and
  // message columns then count characters instead of bytes.
  FIsWide = true;
  FWide.reserve(FBuffer.size());
  for (size_t pos = 0; pos < FBuffer.size() && FWide.size() < size_t(INT32_MAX);) {
    size_t before = pos;
    uint32_t cp = DecodeUtf8(FBuffer, pos);
    // A genuine U+FFFD takes three bytes in UTF-8, so a step of one byte means the decoding
    // failed. The byte then stands for the code point of the same value: a lone E9 becomes U+00E9.
    if (cp == 0xFFFD && pos == before + 1) cp = uint8_t(FBuffer[before]);  // a byte that is not UTF-8
    FWide.push_back(char32_t(cp));
  }
  BufRC = int32_t(FWide.size());
}

// Affects only numbers read afterwards, so it has to be called before the reading starts. An empty
// system separator falls back to "." or ",".
void TDParser::SetInputFormat(TInputFormat Format) {
  InputFormat = Format;
  if (Format == ifDisplay) {
    const TSystemNumberFormat& f = SystemNumberFormat();
    DecimalSep = FirstChar(f.DecimalSep, U'.');
    ThousandSep = FirstChar(f.ThousandSep, U',');
  } else {
    DecimalSep = U'.';
    ThousandSep = U',';
  }
}

char32_t TDParser::CharAt(int32_t Index) const {
  if (Index < 0 || Index >= BufRC) return EndChar;
  return FIsWide ? FWide[size_t(Index)] : char32_t(uint8_t(FBuffer[size_t(Index)]));
}

// The token is the range from StartBufRI up to, not including, BufRI. FIdLen counts characters
// even where Id holds more bytes, because AddMes uses it as a column width.
void TDParser::SetIdFromToken() {
  FIdLen = BufRI - StartBufRI;
  if (!FIsWide) {
    Id.assign(FBuffer, size_t(StartBufRI), size_t(FIdLen));
    return;
  }
  Id.clear();
  for (int32_t i = StartBufRI; i < BufRI; ++i) AppendUtf8(Id, FWide[size_t(i)]);
}

// Reads the next token into InputType and Id, and for numbers InReal and InInteger. Blanks are
// skipped, line ends too unless EnableReturn is set, and an illegal character is reported before
// the search goes on.
void TDParser::ReadInput() {
  Id.clear();
  FIdLen = 0;
  InReal = 0;
  InInteger = 0;
  InputType = itEmpty;
  for (;;) {
    StartBufRI = BufRI;
    // The reading stops at the end of the text, after too many messages, or past the nesting bound.
    if (BufRI >= BufRC || FTerminated || FAborted) {
      InputType = itEOI;
      return;
    }
    const char32_t c = CharAt(BufRI);
    const TCharType type = ClassOf(c);
    if (type == ctBlank) {
      ++BufRI;
      continue;
    }
    if (type == ctReturn) {
      ++BufRI;
      // CR LF counts as one line end; otherwise the line numbers in messages would advance twice.
      if (c == '\r' && CharAt(BufRI) == '\n') ++BufRI;
      ++LinesL;
      LineStart = BufRI;
      LineBegin = true;
      if (EnableReturn) {
        SetIdFromToken();
        InputType = itReturn;
        return;
      }
      continue;
    }
    LineBegin = false;
    // A number must start with a digit, "#" or "$", so ".5" gives itPeriod followed by the number
    // 5.
    if (type == ctNumber || type == ctNumberPrefix) {
      ReadNumber();
      return;
    }
    if (type == ctLetter) {
      ++BufRI;
      // A name longer than MaxIdentSize is cut there, and its remaining characters are read as the
      // next token.
      while (BufRI < BufRC && BufRI - StartBufRI < MaxIdentSize) {
        TCharType t = ClassOf(CharAt(BufRI));
        if (t == ctLetter || t == ctNumber) {
          ++BufRI;
        } else {
          // A ctLastLetter character belongs to the name but ends it. The default table gives no
          // character this class.
          if (t == ctLastLetter) ++BufRI;
          break;
        }
      }
      SetIdFromToken();
      InputType = itIdent;
      return;
    }
    // The character is consumed before the switch, so the two-character symbols and the error
    // message both find BufRI just behind it.
    ++BufRI;
    const char32_t next = CharAt(BufRI);
    switch (c) {
      case '!': InputType = itExclamation; break;
      case '"': InputType = itQuote; break;
      case '%': InputType = itPercent; break;
      case '(': InputType = itLeftParenthesis; break;
      case ')': InputType = itRightParenthesis; break;
      case '*':
        InputType = itMul;
        if (next == '*') {
          ++BufRI;
          InputType = itPower2;
        }
        break;
      case '+': InputType = itPlus; break;
      case ',': InputType = itComma; break;
      case '-': InputType = itMinus; break;
      case '.': InputType = itPeriod; break;
      case '/': InputType = itDiv; break;
      case ':':
        InputType = itColon;
        if (next == '=') {
          ++BufRI;
          InputType = itAssign;
        }
        break;
      case ';': InputType = itSemicolon; break;
      case '<': InputType = itLess; break;
      case '=': InputType = itEqual; break;
      case '>': InputType = itGreater; break;
      case '[': InputType = itLeftSquareBracket; break;
      case ']': InputType = itRightSquareBracket; break;
      case '^': InputType = itPower; break;
      case '{': InputType = itLeftCurlyBracket; break;
      case '}': InputType = itRightCurlyBracket; break;
      case NotSign: InputType = itNotSign; break;
      default: {
        // Must precede AddMes, which takes the width of the reported range from FIdLen.
        SetIdFromToken();
        // Control characters are named by their code alone: the message stays one clean line.
        char hex[16];
        std::snprintf(hex, sizeof hex, "%02X", unsigned(c));
        std::string shown = (c < 32 || (c >= 127 && c < 160)) ? std::string() : Id;
        AddMes(pmIllegalCharacter, shown + " ($" + hex + ")");
        continue;
      }
    }
    SetIdFromToken();
    return;
  }
}

// Number literal: "#" binary, "$" / "0x" hexadecimal, "0o" octal, else decimal. Separators, ":"
// parts (minutes:seconds fold to seconds), a decimal exponent and a "%" suffix.
void TDParser::ReadNumber() {
  int base = 10;
  const char32_t c0 = CharAt(BufRI), c1 = CharAt(BufRI + 1);
  if (c0 == '#') {
    base = 2;
    ++BufRI;
  } else if (c0 == '$') {
    base = 16;
    ++BufRI;
  } else if (c0 == '0' && (c1 == 'x' || c1 == 'X')) {
    base = 16;
    BufRI += 2;
  } else if (c0 == '0' && (c1 == 'o' || c1 == 'O')) {
    base = 8;
    BufRI += 2;
  }
  // Digits gather in 64-bit integers while they fit (the common case, and exact); a whole part
  // beyond that continues in extended floats, and fraction digits beyond it are below the
  // precision of the result and only read.
  const uint64_t fitLimit = (UINT64_MAX - 15) / uint64_t(base);
  uint64_t wholeBits = 0, fracBits = 0;
  int64_t fracDigits = 0;
  bool wholeOverflow = false, fracFull = false, inFraction = false;
  long double whole = 0, parts = 0;
  auto current = [&]() {
    long double v = wholeOverflow ? whole : (long double)wholeBits;
    // The fraction is kept as an integer and scaled once: "2.25" has fracBits 25 and fracDigits 2,
    // giving 2 + 25/100.
    if (fracBits) v += (long double)fracBits / PowerOf(base, fracDigits);
    return v;
  };
  // When the thousands separator is a non-breaking space, an ordinary typed space is accepted as
  // well.
  const bool spaceGroups = IsNonBreakingSpace(ThousandSep);
  while (BufRI < BufRC) {
    const char32_t c = CharAt(BufRI);
    const int d = DigitValue(c, base);
    if (d >= 0) {
      if (!inFraction) {
        if (wholeOverflow) {
          whole = whole * base + d;
        } else if (wholeBits <= fitLimit) {
          wholeBits = wholeBits * uint64_t(base) + uint64_t(d);
        } else {
          wholeOverflow = true;
          whole = (long double)wholeBits * base + d;
        }
      } else if (!fracFull) {
        if (fracBits <= fitLimit) {
          fracBits = fracBits * uint64_t(base) + uint64_t(d);
          ++fracDigits;
        } else {
          // From here on fraction digits are consumed but not counted, so fracDigits keeps
          // matching fracBits.
          fracFull = true;
        }
      }
      ++BufRI;
    } else if (!inFraction && c == DecimalSep) {
      inFraction = true;
      ++BufRI;
    } else if (!inFraction && c == '.' && ThousandSep != U'.' && FloatNumber) {
      inFraction = true;
      ++BufRI;
    } else if (c == ThousandSep || (spaceGroups && c == ' ')) {
      if (CharAt(BufRI + 1) == ' ') break;  // "1, 2": the separator of a list
      ++BufRI;
    } else if (c == ':') {
      // Each ":" moves what was read so far up by a factor of 60. "1:02:03" gives 60 after the
      // first colon, (60 + 2) * 60 = 3720 after the second, and 3723 at the end.
      parts = (parts + current()) * 60;
      wholeBits = fracBits = 0;
      fracDigits = 0;
      whole = 0;
      wholeOverflow = fracFull = inFraction = false;
      ++BufRI;
    } else {
      break;
    }
  }
  long double value = current();
  if (parts != 0) value += parts;

  bool exponentClipped = false, valueTooLarge = false;
  // Limited to base 10, since "e" is a digit in hexadecimal.
  if (base == 10 && (CharAt(BufRI) == 'e' || CharAt(BufRI) == 'E')) {
    // A separate index looks ahead, so BufRI moves only once a digit is found: "2e" reads as 2 and
    // leaves "e" for the next token.
    int32_t i = BufRI + 1;
    bool negative = false;
    if (CharAt(i) == '+' || CharAt(i) == '-') negative = CharAt(i++) == '-';
    // An "e" without digits is not an exponent (it may be the constant E or a name).
    if (DigitValue(CharAt(i), 10) >= 0) {
      int64_t exponent = 0;
      while (DigitValue(CharAt(i), 10) >= 0) {
        // The exponent stops growing after seven digits, which prevents overflow, while the loop
        // still consumes the remaining digits.
        if (exponent < 1000000) exponent = exponent * 10 + DigitValue(CharAt(i), 10);
        ++i;
      }
      BufRI = i;
      if (exponent > 4932) {
        exponent = 4932;
        exponentClipped = true;
      }
      if (negative) {
        value /= std::pow(10.0L, (long double)exponent);
      } else if (exponent > 0) {
        long double product = value * std::pow(10.0L, (long double)exponent);
        // The negated comparison also catches NaN. The value then stays unscaled and the message
        // is added below.
        if (!(std::fabs(product) <= 1.1e4932L))
          valueTooLarge = true;
        else
          value = product;
      }
    }
  }
  // Only a "%" directly behind the number is taken here, after the exponent: "5e1%" gives 0.5. In
  // "12 %" it becomes a token of its own.
  if (CharAt(BufRI) == '%') {
    ++BufRI;
    value /= 100;
  }
  SetIdFromToken();
  InputType = itInteger;
  InReal = value;
  InInteger = RoundToInt32(value);
  // Reported only now because the message range needs BufRI at the end of the literal and FIdLen
  // set by SetIdFromToken.
  if (exponentClipped) AddMes(pmNumber, "Exponent out of range.");
  if (valueTooLarge) AddMes(pmNumber, "Value out of range.");
}

// Reports the token that ends at BufRI. "abc" at the start of a line has FIdLen 3 and gives
// columns 0 to 3. ProblemCount rises even when no list is attached or reading has stopped.
void TDParser::AddMes(int32_t Code, const std::string& Arg1, const std::string& Arg2) {
  ++ProblemCount;
  if (!Messages || FTerminated || FAborted) return;
  int32_t x1 = BufRI - LineStart;
  if (x1 < 0) x1 = 0;
  int32_t x0 = x1 - FIdLen;
  if (x0 < 0) x0 = 0;
  Messages->Add(0, LinesL, x0, x1, ParserMessageText(Code, Arg1, Arg2), mlError);
  // The limit applies to the whole list, including messages that were in it before this parser.
  // One fatal message follows the hundredth, and FTerminated makes ReadInput return itEOI from
  // then on.
  if (Messages->Count() >= 100) {
    Messages->Add(0, LinesL, x0, x1, ParserMessageText(pmTooManyErrors, "", ""), mlFatalError);
    FTerminated = true;
  }
}

// Reads an optional sign and decimal digits without going through ReadInput, so prefixes,
// separators and exponents are not understood: "12,5" gives 12 and leaves ",5" unread. On failure
// Value is untouched and BufRI stands on the first character that is not blank.
bool TDParser::ReadPlainInteger(int64_t& Value) {
  while (BufRI < BufRC && ClassOf(CharAt(BufRI)) == ctBlank) ++BufRI;
  StartBufRI = BufRI;
  int32_t i = BufRI;
  bool negative = false;
  if (CharAt(i) == '+' || CharAt(i) == '-') negative = CharAt(i++) == '-';
  if (DigitValue(CharAt(i), 10) < 0) return false;
  uint64_t v = 0;
  bool saturated = false;
  for (; DigitValue(CharAt(i), 10) >= 0; ++i) {
    const unsigned d = unsigned(DigitValue(CharAt(i), 10));
    // Tests before multiplying whether v * 10 + d would exceed 64 bits. Once saturated, the loop
    // only consumes digits.
    if (v > (UINT64_MAX - d) / 10)
      saturated = true;
    else
      v = v * 10 + d;
  }
  BufRI = i;
  SetIdFromToken();
  // The negative side reaches one further than the positive: a magnitude of 2^63 is still exact as
  // INT64_MIN. Values beyond either end become that end.
  if (negative)
    Value = saturated || v > uint64_t(INT64_MAX) + 1 ? INT64_MIN : int64_t(0 - v);
  else
    Value = saturated || v > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(v);
  return true;
}
