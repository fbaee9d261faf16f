// The settings text: how lines become sections and keys and how they are written back, the
// integer reading rule, and the key names of controls and menu items.
#include <gtest/gtest.h>

#include "options/inimodel.h"

void PrintTo(const TIniString& Text, std::ostream* Out) { *Out << '"' << Text.View() << '"'; }

namespace {
std::string RoundTrip(const std::string& Text) {
  TIniSections s;
  ParseIniText(Text, s);
  return IniText(s);
}
}  // namespace

TEST(IniModel, FileFormatCases) {
  struct Case {
    const char* why;
    std::string in, out;
  } cases[] = {
      {"key line before any section is dropped; the text starts with an empty line", "a=1\r\n[S]\r\nk=v\r\n",
       "\r\n[S]\r\nk=v\r\n"},
      {"missing ']' names the section by the rest of the line", "[S\nk=v", "\r\n[S]\r\nk=v\r\n"},
      {"only one final ']' is removed", "[S]]\n", "\r\n[S]]\r\n"},
      {"text after ']' belongs to the name", "[S]x\n", "\r\n[S]x]\r\n"},
      {"';' is no comment", "[S]\n;note\n", "\r\n[S]\r\n;note=\r\n"},
      {"spaces around name and value are kept", "[S]\n  k  =  v  \n", "\r\n[S]\r\n  k  =  v  \r\n"},
      {"first '=' splits", "[S]\na=b=c\n", "\r\n[S]\r\na=b=c\r\n"},
      {"duplicate sections and keys are kept", "[S]\nk=1\nk=2\n[S]\nk=3", "\r\n[S]\r\nk=1\r\nk=2\r\n\r\n[S]\r\nk=3\r\n"},
      {"CR LF, lone CR and lone LF end lines; empty lines vanish", "[A]\r\rx=1\r\n\r\ny=2\n\n[B]\rz=3",
       "\r\n[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n"},
      {"'[' inside a key line is a key", "[S]\nk=[T]\n", "\r\n[S]\r\nk=[T]\r\n"},
      {"no sections at all", "a=1\nb=2\n", "\r\n"},
      {"empty text", "", "\r\n"},
      {"empty section name", "[]\n=\n", "\r\n[]\r\n=\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundTrip(c.in), c.out) << c.why;

  TIniSections s;
  ParseIniText("[S]x\n[S]\n;c\n  k = v ", s);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].Name, "S]x");
  EXPECT_EQ(s[1].Keys[0].Name, ";c");
  EXPECT_EQ(s[1].Keys[0].Value, "");
  EXPECT_EQ(s[1].Keys[1].Name, "  k ");
  EXPECT_EQ(s[1].Keys[1].Value, " v ");
}

// Loaded names and values point into the loaded text; copies, later texts and assignments must
// never leave one pointing at freed or changed characters (run under the address sanitizer).
TEST(IniModel, NamesAndValuesOutliveTheirText) {
  TIniSections copy;
  TStringPair pair;
  {
    TIniSections s;
    std::string text = "[A]\nk=value long enough for the heap\n";
    ParseIniText(text, s);
    text.assign(text.size(), '#');  // the model keeps its own text
    // A second text whose first lines are keys of the section of the first text.
    ParseIniText(std::string("x=second text key\n[B]\ny=2\n"), s);
    ASSERT_EQ(s.size(), 2u);
    ASSERT_EQ(s[0].Keys.size(), 2u);
    EXPECT_EQ(s[0].Keys[1].Value, "second text key");
    copy = s;
    pair = s[0].Keys[0];
    s[1].Keys[0].Value = "rechanged";
    s[1].Keys[0].Value = s[1].Keys[0].Value.View().substr(2);  // part of its own characters
    s[0].Keys[0].Value = s[0].Keys[0].Value.View().substr(11);  // part of itself
    EXPECT_EQ(s[0].Keys[0].Value, "enough for the heap");
    s.erase(s.begin());
    EXPECT_EQ(s[0].Name, "B");
    EXPECT_EQ(s[0].Keys[0].Value, "changed");
  }
  EXPECT_EQ(IniText(copy), "\r\n[A]\r\nk=value long enough for the heap\r\nx=second text key\r\n\r\n[B]\r\ny=2\r\n");
  EXPECT_EQ(pair.Name, "k");
  EXPECT_EQ(pair.Value, "value long enough for the heap");
}

TEST(IniModel, ParsingAppendsAndGrowsByPowersOfTwo) {
  TIniSections s;
  ParseIniText("[A]\nx=1\n", s);
  ParseIniText("[B]\n", s);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].Name, "B");
  EXPECT_EQ(s.capacity(), 8u);
  std::string many;
  for (int i = 0; i < 9; ++i) many += "[S" + std::to_string(i) + "]\n";
  ParseIniText(many, s);
  EXPECT_EQ(s.size(), 11u);
  EXPECT_EQ(s.capacity(), 16u);
}

TEST(IniModel, IntegerReadingRule) {
  struct Case {
    std::string text;
    int64_t def, want64;
    int32_t want32;
  } cases[] = {
      {"1,234", 9, 1234, 1234},
      {"  --7a", 9, 7, 7},
      {"abc", 9, 0, 0},
      {"", 9, 9, 9},
      {"-5", 9, -5, -5},
      {"+-+3", 9, -3, -3},
      {"\t 12 34", 9, 12, 12},
      {",-,1,0", 9, -10, -10},
      {" x1", 9, 0, 0},
      {"4294967296", 9, 4294967296, 0},                      // 32-bit accumulation wraps
      {"2147483648", 9, 2147483648, INT32_MIN},
      {"9223372036854775808", 9, INT64_MIN, 0},             // 64-bit wraps too
      {"Out of 64-bit range", 9, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IniTextToInt64(c.text, c.def), c.want64) << c.text;
    EXPECT_EQ(IniTextToInt32(c.text, int32_t(c.def)), c.want32) << c.text;
  }
}

TEST(IniModel, ControlAndMenuKeyNames) {
  struct Case {
    const char* name;
    const char* key;
  } controls[] = {{"ComboBoxSpeed", "Speed"}, {"EditName2", "Name2"}, {"DButtonOpen", "Open"},
                  {"buttonGo", "Go"},         {"MemoNotes", "Notes"}, {"CheckBox12", "CheckBox"},
                  {"Plain", "Plain"},         {"123", ""}},
    menus[] = {{"Animate1", "Animate"}, {"Animate_12", "Animate"}, {"Fog", "Fog"}, {"Fog_", "Fog_"}, {"A__1", "A_"}};
  for (auto& c : controls) EXPECT_EQ(ControlKeyName(c.name), c.key) << c.name;
  for (auto& c : menus) EXPECT_EQ(MenuKeyName(c.name), c.key) << c.name;
}
