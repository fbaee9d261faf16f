// The options dialog's grid and row arithmetic, its names and the editor texts of every style.
#include <gtest/gtest.h>

#include "numbers/numtext.h"
#include "numbers/readers.h"
#include "options/optionsdlgmodel.h"
#include "savers/displayoptions.h"

namespace {

// A work area whose height leaves room for exactly Rows rows and whose width for Columns
// columns, with a frame of 8 × 30 pixels around the client area.
TRect AreaFor(int32_t Rows, int32_t Columns) {
  const int32_t h = 30 + DialogButtonHeight + OptionAreaTop + 24 + Rows * OptionRowHeight;
  const int32_t w = 8 + OptionMargin + Columns * OptionColumnWidth;
  return {100, 50, 100 + w, 50 + h};
}

}  // namespace

TEST(OptionsGrid, ColumnsFollowTheWorkArea) {
  struct Case {
    int32_t options, rowsFit, columnsFit, columns, rows;
  } cases[] = {
      {19, 16, 4, 2, 10},   // the display options: two columns of 10 and 9
      {15, 16, 4, 1, 15},   // fewer than 16 stay in one column
      {16, 16, 4, 2, 8},    // 16 already start with two columns
      {15, 10, 4, 2, 8},    // too tall for the screen: one more column
      {40, 16, 6, 3, 14},   // three columns fit 14 rows
      {40, 10, 6, 4, 10},   // 14 rows do not fit: a fourth column
      {40, 10, 3, 3, 14},   // no room for a fourth column: taller than the screen
      {0, 16, 4, 1, 0},
      {1, 0, 0, 1, 1},      // a tiny screen still gets one column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.options << " options, " << c.rowsFit << " rows fit");
    const TOptionsGrid g = OptionsGridFor(c.options, AreaFor(c.rowsFit, c.columnsFit), 8, 30);
    EXPECT_EQ(g.RowsFit, c.rowsFit);
    EXPECT_EQ(g.ColumnsFit, c.columnsFit);
    EXPECT_EQ(g.Columns, c.columns);
    EXPECT_EQ(g.Rows, c.rows);
  }
}

TEST(OptionsGrid, NineteenOptionsFillTwoColumnsOfTenAndNine) {
  const TOptionsGrid g = OptionsGridFor(DisplayOptionCount, AreaFor(16, 4), 8, 30);
  int perColumn[2] = {0, 0};
  for (int32_t i = 0; i < DisplayOptionCount; ++i) {
    const TRect r = OptionRowRect(g, i);
    const int column = (r.Left - OptionMargin) / OptionColumnWidth;
    ASSERT_LT(column, 2);
    ++perColumn[column];
    EXPECT_EQ(r.Top, OptionAreaTop + (i % 10) * OptionRowHeight) << i;
    EXPECT_EQ(r.Height(), OptionRowHeight);
  }
  EXPECT_EQ(perColumn[0], 10);
  EXPECT_EQ(perColumn[1], 9);
  EXPECT_EQ(OptionRowRect(g, 10).Left, OptionMargin + OptionColumnWidth);
  // The client area: the last column's reset buttons end 310 pixels into it, and the margin
  // the items keep on the left follows them on the right.
  const TOptionRowLayout last = LayoutOptionRow(vsTime, OptionRowRect(g, 18), 120, 20, 22);
  const TPoint client = OptionsClientSize(g, last.RightEnd());
  EXPECT_EQ(client.X, OptionMargin + OptionColumnWidth + 310 + OptionMargin);
  EXPECT_EQ(client.X - last.ResetButton.Right, OptionRowRect(g, 0).Left);
  EXPECT_EQ(client.Y, 10 * 32 + 25 + 42 + 24);
}

TEST(OptionsRow, ItemsFromLeftToRight) {
  const TRect row = {326, 42, 636, 74};
  // An edit with an input button: label, editor up to 254, "..." and "<<" 8 pixels apart.
  TOptionRowLayout l = LayoutOptionRow(vsSpin, row, 50, 20, 22);
  EXPECT_TRUE(l.HasLabel && l.HasInputButton && l.HasResetButton);
  EXPECT_EQ(l.Label, (TRect{326, 48, 376, 68}));
  EXPECT_EQ(l.Editor, (TRect{384, 47, 326 + 254, 69}));
  EXPECT_EQ(l.InputButton, (TRect{326 + 262, 48, 326 + 282, 68}));
  EXPECT_EQ(l.ResetButton, (TRect{326 + 290, 48, 326 + 310, 68}));
  EXPECT_EQ(l.RightEnd(), 326 + 310);
  // A check box: no input button, the editor reaches 274.
  l = LayoutOptionRow(vsCheck, row, 50, 20, 20);
  EXPECT_FALSE(l.HasInputButton);
  EXPECT_EQ(l.Editor.Right, 326 + 274);
  EXPECT_EQ(l.ResetButton.Left, 326 + 282);
  // A button option: no label, no reset button, the whole reach.
  l = LayoutOptionRow(vsButton, row, 50, 20, 25);
  EXPECT_FALSE(l.HasLabel || l.HasInputButton || l.HasResetButton);
  EXPECT_EQ(l.Editor, (TRect{326, 45, 326 + 274, 70}));
  EXPECT_EQ(l.RightEnd(), 326 + 274);
  // A label too long for the column still leaves the editor a usable width.
  l = LayoutOptionRow(vsString, row, 400, 20, 22);
  EXPECT_EQ(l.Editor.Width(), MinEditorWidth);
  EXPECT_EQ(l.RightEnd(), l.ResetButton.Right);
  // A small table is as wide as the three buttons.
  TOptionsGrid g = OptionsGridFor(1, AreaFor(16, 4), 8, 30);
  EXPECT_EQ(OptionsClientSize(g, 100).X, 3 * 81 + 32);
}

TEST(OptionsRow, WhichItemsEachStyleHas) {
  struct Case {
    TVisualStyle typ;
    bool label, input, reset;
  } cases[] = {
      {vsCheck, true, false, true},    {vsSpin, true, true, true},      {vsFloat, true, true, true},
      {vsCombo, true, false, true},    {vsButton, false, false, false}, {vsString, true, true, true},
      {vsFilename, true, true, true},  {vsDirectory, true, true, true}, {vsStrings, true, true, true},
      {vsTime, true, true, true},      {vsColor, true, true, true},     {vsUnknown, true, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StyleHasLabel(c.typ), c.label) << VisualStyleNames[c.typ];
    EXPECT_EQ(StyleHasInputButton(c.typ), c.input) << VisualStyleNames[c.typ];
    EXPECT_EQ(StyleHasResetButton(c.typ), c.reset) << VisualStyleNames[c.typ];
  }
}

TEST(OptionsTexts, SpacedAndComponentNames) {
  EXPECT_EQ(SpacedName("AutomaticallySetCamera"), "Automatically Set Camera");
  // An abbreviation keeps its capitals together, and the word after it is a word of its own.
  EXPECT_EQ(SpacedName("DisableOpenGLForFaderAndCurves"), "Disable Open GL For Fader And Curves");
  EXPECT_EQ(SpacedName("CPUUsage"), "CPU Usage");
  EXPECT_EQ(SpacedName("ViewFPS"), "View FPS");
  EXPECT_EQ(SpacedName("TV"), "TV");
  EXPECT_EQ(SpacedName("A"), "A");
  EXPECT_EQ(SpacedName("Fog"), "Fog");
  EXPECT_EQ(SpacedName(""), "");
  EXPECT_EQ(OptionComponentName("ShutdownMonitorTime"), "ShutdownMonitorTime");
  EXPECT_EQ(OptionComponentName("Window Colour (RGB)"), "WindowColourRGB");
  EXPECT_EQ(OptionComponentName("3D Look"), "N3DLook");
  EXPECT_EQ(OptionComponentName("_Hidden"), "N_Hidden");
  EXPECT_EQ(OptionComponentName("Größe"), "Gre");
  EXPECT_EQ(OptionComponentName(""), "N");
}

TEST(OptionsTexts, ColourNamesAndNumbers) {
  // The editor shows names a user knows; the program's own names are read as well.
  EXPECT_EQ(ColorToText(clRed), "Red");
  EXPECT_EQ(ColorToText(clBtnFace), "Button Face");
  EXPECT_EQ(ColorToText(0xF0CAA6), "Sky Blue");
  EXPECT_EQ(ColorToText(0x123456), "$00123456");
  EXPECT_EQ(ColorToText(SystemColor(99)), "$80000063");
  // Every name shown reads back as its own colour.
  for (TColor c : {clBlack, clWhite, clBtnFace, clWindow, clWindowText, clInfoBk, clNone, clDefault, SystemColor(30)}) {
    TColor back = 0;
    std::string error;
    EXPECT_TRUE(TextToColor(ColorToText(c), back, error)) << ColorToText(c);
    EXPECT_EQ(back, c) << ColorToText(c);
  }
  struct Case {
    const char* text;
    bool ok;
    TColor color;
  } cases[] = {
      {"clRed", true, clRed},       {"CLBTNFACE", true, clBtnFace}, {" clSkyBlue ", true, 0xF0CAA6},
      {"Red", true, clRed},         {"button face", true, clBtnFace}, {"Sky Blue", true, 0xF0CAA6},
      {"SkyBlue", false, 0},
      {"$00123456", true, 0x123456}, {"255", true, 255},             {"$80000005", true, clWindow},
      {"$FFFFFFFF", true, -1},       {"-1", true, -1},               {"clNoSuchColour", false, 0},
      {"$1FFFFFFFF", false, 0},      {"12 +", false, 0},
  };
  for (const Case& c : cases) {
    TColor v = 0;
    std::string error;
    EXPECT_EQ(TextToColor(c.text, v, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.color) << c.text;
      EXPECT_TRUE(error.empty());
    } else {
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
}

// Every text an editor shows reads back as the same value, also with a locale whose separators
// are not the input/output ones.
TEST(OptionsTexts, EditorTextsReadBack) {
  TSystemNumberFormat saved = SystemNumberFormat();
  TSystemNumberFormat german = saved;
  german.DecimalSep = ",";
  german.ThousandSep = ".";
  german.Grouping = "3;0";
  german.WholeGroup = 3;
  german.FractionGroup = 0;
  for (const TSystemNumberFormat& f : {saved, german}) {
    SetSystemNumberFormat(f);
    SCOPED_TRACE("decimal separator " + f.DecimalSep);
    TOption spin{"S", vsSpin, {}, 40, -5000000, 5000000, ""};
    for (int32_t v : {0, 7, -1234, 1234567, 5000000}) {
      TParam p;
      p.Num = v;
      const std::string t = OptionValueText(spin, p);
      EXPECT_EQ(TextToInteger(t, nsSystem, spin.Minimum, 0, spin.Maximum), v) << t;
    }
    TOption fl{"F", vsFloat, {}, 1, -100000, 100000, ""};
    for (double v : {0.0, 1.5, -0.25, 12345.75}) {
      TParam p;
      p.Float = v;
      const std::string t = OptionValueText(fl, p);
      EXPECT_DOUBLE_EQ(double(TextToExtended(t, nsSystem, nullptr, -1e6, 0, 1e6)), v) << t;
    }
    TOption tm{"T", vsTime, {}, 600000, 0, 86399999, ""};
    for (int32_t v : {0, 1500, 59999, 90000, 600000, 3723004, 86399999}) {
      TParam p;
      p.Num = v;
      const std::string t = OptionValueText(tm, p);
      EXPECT_EQ(int64_t(ReadDurationText(t, 0, 0, UINT32_MAX, nullptr)), v) << t;
    }
  }
  SetSystemNumberFormat(saved);
  TOption tm{"T", vsTime, {}, 600000, 0, 86399999, ""};
  TParam p;
  p.Num = 90000;
  EXPECT_EQ(OptionValueText(tm, p), "1:30");
  // Below a minute the plain number of seconds carries its unit.
  p.Num = 1500;
  EXPECT_EQ(OptionValueText(tm, p), "1.5 s");
  p.Num = 10000;
  EXPECT_EQ(OptionValueText(tm, p), "10 s");
  // What a user types: with or without the unit; the unit only after a number.
  struct Case {
    const char* text;
    int64_t ms;
    bool complaint;
  } cases[] = {{"10 s", 10000, false}, {"10s", 10000, false}, {"0.5 S", 500, false}, {"10", 10000, false},
               {"1:30", 90000, false}, {" 2 s ", 2000, false}, {"s", 600000, true}, {"abs", 600000, true},
               {"1:30 s", 90000, false}};
  for (const Case& c : cases) {
    TParserMessages m;
    EXPECT_EQ(int64_t(ReadDurationText(c.text, 0, 600000, 86399999, &m)), c.ms) << c.text;
    EXPECT_EQ(m.Count() > 0, c.complaint) << c.text;
  }
}

TEST(OptionsTexts, DefaultTextsPerStyle) {
  EXPECT_EQ(OptionDefaultText({"C", vsCheck, {}, 1, 0, 1, ""}), "true");
  EXPECT_EQ(OptionDefaultText({"C", vsCheck, {}, 0, 0, 1, ""}), "false");
  EXPECT_EQ(OptionDefaultText({"Co", vsCombo, {}, 3, 2, 4, "Two\tThree\tFour"}), "Three");
  EXPECT_EQ(OptionDefaultText({"Co", vsCombo, {}, 9, 2, 4, "Two\tThree\tFour"}), "");
  EXPECT_EQ(OptionDefaultText({"S", vsString, {}, 0, 0, 0, "abc"}), "abc");
  EXPECT_EQ(OptionDefaultText({"K", vsColor, {}, clBtnFace, INT32_MIN, INT32_MAX, ""}), "Button Face");
  EXPECT_EQ(OptionDefaultText({"B", vsButton, {}, 0, 0, 0, ""}), "");
}

TEST(OptionsLook, ErrorLookIsGreyOnAContrastingBackground) {
  const TLookColors normal = EditorLookColors(elNormal);
  EXPECT_EQ(normal.Font, clWindowText);
  EXPECT_EQ(normal.Background, clWindow);
  const TLookColors error = EditorLookColors(elError);
  EXPECT_EQ(error.Font, clGrayText);
  const TRGBA g = ColorToRGBA(clGrayText);
  EXPECT_EQ(error.Background, 2 * g.R + 4 * g.G + g.B <= 1020 ? clWhite : clBlack);
}
