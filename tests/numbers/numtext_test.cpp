// Number, size, mask and duration texts in the three formats, with the system values pinned.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numbers/numtext.h"
#include "platform/platform.h"
#include "services/translate.h"

namespace {

// Pins the system values for a test and puts the locale's back afterwards.
class SystemFormat : public ::testing::Test {
 protected:
  // Taken before the test body runs, so the copy holds the values from before the first change.
  void SetUp() override { saved = SystemNumberFormat(); }
  // Runs even when a fatal check ends the test early, so pinned values and a test translator do
  // not leak into later tests.
  void TearDown() override {
    SetSystemNumberFormat(saved);
    SetTranslator(nullptr);
  }
  // Sets only what differs; the other fields keep their defaults. The time separator equals the
  // thousands separator here, so mixing the two up would not show with this format.
  TSystemNumberFormat German() {
    TSystemNumberFormat f;
    f.DecimalSep = ",";
    f.ThousandSep = ".";
    f.ListSep = ";";
    f.TimeSep = ".";
    return f;
  }
  TSystemNumberFormat saved;
};

}  // namespace

// The value is an integer scaled by the decimal count. A positive count fixes the digits, so 5
// with 2 is 0.05. A negative count drops trailing zeros: 1200 with -3 is 1.200 and becomes 1.2.
// Format 1 groups both sides of the point, the fraction from the left, as in 1.234,567. INT64_MIN
// and INT64_MAX give the range text, so INT64_MIN + 1 is the lowest value printed.
TEST(NumToText, Formats0And1) {
  struct Case {
    int64_t v;
    int32_t dec;
    int fmt;
    const char* text;
  } cases[] = {
      {1234567, 0, 1, "1,234,567"},        {-1234567, 2, 0, "-12345.67"},     {5, 2, 0, "0.05"},
      {500, -2, 0, "5"},                   {0, 0, 0, "0"},                    {0, -2, 1, "0"},
      {0, 2, 0, "0.00"},                   {1200, -3, 0, "1.2"},              {1234567, 6, 1, "1.234,567"},
      {123456789012, 3, 1, "123,456,789.012"}, {-5, -1, 1, "-0.5"},           {100, 0, 1, "100"},
      {1000, 0, 1, "1,000"},               {12345, 2, 0, "123.45"},           {7, 30, 0, "0.000000000000000000000000000007"},
      {INT64_MAX, 0, 0, "Out of 64-bit range"}, {INT64_MIN, 2, 1, "Out of 64-bit range"},
      {INT64_MIN + 1, 0, 1, "-9,223,372,036,854,775,807"},
  };
  for (auto& c : cases) EXPECT_EQ(NumToText(c.v, c.dec, c.fmt), c.text) << c.v << " " << c.dec << " " << c.fmt;
  // Huge decimal counts are bounded instead of allocating gigabytes.
  EXPECT_LT(NumToText(int64_t(1), INT32_MIN, 0).size(), 2000u);
}

TEST(NumToText, ThirtyTwoBitAndHexadecimal) {
  EXPECT_EQ(NumToText(int32_t(-5), 0, 0), "-5");
  // The unsigned overload has to widen the value as unsigned; through a signed 32-bit type it
  // would print as -1.
  EXPECT_EQ(NumToText(uint32_t(4294967295u), 0, 0), "4294967295");
  EXPECT_EQ(NumToText(uint32_t(4294967295u), 0, 1), "4,294,967,295");
  EXPECT_EQ(NumToText(int32_t(INT32_MIN), 0, 1), "-2,147,483,648");
  EXPECT_EQ(NumToText(int32_t(150), 2, 0), "1.50");
  {
    // The scope changes the global base and grouping until the end of this block. With grouping
    // off, format 1 prints FF00AA without separators.
    TNumberBaseScope hex(16, false);
    EXPECT_EQ(NumToText(int64_t(0xFF00AA), 0, 1), "FF00AA");
    EXPECT_EQ(NumToText(int32_t(255), 0, 0), "FF");
    EXPECT_EQ(NumToText(int64_t(1234567), 0, 1), "12D687");
  }
  // Both globals must be back at their old values once the scope has ended.
  EXPECT_EQ(NumberBase, 10);
  EXPECT_TRUE(NumberGrouping);
  TNumberBaseScope ungrouped(10, false);
  EXPECT_EQ(NumToText(int64_t(1234567), 3, 1), "1234.567");
}

// NegativeFormat 0 to 4 select five layouts of the sign, and 5 lies outside and falls back to the
// layout of 1. Format 2 reads the system values at each call, so they are set before the text is
// made.
TEST_F(SystemFormat, NegativeFormatsAndSeparators) {
  const char* expected[] = {"(5)", "-5", "- 5", "5-", "5 -", "-5"};
  for (int nf = 0; nf <= 5; ++nf) {
    TSystemNumberFormat f;
    f.NegativeFormat = nf;
    SetSystemNumberFormat(f);
    EXPECT_EQ(NumToText(int64_t(-5), 0, 2), expected[nf]) << nf;
  }
  SetSystemNumberFormat(German());
  EXPECT_EQ(NumToText(int64_t(1234567), 2, 2), "12.345,67");
  EXPECT_EQ(NumToText(int64_t(-1234567), 0, 2), "-1.234.567");
  TSystemNumberFormat f = German();
  // Without a leading zero 0.05 is written ,05, but a plain 0 keeps its only digit. A fraction
  // group of 2 splits 2345 into 23.45.
  f.LeadingZero = 0;
  f.FractionGroup = 2;
  SetSystemNumberFormat(f);
  EXPECT_EQ(NumToText(int64_t(5), 2, 2), ",05");
  EXPECT_EQ(NumToText(int64_t(0), 0, 2), "0");
  EXPECT_EQ(NumToText(int64_t(12345), 4, 2), "1,23.45");
}

// A locale without values must still give a complete format, so each default is checked.
TEST(SystemNumberFormat, DefaultsAndGroupingFromLocale) {
  TLocaleValues none;
  TSystemNumberFormat f = SystemNumberFormatFromLocale(none);
  EXPECT_EQ(f.NativeDigits, "0123456789");
  EXPECT_EQ(f.DecimalSep, ".");
  EXPECT_EQ(f.ThousandSep, ",");
  EXPECT_EQ(f.Decimals, 0);
  EXPECT_EQ(f.WholeGroup, 3);
  EXPECT_EQ(f.FractionGroup, 0);
  EXPECT_EQ(f.NegativeSign, "-");
  EXPECT_EQ(f.PositiveSign, "+");
  EXPECT_EQ(f.NegativeFormat, 1);
  EXPECT_EQ(f.LeadingZero, 2);
  EXPECT_EQ(f.ListSep, ";");
  EXPECT_EQ(f.TimeSep, ":");

  // The first number is the whole group. The second becomes the fraction group only when it
  // differs from the first: 3;2 gives 2, but 3;3 gives 0. The stored list is shortened to the
  // distinct sizes and ends with 0, and unreadable text falls back to 3.
  struct Case {
    const char* grouping;
    int32_t whole, fraction;
    const char* list;
  } cases[] = {{"3;3", 3, 0, "3;0"}, {"3", 3, 0, "3;0"}, {"3;2", 3, 2, "3;2;0"}, {"3;2;2", 3, 2, "3;2;0"},
               {"4;4;4", 4, 0, "4;0"}, {"x", 3, 0, "3;0"}};
  for (auto& c : cases) {
    TLocaleValues v;
    v.Grouping = c.grouping;
    f = SystemNumberFormatFromLocale(v);
    EXPECT_EQ(f.WholeGroup, c.whole) << c.grouping;
    EXPECT_EQ(f.FractionGroup, c.fraction) << c.grouping;
    EXPECT_EQ(f.Grouping, c.list) << c.grouping;
  }
  TLocaleValues cz;
  cz.DecimalSep = ",";
  cz.ThousandSep = "\xC2\xA0";
  cz.NegativeFormat = 2;
  // 0 is a real setting here and must not be mistaken for a missing value, which would give 2.
  cz.LeadingZero = 0;
  f = SystemNumberFormatFromLocale(cz);
  EXPECT_EQ(f.DecimalSep, ",");
  EXPECT_EQ(f.ThousandSep, "\xC2\xA0");
  EXPECT_EQ(f.NegativeFormat, 2);
  EXPECT_EQ(f.LeadingZero, 0);
}

TEST_F(SystemFormat, FloatToText) {
  struct Case {
    long double v;
    int fmt;
    const char* text;
  } cases[] = {
      {0.25L, 0, "0.25"},          {1000, 1, "1,000"},         {2.5L, 1, "2.5"},
      {0.1, 0, "0.1"},             {-0.5L, 0, "-0.5"},         {123456.789L, 1, "123,456.789"},
      {0, 0, "0"},                 {1e18L, 1, "1,000,000,000,000,000,000"},
      {1.0L / 3, 0, "0.33333333333333333"},                   {1e30L, 0, "Out of 64-bit range"},
      {-INFINITY, 0, "Out of 64-bit range"},                   {NAN, 0, "NAN"},
  };
  for (auto& c : cases) EXPECT_EQ(FloatToText(c.v, c.fmt), c.text) << double(c.v);
  // A value that only settles at the scaling limit: its rounded tail of zeros goes, and with it
  // the fraction's group separators.
  EXPECT_EQ(FloatToText(0.3, 1), "0.299,999,999,999,999,989");
  EXPECT_EQ(FloatToText(1234.5678L, 1), "1,234.567,8");
  SetSystemNumberFormat(German());
  EXPECT_EQ(FloatToText(1234.5L, 2), "1.234,5");
  EXPECT_EQ(FloatToText(1000, 2), "1.000");  // no decimal separator: the zeros stay
  // The fraction follows the base too: 0.5 is 8/16, so it prints as 8.
  TNumberBaseScope hex(16, false);
  EXPECT_EQ(FloatToText(255.5L, 0), "FF.8");
}

// Digits fill the mask from the right, and those without a place are dropped, so 123 in 00 is 23.
// An unused 0 prints a zero and an unused # a blank. A comma with no digit before it turns blank.
// Behind the point, trailing zeros under # turn blank as well, so 1050 in ##.## is "10.5 ". With +
// the sign is shown both ways, with - only for negative values. INT64_MIN ends in 8, so its
// magnitude must be taken without overflow.
TEST(MaskToText, Masks) {
  struct Case {
    const char* mask;
    int64_t v;
    const char* text;
  } cases[] = {
      {"00", 5, "05"},        {"000", 7, "007"},      {"00", 123, "23"},      {"###", 5, "  5"},
      {"###", 105, "105"},    {"###", 0, "  0"},      {"#,###", 1234, "1,234"}, {"#,###", 123, "  123"},
      {"##.##", 1050, "10.5 "}, {"##.##", 1000, "10   "}, {"##.##", 5, "  .05"}, {"0.00", 5, "0.05"},
      {"+###", -12, "- 12"},  {"+###", 12, "+ 12"},   {"-###", 12, "  12"},   {"-###", -12, "- 12"},
      {"# #", 12, "1 2"},     {"00:00", 1234, "12:34"}, {"0", INT64_MIN, "8"}, {"", 5, ""},
      {"\xC2\xB0""00", 7, "\xC2\xB0""07"},
  };
  for (auto& c : cases) EXPECT_EQ(MaskToText(c.mask, c.v), c.text) << c.mask << " " << c.v;
}

// Units step by 1024, and the text shows about three significant digits: 10189 / 1024 is 9.9502,
// written 9.95. The unit is chosen before rounding, so 1048575 stays at 1,024 KiB and does not
// become 1 MiB. The magnitude of INT64_MIN, 2^63, does not fit a signed 64-bit integer, yet it
// must print as -8 EiB. The singular is used for 1 and -1.
TEST_F(SystemFormat, SizeToText) {
  struct Case {
    int64_t bytes;
    int fmt;
    const char* text;
  } cases[] = {
      {0, 0, "0 bytes"},          {1, 0, "1 byte"},            {1023, 0, "1023 bytes"},
      {1023, 1, "1,023 bytes"},   {1024, 0, "1 KiB"},          {1536, 0, "1.5 KiB"},
      {10189, 0, "9.95 KiB"},     {10240, 0, "10 KiB"},        {15872, 0, "15.5 KiB"},
      {102400, 0, "100 KiB"},     {1048575, 1, "1,024 KiB"},   {1048576, 0, "1 MiB"},
      {1073741824, 0, "1 GiB"},   {int64_t(5) << 40, 0, "5 TiB"}, {int64_t(3) << 50, 0, "3 PiB"},
      {int64_t(1) << 60, 0, "1 EiB"}, {INT64_MAX, 0, "8 EiB"}, {INT64_MIN, 0, "-8 EiB"},
      {-1536, 0, "-1.5 KiB"},     {-1, 0, "-1 byte"},
  };
  for (auto& c : cases) EXPECT_EQ(SizeToText(c.bytes, c.fmt), c.text) << c.bytes;
  SetSystemNumberFormat(German());
  EXPECT_EQ(SizeToText(1536, 2), "1,5 KiB");
}

TEST_F(SystemFormat, MsToText) {
  // Units in milliseconds. They are 64-bit because 5000 * H is beyond 32 bits.
  constexpr int64_t H = 3600000, M = 60000, D = 24 * H;
  struct Case {
    int64_t ms;
    // Type sets the smallest shape: 0 may show seconds alone, 1 starts at minutes, 2 at hours, 3
    // pads hours to two digits, and 4 puts years, weeks and days in front. A negative dec drops
    // trailing zeros, and more than 3 decimals are cut to 3, as milliseconds hold no more.
    int32_t type, dec;
    // twFixed pads the part before the decimals to eight characters, so columns line up, and it
    // keeps trailing zeros even for a negative dec: 1005 with -2 ends in .00.
    TTextWidth width;
    const char* text;
  } cases[] = {
      {61000, 1, 0, twVariable, "1:01"},
      {H + M + 1000, 1, 0, twVariable, "1:01:01"},
      {59000, 0, 0, twVariable, "59"},
      {1500, 1, -3, twVariable, "0:01.5"},
      {1500, 0, 1, twVariable, "1.5"},
      {1000, 0, 1, twVariable, "1.0"},
      {1000, 0, -1, twVariable, "1"},
      {1040, 0, -1, twVariable, "1"},
      {60000, 0, 0, twVariable, "1:00"},
      {61000, 2, 0, twVariable, "0:01:01"},
      {61000, 3, 0, twVariable, "00:01:01"},
      {61000, 1, 0, twFixed, "    1:01"},
      {11 * M, 1, 0, twFixed, "   11:00"},
      {H + M, 1, 0, twFixed, " 1:01:00"},
      {12 * H, 2, 0, twVariable, "12:00:00"},
      {150 * H, 1, 0, twVariable, "150:00:00"},
      {1250, 1, 2, twVariable, "0:01.25"},
      {1005, 1, -2, twVariable, "0:01"},
      {1005, 1, -2, twFixed, "    0:01.00"},
      {1230, 1, -3, twFixed, "    0:01.230"},
      {1007, 1, 3, twVariable, "0:01.007"},
      {1007, 1, 9, twVariable, "0:01.007"},
      {-61000, 1, 0, twVariable, "-1:01"},
      {5000 * H, 1, 0, twVariable, "999:59:59"},
      // Years, weeks and days are written every time, counts of 0 included.
      {D + H + M + 1001, 4, 3, twVariable, "0 years; 0 weeks; 1 day; 1:01:01.001"},
      {8 * D, 4, 0, twVariable, "0 years; 1 week; 1 day; 0:00:00"},
      {400 * D + 3 * H, 4, 0, twVariable, "1 year; 5 weeks; 0 days; 3:00:00"},
      {2 * 365 * D + 14 * D, 4, 0, twVariable, "2 years; 2 weeks; 0 days; 0:00:00"},
      {0, 4, 0, twVariable, "0 years; 0 weeks; 0 days; 0:00:00"},
      {INT64_MIN, 1, 0, twVariable, "-999:59:59"},
  };
  // A year counts as 365 days: 400 days leave 35, which are 5 weeks and 0 days. Without the day
  // part hours stop at 999:59:59, for negative times too.
  for (auto& c : cases)
    EXPECT_EQ(MsToText(c.ms, c.type, c.dec, c.width, 0), c.text) << c.ms << " " << c.type << " " << c.dec;

  SetSystemNumberFormat(German());
  // Format 2 takes the list separator as it stands, without the space that format 0 puts after it,
  // and uses the system's time and decimal separators.
  EXPECT_EQ(MsToText(D + 61500, 4, -1, twVariable, 2), "0 years;0 weeks;1 day;0.01.01,5");
  // Singular and plural are looked up as separate words. Words the translator does not know come
  // back unchanged, so years and weeks stay English. TearDown removes it.
  SetTranslator([](const std::string& s) { return s == "day" ? std::string("Tag") : s == "days" ? "Tage" : s; });
  EXPECT_EQ(MsToText(2 * D, 4, 0, twVariable, 0), "0 years; 0 weeks; 2 Tage; 0:00:00");
  EXPECT_EQ(MsToText(D, 4, 0, twVariable, 0), "0 years; 0 weeks; 1 Tag; 0:00:00");
}

// This form also appears in the range messages, as in 0..1E30. The exponent has no plus sign and
// no padding zeros. 1e4932 is far beyond double, so the value has to stay a long double all the
// way.
TEST(GeneralFloatText, Forms) {
  EXPECT_EQ(GeneralFloatText(2000), "2000");
  EXPECT_EQ(GeneralFloatText(-2.5L), "-2.5");
  EXPECT_EQ(GeneralFloatText(0.12L), "0.12");
  EXPECT_EQ(GeneralFloatText(1e30L), "1E30");
  EXPECT_EQ(GeneralFloatText(1.5e-7L), "1.5E-7");
  EXPECT_EQ(GeneralFloatText(1e4932L), "1E4932");
  EXPECT_EQ(GeneralFloatText(INFINITY), "INF");
  EXPECT_EQ(GeneralFloatText(-INFINITY), "-INF");
  EXPECT_EQ(GeneralFloatText(NAN), "NAN");
}
