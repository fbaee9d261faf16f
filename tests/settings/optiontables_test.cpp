// Option tables: names from enumerations, defaults, comparison with defaults, and reading and
// writing a table with every style.
#include <gtest/gtest.h>

#include <memory>

#include "core/exceptions.h"
#include "options/inifile.h"
#include "options/optiontables.h"
#include "testsupport.h"

namespace {
// The values double as row numbers into Table and params, so the order here, in TestOptionNames
// and in Table has to agree; a new option goes at the same place in all three.
enum TTestOption : uint8_t { toCheck, toSpin, toFloat, toCombo, toButton, toText, toLines, toTime, toColor };
const char* const TestOptionNames[] = {"toCheck", "toSpin",  "toFloat", "toCombo", "toButton",
                                       "toText",  "toLines", "toTime",  "toColor"};
// The 9 is the length of TestOptionNames and has to grow with it.
const TEnumTypeInfo TestOptionInfo = {"TTestOption", TestOptionNames, 9};

// Names start empty and are filled in by SetUp. The three numbers are default, minimum and
// maximum: the spin row starts at 40 within 0 to 1000. The last text holds tab-separated captions
// for a combo and the default text for the string row. The table is a global that InitOptionNames
// changes, so it stays named from one test to the next.
TOption Table[9] = {
    {"", vsCheck, {}, 1, 0, 1, ""},
    {"", vsSpin, {}, 40, 0, 1000, ""},
    {"", vsFloat, {}, 3, 0, 10, ""},
    {"", vsCombo, {}, 1, 0, 1, "Flat\tSmooth"},
    {"", vsButton, {}, 0, 0, 0, ""},
    {"", vsString, {}, 0, 0, 0, "text"},
    {"", vsStrings, {}, 0, 0, 0, "two\nlines"},
    {"", vsTime, {}, 600000, 0, 86399999, ""},
    {"", vsColor, {}, 0x808080, 0, 0x7FFFFFFF, ""},
};

// Members are built in the order written and destroyed in reverse, so dir has to stay above ini,
// whose path comes from it.
struct OptionTablesTest : ::testing::Test {
  TTempDir dir;
  TScriptedAnswers answers;
  std::unique_ptr<TDIniFile> ini = std::make_unique<TDIniFile>(dir.File("o.ini"));
  TParam params[9];
  // The last argument is the highest row index, not a count: 8 covers nine rows, whereas RWOptions
  // below is given 9.
  void SetUp() override { InitOptionNames(TestOptionInfo, Table, 8); }
  // Stores Text under the row's key, then reads the whole table (the false means read) and returns
  // that row's number. Texts stored by earlier calls stay in section T and are read again each
  // time.
  int32_t ReadStored(int Row, const std::string& Text) {
    ini->WriteString("T", Table[Row].Name, Text);
    RWOptions(Table, 9, params, *ini, "T", false);
    return params[Row].Num;
  }
};
}  // namespace

TEST_F(OptionTablesTest, NamesComeFromTheEnumerationAndColoursGetTheWholeRange) {
  EXPECT_EQ(Table[toCheck].Name, "Check");
  EXPECT_EQ(Table[toColor].Name, "Color");
  EXPECT_EQ(Table[toColor].Minimum, INT32_MIN);
  EXPECT_EQ(Table[toColor].Maximum, INT32_MAX);
  EXPECT_EQ(Table[toSpin].Maximum, 1000);
  TOption few[3];
  // A highest index of -1 names no row at all, and 1 names rows 0 and 1 but leaves row 2 empty.
  InitOptionNames(TestOptionInfo, few, -1);
  EXPECT_EQ(few[0].Name, "");
  InitOptionNames(TestOptionInfo, few, 1);
  EXPECT_EQ(few[1].Name, "Spin");
  EXPECT_EQ(few[2].Name, "");
}

TEST_F(OptionTablesTest, DefaultsAndComparisonWithThem) {
  DefaultOptions(Table, 9, params);
  // The table's default of 1 shows up as -1 in Bool, while a value read from the file gives 1 in
  // Num. SameAsDefault therefore has to compare on and off, not the numbers.
  EXPECT_EQ(params[toCheck].Bool, -1);
  EXPECT_EQ(params[toFloat].Float, 3.0);
  EXPECT_EQ(params[toCombo].Num, 1);
  EXPECT_EQ(params[toLines].Str, "two\nlines");
  EXPECT_EQ(params[toTime].Num, 600000);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(SameAsDefault(Table[i], params[i])) << i;
  params[toCheck].Num = 7;  // any non-zero value is on
  EXPECT_TRUE(SameAsDefault(Table[toCheck], params[toCheck]));
  params[toCheck].Num = 0;
  EXPECT_FALSE(SameAsDefault(Table[toCheck], params[toCheck]));
  // Differs from the default "text" in letter case alone, which is enough to count as changed.
  params[toText].Str = "Text";
  EXPECT_FALSE(SameAsDefault(Table[toText], params[toText]));
  params[toFloat].Float = 3.5;
  EXPECT_FALSE(SameAsDefault(Table[toFloat], params[toFloat]));

  TOption bad{"Bad", vsUnknown, {}, 0, 0, 0, ""};
  TParam p;
  // The unary plus turns each lambda into a plain function pointer; without it the two would have
  // different types and could not share one list.
  for (auto call : {+[](const TOption& o, TParam& q) { DefaultParam(o, q); },
                    +[](const TOption& o, TParam& q) { SameAsDefault(o, q); }}) {
    try {
      call(bad, p);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Invalid option type.");
    }
  }
}

TEST_F(OptionTablesTest, StoredIntegersAreMaskedOrClamped) {
  // A check keeps the lowest bit, so 7 gives 1 and 2 gives 0. Spin and time are clamped to their
  // row's range, and "1,5" reads as 15 because the comma is skipped. Empty or unreadable text
  // gives the default. The colour -2147483633 survives only because InitOptionNames widened that
  // row; the minimum of 0 written in Table would have raised it.
  struct Case {
    int row;
    const char* text;
    int32_t want;
  } cases[] = {
      {toCheck, "-1", 1}, {toCheck, "7", 1},      {toCheck, "2", 0},      {toCheck, "", 1},   {toCheck, "x", 1},
      {toSpin, "5000", 1000}, {toSpin, "-3", 0},  {toSpin, "1,5", 15},    {toSpin, "", 40},   {toSpin, "junk", 40},
      {toTime, "-5", 0},  {toTime, "99999999999", 86399999},               {toColor, "-2147483633", -2147483633},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadStored(c.row, c.text), c.want) << Table[c.row].Name << " " << c.text;
}

TEST_F(OptionTablesTest, ComboCaptionsAndNumbers) {
  // Both a caption and its index are accepted, empty text gives the default of 1, and "MAX" gives
  // the last caption's index.
  struct Case {
    const char* text;
    int32_t want;
  } cases[] = {{"Smooth", 1}, {"Flat", 0}, {"0", 0}, {"1", 1}, {"", 1}, {"MAX", 1}};
  for (const Case& c : cases) EXPECT_EQ(ReadStored(toCombo, c.text), c.want) << c.text;
  // Another letter case is no caption and no number, and a number may be out of range: the
  // default is used and each text is reported once, however often it is read.
  params[toCombo].Num = 0;
  // Num was just set to 0, so a 1 here comes from the default and not from a value left in params.
  EXPECT_EQ(ReadStored(toCombo, "smooth"), 1);
  EXPECT_EQ(ReadStored(toCombo, "smooth"), 1);
  EXPECT_EQ(ReadStored(toCombo, "5"), 1);
  // The two are "smooth" and "5"; the empty text and "MAX" read earlier are not counted as
  // unreadable.
  EXPECT_EQ(ini->UnreadableCount(), 2);

  params[toCombo].Num = 1;
  EXPECT_EQ(ParamToStr(Table[toCombo], params[toCombo]), "Smooth");
  params[toCombo].Num = 4;  // beyond the captions: the number itself
  EXPECT_EQ(ParamToStr(Table[toCombo], params[toCombo]), "4");
  params[toCombo].Num = -1;
  EXPECT_EQ(ParamToStr(Table[toCombo], params[toCombo]), "-1");
  EXPECT_EQ(OptionCaptions(""), std::vector<std::string>{});
  // Each tab separates two captions, so neighbouring or trailing tabs yield empty ones and later
  // captions keep their index.
  EXPECT_EQ(OptionCaptions("a\t\tb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(OptionCaptions("a\t"), (std::vector<std::string>{"a", ""}));
}

TEST_F(OptionTablesTest, WholeTableWrittenAndReadBack) {
  DefaultOptions(Table, 9, params);
  params[toFloat].Float = 2.25;
  params[toLines].Str = "a\nb";
  RWOptions(Table, 9, params, *ini, "T", true);
  std::vector<std::string> keys;
  ini->ReadSection("T", keys);
  // Nine rows give eight entries, since a button has no value to store. The combo is saved by
  // caption, the line break as a backslash and n, and the colour in decimal: 0x808080 is 8421504.
  EXPECT_EQ(keys, (std::vector<std::string>{"Check=-1", "Spin=40", "Float=2.25", "Combo=Smooth", "Text=text",
                                            "Lines=a\\nb", "Time=600000", "Color=8421504"}));
  TParam back[9];
  RWOptions(Table, 9, back, *ini, "T", false);
  // Written as -1 and masked to its lowest bit on reading, so the number changes but the option is
  // still on.
  EXPECT_EQ(back[toCheck].Num, 1);
  EXPECT_EQ(back[toFloat].Float, 2.25);
  EXPECT_EQ(back[toLines].Str, "a\nb");
  EXPECT_EQ(back[toColor].Num, 0x808080);

  // Missing keys: defaults, except that a missing multi-line text is empty.
  TParam fresh[9];
  RWOptions(Table, 9, fresh, *ini, "Nothing", false);
  EXPECT_EQ(fresh[toSpin].Num, 40);
  EXPECT_EQ(fresh[toFloat].Float, 3.0);
  EXPECT_EQ(fresh[toText].Str, "text");
  EXPECT_EQ(fresh[toLines].Str, "");
  // Reading with defaults must not create the section it looked for.
  EXPECT_FALSE(ini->SectionExists("Nothing"));
}

TEST_F(OptionTablesTest, AnUnknownStyleStopsTheTableWhereItStands) {
  TOption rows[3] = {{"A", vsSpin, {}, 5, 0, 9, ""}, {"B", vsUnknown, {}, 0, 0, 0, ""}, {"C", vsSpin, {}, 6, 0, 9, ""}};
  TParam p[3];
  // -100 lies outside the range 0 to 9, so it can remain only in a row that was not read.
  p[0].Num = p[2].Num = -100;
  try {
    RWOptions(rows, 3, p, *ini, "U", false);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid option visual style.");
  }
  // Row A was already given its default of 5 before row B threw; the rows done so far are kept,
  // not rolled back.
  EXPECT_EQ(p[0].Num, 5);
  EXPECT_EQ(p[2].Num, -100);
}
