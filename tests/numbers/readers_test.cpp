// The whole-number, duration and date readers, the system separators, and the message list.
#include <gtest/gtest.h>

#include <cmath>

#include "core/exceptions.h"
#include "numbers/numtext.h"
#include "numbers/parser.h"
#include "numbers/readers.h"
#include "testsupport.h"

namespace {

// Runs texts through the whole-number, duration and date readers and compares the value and the
// messages with what each table row expects. Readers that get a TParserMessages list record
// problems there and still return a value; without a list, unreadable numbers and durations throw,
// and a bad date is shown to the user. The system number format is shared by the whole process, so
// tests that replace it use this fixture, which saves the format before the test and restores it
// afterwards. The last test covers how the list itself is printed, shown and emptied.
class SystemValues : public ::testing::Test {
 protected:
  void SetUp() override { saved = SystemNumberFormat(); }
  void TearDown() override { SetSystemNumberFormat(saved); }
  TSystemNumberFormat saved;
};

// 18 January 2011 as days since 30 December 1899.
constexpr double Jan18 = 40561;

}  // namespace

TEST(WholeReaders, DenominatorRoundingAndRange) {
  // The number is multiplied by the denominator before rounding and clamping, and min and max are
  // in the scaled unit: 1.5 with 1000 gives 1500, while 20 gives 20000, is cut to 10000 and adds
  // one message. Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A denominator of
  // 0 acts like 1.
  struct Case {
    const char* text;
    int32_t min, def, max, denominator;
    int32_t value;
    int messages;
  } cases[] = {
      {"40", 0, 0, 100, 1, 40, 0},           {"1.5", 0, 0, 10000, 1000, 1500, 0},
      {"MAX", 0, 0, 10000, 1000, 10000, 0},  {"min", -5000, 0, 10000, 1000, -5000, 0},
      {"20", 0, 0, 10000, 1000, 10000, 1},   {"2.5", 0, 0, 10, 1, 2, 0},
      {"3.5", 0, 0, 10, 1, 4, 0},            {"0.0015", 0, 0, 10, 1000, 2, 0},
      {"x", 0, 9, 10, 1, 9, 0},              {"1e30", INT32_MIN, 0, INT32_MAX, 1, INT32_MAX, 1},
      {"-1e30", INT32_MIN, 0, INT32_MAX, 1, INT32_MIN, 1}, {"7", 0, 0, 10, 0, 7, 0},
  };
  for (auto& c : cases) {
    TParserMessages m;
    EXPECT_EQ(TextToInteger(c.text, nsIO, c.min, c.def, c.max, c.denominator, &m), c.value) << c.text;
    EXPECT_EQ(m.Count(), c.messages) << c.text << ": " << m.ToString();
  }
  TParserMessages m;
  EXPECT_EQ(TextToUnsigned("4294967295", nsIO, 0, 0, UINT32_MAX, 1, &m), UINT32_MAX);
  // Out of range means the nearest bound, here 0, and not the default 5, which is kept for text
  // that is no number.
  EXPECT_EQ(TextToUnsigned("-1", nsIO, 0, 5, UINT32_MAX, 1, &m), 0u);
  // Both ends of the 64-bit range must come back exactly. A double has 53 bits of precision and
  // would round 2^63 - 1 up to 2^63.
  EXPECT_EQ(TextToInt64("9223372036854775807", nsIO, INT64_MIN, 0, INT64_MAX, 1, &m), INT64_MAX);
  EXPECT_EQ(TextToInt64("-9223372036854775808", nsIO, INT64_MIN, 0, INT64_MAX, 1, &m), INT64_MIN);
  EXPECT_EQ(TextToInt64("1e30", nsIO, INT64_MIN, 0, INT64_MAX, 1, &m), INT64_MAX);
  EXPECT_EQ(TextToInt64("$7FFFFFFFFFFF", nsIO, 0, 0, INT64_MAX, 1, &m), 0x7FFFFFFFFFFFll);
  EXPECT_EQ(TextToByte("300", nsIO, 7, &m), 255);
  EXPECT_EQ(TextToByte("x", nsIO, 7, &m), 7);
  EXPECT_EQ(TextToByte("$80", nsIO, 7, &m), 128);
  EXPECT_EQ(m.Count(), 3) << m.ToString();  // -1, 1e30 and 300 were out of range
  EXPECT_EQ(TextToInteger("1234", nsIO, 0, 0, 2147483647), 1234);
  EXPECT_THROW(TextToInteger("12a4", nsIO, 0, 0, 10), EConvertError);
  EXPECT_THROW(TextToByte("", nsIO, 1), EConvertError);
}

TEST(ParserReaders, SGAndSGFast) {
  TDParser a("2.5");
  EXPECT_EQ(a.ReadSG(0, 0, 10), 2);
  TDParser b("1e10");
  TParserMessages m;
  b.Messages = &m;
  EXPECT_EQ(b.ReadSG(INT32_MIN, 0, INT32_MAX), INT32_MAX);
  EXPECT_EQ(m.Count(), 1);
  TDParser c("  -42abc");
  EXPECT_EQ(c.ReadSGFast(-100, 0, 100), -42);
  // Two blanks and the three characters of -42 are consumed, so the position rests at index 5, on
  // the letter a.
  EXPECT_EQ(c.BufRI, 5);
  TDParser d("1+2");
  EXPECT_EQ(d.ReadSGFast(0, 9, 100), 1);  // no expressions
  TDParser e("99999999999999999999999");
  e.Messages = &m;
  // More digits than an integer can hold must end at the upper bound instead of wrapping round.
  EXPECT_EQ(e.ReadSGFast(0, 9, 1000), 1000);
  TDParser f("x");
  f.Messages = &m;
  EXPECT_EQ(f.ReadSGFast(0, 9, 100), 9);
  EXPECT_EQ(m[m.Count() - 1].Text, "Expression expected but 'x' found");
}

TEST(Milliseconds, Durations) {
  // The last part is seconds, and the parts before it are minutes, hours and days: 1 : 2 : 3 : 4
  // is 86400 + 7200 + 180 + 4 = 93784 seconds. A fifth part in front adds nothing. Leftover text
  // is reported but the value read so far stays, so 2^3^2 gives 8 seconds. Empty text gives the
  // default 77, while -5 is cut to the minimum 0.
  struct Case {
    const char* text;
    uint32_t value;
    const char* messages;
  } cases[] = {
      {"90", 90000, ""},
      {"1:30", 90000, ""},
      {"1:00:00", 3600000, ""},
      {"0.5", 500, ""},
      {"1 : 30", 90000, ""},
      {"1 : 2 : 3 : 4", 93784000, ""},
      {"9 : 1 : 2 : 3 : 4", 93784000, ""},
      {"2*60", 120000, ""},
      {"0.0004", 0, ""},
      {"MAX", 0, ""},  // no bound words here: the function Max() with no arguments
      {"2^3^2", 8000, "[Error] (1, 4..5): Line too long, unused chars"},
      {"5 5", 5000, "[Error] (1, 3..4): Line too long, unused chars"},
      {"-5", 0, "[Error] (1, 3..3): Value -5000 out of range 0..4294967295"},
      {"9999999", 4294967295u, "[Error] (1, 8..8): Value 9999999000 out of range 0..4294967295"},
      {"", 77, "[Error] (1, 1..1): Expression expected but '' found"},
      {"1 :", 1000, "[Error] (1, 4..4): Expression expected but '' found"},
  };
  for (auto& c : cases) {
    TParserMessages m;
    EXPECT_EQ(TextToMilliseconds(c.text, 0, 77, &m), c.value) << c.text;
    EXPECT_EQ(m.ToString(), c.messages) << c.text;
  }
  TParserMessages m;
  // Minimum, default and maximum are in milliseconds although the text is in seconds: 30 becomes
  // 30000 and is cut to 20000.
  EXPECT_EQ(TextToMilliseconds("30", 1000, 5000, &m, nsIO, 20000), 20000u);
  EXPECT_EQ(m.ToString(), "[Error] (1, 3..3): Value 30000 out of range 1000..20000");
  // Very deep nesting must end in the default; a recursive reader without a depth limit could run
  // out of stack here.
  EXPECT_EQ(TextToMilliseconds(std::string(100000, '('), 0, 5, &m), 5u);
  EXPECT_THROW(TextToMilliseconds("abc", 0, 0, nullptr), EConvertError);
  EXPECT_EQ(TextToMilliseconds("1:30", 0, 0, nullptr), 90000u);
}

TEST(Dates, SeparatorsAndDigitForms) {
  // The separator decides the order: dashes or colons mean year first, dots day first, slashes
  // month first. Bare digits need a length of 6 or 8; other lengths give 0 without a message.
  // Two-digit years split between centuries, so 99 is 1999 and 29 is 2029. Months 51 to 62 count
  // as 1 to 12, and a time after the date is ignored.
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"2011-01-18", Jan18}, {"18.1.2011", Jan18},  {"1/18/2011", Jan18}, {"20110118", Jan18},
      {"110118", Jan18},     {"2011:01:18", Jan18}, {"18. 1. 2011", Jan18}, {" 2011-1-18 ", Jan18},
      {"2011-01-18 12:30", Jan18}, {"2011-51-01", Jan18 - 17}, {"2011-62-01", Jan18 + 317},
      {"991231", 36525},     {"291231", 47483},     {"1899-12-30", 0},    {"2012-02-29", 40968},
      {"", 0},               {"12345", 0},          {"abcdef", 0},        {"123456789", 0},
  };
  for (auto& c : cases) {
    TParserMessages m;
    EXPECT_EQ(TextToDate(c.text, nsIO, &m), c.value) << c.text;
    EXPECT_EQ(m.Count(), 0) << c.text << ": " << m.ToString();
  }
  // Month 50 would be month 0 after taking off 50, so it fails just like 00.
  const char* invalid[] = {"2011-13-01", "2011-02-29", "2011-00-10", "2011-01-32", "0-1-1", "10000-1-1",
                           "2011-01", "1/x/2011", "2011-50-01", "991332"};
  for (const char* text : invalid) {
    TParserMessages m;
    EXPECT_EQ(TextToDate(text, nsIO, &m), 0) << text;
    // The count is asserted because the next checks index the first message.
    ASSERT_EQ(m.Count(), 1) << text;
    EXPECT_EQ(m[0].Text, "Invalid date '" + std::string(text) + "'.");
    EXPECT_EQ(m[0].MsgType, mlWarning);
  }
}

TEST(Dates, WarningShownWithoutList) {
  TScriptedAnswers answers({0});
  EXPECT_EQ(TextToDate("2011-13-01", nsIO), 0);
  ASSERT_EQ(answers.Shown.size(), 1u);
  EXPECT_EQ(answers.Shown[0].MsgType, mlWarning);
  // The text shown keeps its placeholder and the date travels as a parameter, unlike the list
  // entry, where the two are already joined.
  EXPECT_EQ(answers.Shown[0].Text, "Invalid date %1.");
  EXPECT_EQ(answers.Shown[0].Param, std::vector<std::string>{"2011-13-01"});
}

TEST_F(SystemValues, SystemDateFormat) {
  // Unlike the nsIO form, the time of day counts here, as a fraction of a day: 3:00 PM is 15/24 =
  // 0.625. A wrong time such as 25:00 spoils the whole date.
  struct Case {
    const char* format;
    const char* text;
    double value;
  } cases[] = {
      {"%d.%m.%Y", "18.01.2011", Jan18},         {"%d.%m.%Y", "18.01.2011 12:00", Jan18 + 0.5},
      {"%m/%d/%y", "01/18/11", Jan18},           {"%m/%d/%y", "1/18/11 3:00 PM", Jan18 + 0.625},
      {"%Y-%m-%d", "2011-01-18", Jan18},         {"%F", "2011-01-18 06:00:00", Jan18 + 0.25},
      {"%e/%m/%Y", "18/1/2011", Jan18},          {"%d.%m.%Y", "31.02.2011", 0},
      {"%d.%m.%Y", "18.01", 0},                  {"%d.%m.%Y", "18.01.2011 25:00", 0},
  };
  for (auto& c : cases) {
    TSystemNumberFormat f;
    f.ShortDateFormat = c.format;
    SetSystemNumberFormat(f);
    TParserMessages m;
    EXPECT_DOUBLE_EQ(TextToDate(c.text, nsSystem, &m), c.value) << c.format << " " << c.text;
    // No valid row is day 0, so a value of 0 marks the rows that must warn.
    EXPECT_EQ(m.Count(), c.value == 0 ? 1 : 0) << c.text;
  }
}

TEST_F(SystemValues, SystemSeparatorsInReaders) {
  TSystemNumberFormat f;
  f.DecimalSep = ",";
  f.ThousandSep = ".";
  SetSystemNumberFormat(f);
  TParserMessages m;
  EXPECT_EQ(TextToExtended("1.234,5", nsSystem, &m, 0, 0, 1e9L), 1234.5L);
  // The same text under nsIO takes the dot as decimal point and skips the comma, giving 1.2345.
  EXPECT_EQ(TextToExtended("1.234,5", nsIO, &m, 0, 0, 1e9L), 1.2345L);
  EXPECT_EQ(TextToMilliseconds("1,5", 0, 0, &m, nsSystem), 1500u);
  f.DecimalSep = ",";
  // This no-break space is two bytes in UTF-8, so a separator is a string and not a single char.
  f.ThousandSep = "\xC2\xA0";
  SetSystemNumberFormat(f);
  EXPECT_EQ(TextToExtended("1 234,5", nsSystem, &m, 0, 0, 1e9L), 1234.5L);
  EXPECT_EQ(TextToExtended("Avg(1; 2)", nsSystem, &m, 0, 0, 1e9L), 1.5L);
  EXPECT_EQ(m.Count(), 0) << m.ToString();
}

TEST(ParserMessagesList, TextFormsAndShowing) {
  TParserMessages m;
  m.Add(0, 0, 0, 3, "First", mlError);
  m.Add(0, 4, 2, 2, "Second", mlWarning);
  EXPECT_EQ(m.ToString(), "[Error] (1, 1..4): First\r\n[Warning] (5, 3..3): Second");
  std::vector<std::string> lines = {"before"};
  m.ToStrings(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"before", "[Error] (1, 1..4): First", "[Warning] (5, 3..3): Second"}));

  TScriptedAnswers answers({0, 0});
  m.ShowAndClear("settings.ini");
  EXPECT_EQ(m.Count(), 0);
  m.ShowAndClear("settings.ini");  // nothing to show
  m.Add(0, 0, 0, 1, "Third", mlError);
  m.ShowAndClear("");
  ASSERT_EQ(answers.Shown.size(), 2u);
  // Both messages are shown as one warning, even though the first of them is an error.
  EXPECT_EQ(answers.Shown[0].MsgType, mlWarning);
  EXPECT_EQ(answers.Shown[0].Text, "Parsing file %1\n%2");
  EXPECT_EQ(answers.Shown[0].Param,
            (std::vector<std::string>{"settings.ini", "[Error] (1, 1..4): First\r\n[Warning] (5, 3..3): Second"}));
  EXPECT_EQ(answers.Shown[1].Text, "Parsing\n%1");
  EXPECT_EQ(answers.Shown[1].Param, std::vector<std::string>{"[Error] (1, 1..2): Third"});
  EXPECT_EQ(ParserMessageText(pmExpected, "A", "B"), "'A' expected but 'B' found");
  EXPECT_EQ(ParserMessageText(pmUnusedChars, "", ""), "Line too long, unused chars");
}
