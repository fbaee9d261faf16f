// The tokenizer, the expression grammar and its messages, and hostile texts.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "core/exceptions.h"
#include "numbers/parser.h"
#include "numbers/readers.h"

namespace {

// The widest finite range. A finite result passes unclipped, but an infinite one still counts as
// out of range and comes back as Hi, which the factorial and hexadecimal overflow cases rely on.
constexpr long double Lo = -LDBL_MAX, Hi = LDBL_MAX;

// Keeps the value and the messages of one reading together, because many cases return a usable
// value and report errors at the same time.
struct TRead {
  long double Value;
  TParserMessages Messages;
};

// Passes a message list, so errors are collected here; with a null list TextToExtended throws
// EConvertError instead. No text in these tests evaluates to -12345, so getting it back means that
// no value was found. Mind the argument order: the default stands between the minimum and the
// maximum.
TRead Read(const std::string& Text, long double Min = Lo, long double Def = -12345, long double Max = Hi) {
  TRead r;
  r.Value = TextToExtended(Text, nsIO, &r.Messages, Min, Def, Max);
  return r;
}

}  // namespace

// Pins precedence and leniency together. The sign applies after ^ and mod, so -2^2 is -4 and -7
// mod 3 is -(7 mod 3) = -1, while (-7) mod 3 is 2. Comparisons share the level of + and run left
// to right: 1<2+3 is (1<2)+3 = 4. A comma directly between digits groups them, so Avg(1,2,3)
// averages the single number 123, and Avg(1, 2, 3) gives 2. Text left over after a complete
// expression is ignored without a message.
TEST(Expression, ValuesWithoutMessages) {
  struct Case {
    const char* text;
    long double value;
  } cases[] = {
      {"2+3*4", 14},        {"(1+2)*3", 9},       {"-2^2", -4},          {"2^3^2", 8},
      {"10 mod 4", 2},      {"(-7) mod 3", 2},    {"-7 mod 3", -1},      {"+5", 5},
      {"1,234.5", 1234.5},  {"1, 2", 1},          {"$FF", 255},          {"0x10", 16},
      {"0X1f", 31},         {"0o17", 15},         {"#101", 5},           {"12%", 0.12L},
      {"1:30", 90},         {"1:30:00", 5400},    {"2E3", 2000},         {"1.5e-3", 0.0015L},
      {"2e", 2},            {"3!", 6},            {"2^3!", 64},          {"3!^2", 36},
      {"2**10", 1024},      {"NIL", 0},           {"nil+1", 1},          {"[1+2]*{3}", 9},
      {"(1]", 1},           {"(1+2", 3},          {"1<2", 1},            {"1<=1", 1},
      {"2>=3", 0},          {"2>3", 0},           {"1=1", 1},            {"1+2<4", 1},
      {"1<2+3", 4},         {"5 shl 2", 20},      {"2 Avg 4", 3},        {"sin(0)", 0},
      {"Count(1;2;3)", 3},  {"Avg(1, 2, 3)", 2},  {"Avg(1,2,3)", 123},   {"Max(1;5;3)", 5},
      {"Min[4;2;8]", 2},    {"Sum{1;2;3}", 6},    {"avg (2; 4)", 3},     {"PI", 3.141592653589793238L},
      {"e", 2.718281828459045235L}, {"\xC2\xAC""5", -6}, {"\xAC""0", -1}, {"\xC2\xAC\xC2\xAC""5", 5},
      {"1\t+\r\n2", 3},     {"5 abc", 5},         {"1 2", 1},            {"Count()", 0},
      {"1,", 1},            {"1.2.3", 1.2L},      {"#123", 11},          {"$ff.8", 255.5L},
      {"0.1", 0.1L},        {"1e4932", 1e4932L},  {"1e-4932", 1e-4932L}, {"1754!", 0},
  };
  for (auto& c : cases) {
    TRead r = Read(c.text);
    // The 0 in the table is not the expected value of this row. The factorial is only checked to
    // be huge yet finite; one step further, fact(1755) is infinite.
    if (std::string(c.text) == "1754!") {
      EXPECT_GT(r.Value, 1e4930L);
      EXPECT_TRUE(std::isfinite(r.Value));
    } else {
      // The relative part scales with the expected value and the absolute part covers expected
      // zeros. For 1000 the margin is about 1e-12, for 0 it is 1e-15.
      EXPECT_LE(std::fabs(r.Value - c.value), 1e-15L * std::fabs(c.value) + 1e-15L) << c.text;
    }
    EXPECT_EQ(r.Messages.Count(), 0) << c.text << ": " << r.Messages.ToString();
  }
}

// All rows use the range 0..1000 with default 7. Bare MIN and MAX stand for the bounds, but
// followed by arguments they are the functions. A value outside is moved to the nearer bound with
// a message, infinities included. NaN has no nearer bound, so 5/0-5/0 gives the default and a
// message; x gives the default silently.
TEST(Expression, MinMaxAndRange) {
  struct Case {
    const char* text;
    long double value;
    const char* message;  // the first message's text, "" for none
  } cases[] = {
      {"MAX", 1000, ""},
      {"max", 1000, ""},
      {"MIN", 0, ""},
      {"Max(1;5;3)", 5, ""},
      {"min (7; 9)", 7, ""},
      {"2000", 1000, "Value 2000 out of range 0..1000"},
      {"-3", 0, "Value -3 out of range 0..1000"},
      {"5/0", 1000, "Value INF out of range 0..1000"},
      {"-5/0", 0, "Value -INF out of range 0..1000"},
      {"5/0-5/0", 7, "Value NAN out of range 0..1000"},
      {"x", 7, ""},
  };
  for (auto& c : cases) {
    TRead r = Read(c.text, 0, 7, 1000);
    EXPECT_EQ(r.Value, c.value) << c.text;
    if (*c.message) {
      // Must be fatal, because the next checks index the first message.
      ASSERT_EQ(r.Messages.Count(), 1) << c.text;
      EXPECT_EQ(r.Messages[0].Text, c.message);
      EXPECT_EQ(r.Messages[0].MsgType, mlError);
    } else {
      EXPECT_EQ(r.Messages.Count(), 0) << c.text << ": " << r.Messages.ToString();
    }
  }
}

// Positions read (line, first..end) with columns counted from 1 and the end exclusive, so abc
// covers 1..4 and a missing operand gives an empty span such as 3..3. An error does not discard
// what was already read: 1 + abc keeps 1, and Avg(1;*;2) drops the bad argument and averages 1 and
// 2 to 1.5. Exponents are cut to 4932 in both directions. The three-byte euro sign takes one
// column.
TEST(Expression, MessagesWithPositions) {
  struct Case {
    const char* text;
    long double value;
    const char* messages;  // ToString of the list
  } cases[] = {
      {"abc", -12345, "[Error] (1, 1..4): Undeclared identifier 'abc'"},
      {"1 + abc", 1, "[Error] (1, 5..8): Undeclared identifier 'abc'"},
      {"1 +\nabc", 1, "[Error] (2, 1..4): Undeclared identifier 'abc'"},
      {"", -12345, "[Error] (1, 1..1): Expression expected but '' found"},
      {"2+", 2, "[Error] (1, 3..3): Expression expected but '' found"},
      {"sin", -12345, "[Error] (1, 1..4): Illegal number of parameters (0)"},
      {"sin(1;2)", -12345, "[Error] (1, 8..9): Illegal number of parameters (2)"},
      {"Avg(1;*;2)", 1.5L, "[Error] (1, 7..8): Expression expected but '*' found"},
      {"Avg(1;2", 1.5L, "[Error] (1, 8..8): '')', ',' or expression' expected but '' found"},
      {"1e4933", 1e4932L, "[Error] (1, 1..7): Exponent out of range."},
      {"1e-4940", 1e-4932L, "[Error] (1, 1..8): Exponent out of range."},
      {"2e4932", 2, "[Error] (1, 1..7): Value out of range."},
      {"@1", 1, "[Error] (1, 1..2): Illegal character in input file: '@ ($40)'"},
      {"\xE2\x82\xAC""1", 1, "[Error] (1, 1..2): Illegal character in input file: '\xE2\x82\xAC ($20AC)'"},
  };
  for (auto& c : cases) {
    TRead r = Read(c.text);
    EXPECT_EQ(r.Value, c.value) << c.text;
    EXPECT_EQ(r.Messages.ToString(), c.messages) << c.text;
  }
  // The explicit length keeps the leading NUL in the string; a plain literal would end there and
  // arrive empty. The message shows only the code $00 where other characters are also printed
  // themselves.
  TRead nul = Read(std::string("\0" "1", 2));
  EXPECT_EQ(nul.Value, 1);
  EXPECT_EQ(nul.Messages.ToString(), "[Error] (1, 1..2): Illegal character in input file: ' ($00)'");
}

// With a null list the collected messages become the exception text, joined by CR LF.
TEST(Expression, ConversionErrorWithoutList) {
  try {
    TextToExtended("abc", nsIO, nullptr, 0, 0, 100);
    // FAIL returns from the test instead of throwing, so the handler below cannot swallow it.
    FAIL() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "[Error] (1, 1..4): Undeclared identifier 'abc'");
  }
  try {
    // Reading goes on after the unknown name, so 2000 is still evaluated and fails the range check
    // as well. That second message is placed at column 11, just behind the ten characters of the
    // text.
    TextToExtended("abc + 2000", nsIO, nullptr, 0, 0, 1000);
    FAIL() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(),
                 "[Error] (1, 1..4): Undeclared identifier 'abc'\r\n"
                 "[Error] (1, 11..11): Value 2000 out of range 0..1000");
  }
  EXPECT_EQ(TextToExtended("2+3*4", nsIO, nullptr, 0, 0, 100), 14);
}

// Each @ is one illegal character, so 150 of them exceed the limit of 100 errors.
TEST(Expression, MessageListStopsAtOneHundred) {
  TRead r = Read(std::string(150, '@') + "1");
  // Indexes 0 to 99 hold ordinary errors and index 100 the fatal one that ends the reading.
  ASSERT_EQ(r.Messages.Count(), 101);
  EXPECT_EQ(r.Messages[99].MsgType, mlError);
  EXPECT_EQ(r.Messages[100].MsgType, mlFatalError);
  EXPECT_EQ(r.Messages[100].Text, "Compilation terminated; too many errors");
  EXPECT_EQ(ParserMessageToString(r.Messages[100]).substr(0, 14), "[Fatal Error] ");
  EXPECT_EQ(r.Value, -12345);  // the reading stopped before the number
}

// The bound is 200 levels, shared by brackets, NOT signs and function calls. 150 levels must work
// and 201 is the smallest depth that must be refused.
TEST(Expression, NestingIsBounded) {
  // Within the bound: fine.
  std::string deep = std::string(150, '(') + "1" + std::string(150, ')');
  TRead ok = Read(deep);
  EXPECT_EQ(ok.Value, 1);
  EXPECT_EQ(ok.Messages.Count(), 0);
  std::string deepNot;
  // An even number of NOT signs cancels out, so 150 of them give back 5; an odd number would give
  // -6.
  for (int i = 0; i < 150; ++i) deepNot += "\xC2\xAC";
  EXPECT_EQ(Read(deepNot + "5").Value, 5);

  const std::string tooDeep[] = {
      std::string(100000, '(') + "1",
      std::string(201, '(') + "1" + std::string(201, ')'),
      std::string(100000, '[') + std::string(100000, ')'),
      [] {
        std::string s;
        // The sign is two bytes in UTF-8, so the string constructor that repeats one char cannot
        // build this text.
        for (int i = 0; i < 100000; ++i) s += "\xC2\xAC";
        return s + "1";
      }(),
      [] {
        std::string s;
        for (int i = 0; i < 100000; ++i) s += "Avg(";
        return s;
      }(),
  };
  for (const auto& text : tooDeep) {
    TRead r = Read(text, Lo, 42, Hi);
    EXPECT_EQ(r.Value, 42);
    // One message for the whole text: unwinding from the deep level must not add follow-up errors
    // for the unclosed brackets. The cut keeps a failure report readable.
    ASSERT_EQ(r.Messages.Count(), 1) << r.Messages.ToString().substr(0, 300);
    EXPECT_EQ(r.Messages[0].Text, "Expression nested too deeply (more than 200 levels)");
  }
}

TEST(Expression, HostileTextsReturnValues) {
  // Long flat chains build deep trees; evaluation does not recurse.
  std::string sum;
  for (int i = 0; i < 100000; ++i) sum += "1+";
  TRead chain = Read(sum + "1");
  EXPECT_EQ(chain.Value, 100001);
  EXPECT_EQ(chain.Messages.Count(), 0);
  // 5! is 120, 120! is about 6.7e198, and the next factorial is already infinite. The remaining
  // signs keep it there, and the range check turns it into Hi.
  TRead factorials = Read("5" + std::string(100000, '!'));
  EXPECT_EQ(factorials.Value, Hi);
  EXPECT_EQ(factorials.Messages[0].Text.substr(0, 10), "Value INF ");

  TRead digits = Read(std::string(1000000, '9'), 0, 0, 1e30L);
  EXPECT_EQ(digits.Value, 1e30L);
  ASSERT_EQ(digits.Messages.Count(), 1);
  EXPECT_EQ(digits.Messages[0].Text, "Value INF out of range 0..1E30");
  TRead fraction = Read("0." + std::string(1000000, '3'));
  // EXPECT_NEAR works in double. Doubles near 1/3 lie about 5.6e-17 apart, so a margin of 1e-18
  // demands the same double.
  EXPECT_NEAR(double(fraction.Value), 1.0 / 3, 1e-18);
  TRead hex = Read("$" + std::string(100000, 'F'));
  EXPECT_EQ(hex.Value, Hi);
  TRead exponent = Read("1e" + std::string(100000, '9'));
  // Compared as a ratio, since an absolute difference would be meaningless at this size.
  EXPECT_LE(std::fabs(exponent.Value / 1e4932L - 1), 1e-15L);
  ASSERT_EQ(exponent.Messages.Count(), 1);
  EXPECT_EQ(exponent.Messages[0].Text, "Exponent out of range.");
  // The four-byte character counts as one error and the two invalid bytes as one each, which makes
  // 3, and the 7 behind them is still read.
  TRead high = Read("\xF0\x9F\x98\x80 \xFF\xFE 7");
  EXPECT_EQ(high.Value, 7);
  EXPECT_EQ(high.Messages.Count(), 3);
  EXPECT_EQ(Read(std::string(100000, ')')).Value, -12345);
}

// ReadInput loads one token at a time into the parser's fields. ** and := are single tokens, while
// <>= comes out as three. A number with a fraction is also itInteger; its exact value is in
// InReal.
TEST(Tokenizer, TokensAndPositions) {
  TDParser p("a1_b+(3.5)**2 :=;!\"\xC2\xAC<>= [ ] { } % ^ , . : - * / \n next");
  const TInput expected[] = {itIdent,     itPlus,      itLeftParenthesis,   itInteger,          itRightParenthesis,
                             itPower2,    itInteger,   itAssign,            itSemicolon,        itExclamation,
                             itQuote,     itNotSign,   itLess,              itGreater,          itEqual,
                             itLeftSquareBracket,      itRightSquareBracket, itLeftCurlyBracket, itRightCurlyBracket,
                             itPercent,   itPower,     itComma,             itPeriod,           itColon,
                             itMinus,     itMul,       itDiv,               itIdent,            itEOI};
  for (TInput t : expected) {
    p.ReadInput();
    EXPECT_EQ(p.InputType, t) << p.Id;
  }
  // Lines are counted from 0, so one line feed gives 1.
  EXPECT_EQ(p.LinesL, 1);

  TDParser q("a1_b 1e10 2:30");
  q.ReadInput();
  EXPECT_EQ(q.Id, "a1_b");
  q.ReadInput();
  EXPECT_EQ(q.Id, "1e10");
  EXPECT_EQ(q.InReal, 1e10L);
  // InReal holds 1e10, which does not fit 32 bits, so InInteger stops at the maximum instead of
  // wrapping.
  EXPECT_EQ(q.InInteger, INT32_MAX);
  q.ReadInput();
  EXPECT_EQ(q.InReal, 150);
  EXPECT_EQ(q.InInteger, 150);
  // Byte offset of the current token: 2:30 starts after a1_b, 1e10 and two spaces, 4 + 4 + 2 = 10.
  EXPECT_EQ(q.StartBufRI, 10);

  // CR LF counts as one line break but LF CR as two, so the line goes from 1 to 3. LineStart is
  // then the offset of the 3, after six earlier characters.
  TDParser r("1\r\n2\n\r3");
  r.ReadInput();
  r.ReadInput();
  EXPECT_EQ(r.LinesL, 1);
  r.ReadInput();
  EXPECT_EQ(r.LinesL, 3);
  EXPECT_EQ(r.LineStart, 6);

  TDParser s("x\ny");
  // Without this flag a line break is skipped like a space; it has to be set before the break is
  // read.
  s.EnableReturn = true;
  s.ReadInput();
  s.ReadInput();
  EXPECT_EQ(s.InputType, itReturn);
  s.ReadInput();
  EXPECT_EQ(s.Id, "y");
}

TEST(Tokenizer, SystemSeparators) {
  TDParser german("1.234,5");
  german.DecimalSep = U',';
  german.ThousandSep = U'.';
  german.ReadInput();
  EXPECT_EQ(german.InReal, 1234.5L);

  // A non-breaking space groups digits, and so does a plain space; "." still starts a fraction.
  const char* czech[] = {"1\xC2\xA0" "234,5", "1 234,5", "1234.5"};
  for (const char* text : czech) {
    TDParser p(text);
    p.DecimalSep = U',';
    // Separators are code points, not bytes, so this one value matches the two-byte UTF-8 sequence
    // in the text.
    p.ThousandSep = 0xA0;
    p.ReadInput();
    EXPECT_EQ(p.InReal, 1234.5L) << text;
  }
  TDParser noFloat("1.5");
  // With fractions switched off the number ends before the point, and .5 stays unread.
  noFloat.FloatNumber = false;
  noFloat.DecimalSep = U',';
  noFloat.ThousandSep = U' ';
  noFloat.ReadInput();
  EXPECT_EQ(noFloat.InReal, 1);
}
