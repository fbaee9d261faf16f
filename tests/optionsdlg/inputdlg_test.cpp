// The arithmetic behind the input dialogs: integer range, shortcuts and track bar, time parts,
// and colours. The dialogs themselves never open without a display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "numbers/numtext.h"
#include "options/optionsdlgmodel.h"
#include "saverwindow/app.h"
#include "saverwindow/inputdlgs.h"
#include "saverwindow/optionsdlg.h"

TEST(IntegerInput, RangeAndShortcuts) {
  TIntegerInputModel m(5000, 0, 1000, 40);  // a current value outside the range is clamped
  EXPECT_EQ(m.Value(), 1000);
  m.Shortcut(isMinimum);
  EXPECT_EQ(m.Value(), 0);
  m.Shortcut(isDefault);
  EXPECT_EQ(m.Value(), 40);
  m.Shortcut(isMaximum);
  EXPECT_EQ(m.Value(), 1000);
  m.Shortcut(isCurrent);
  EXPECT_EQ(m.Value(), 1000);
  TIntegerInputModel swapped(3, 10, -10, 99);
  EXPECT_EQ(swapped.Minimum(), -10);
  EXPECT_EQ(swapped.Maximum(), 10);
  swapped.Shortcut(isDefault);
  EXPECT_EQ(swapped.Value(), 10);
}

TEST(IntegerInput, TextIsReadWithTheRangeAndDefault) {
  SetSystemNumberFormat(TSystemNumberFormat());
  TIntegerInputModel m(5, 0, 1000, 40);
  EXPECT_EQ(m.Text(), "5");
  std::string complaints;
  EXPECT_TRUE(m.SetText("1,000", complaints));
  EXPECT_EQ(m.Value(), 1000);
  EXPECT_TRUE(complaints.empty());
  EXPECT_FALSE(m.SetText("5000", complaints));
  EXPECT_EQ(m.Value(), 1000);
  EXPECT_FALSE(complaints.empty());
  EXPECT_FALSE(m.SetText("five", complaints));
  EXPECT_EQ(m.Value(), 40);
  EXPECT_TRUE(m.SetText("2*3", complaints));
  EXPECT_EQ(m.Value(), 6);
  EXPECT_TRUE(m.SetText("min", complaints));
  EXPECT_EQ(m.Value(), 0);
}

TEST(IntegerInput, TrackBarCoversSmallRangesValueByValue) {
  TIntegerInputModel m(0, -50, 50, 0);
  EXPECT_EQ(m.TrackMax(), 100);
  for (int32_t v = -50; v <= 50; ++v) {
    m.SetValue(v);
    const int32_t p = m.TrackPosition();
    EXPECT_EQ(p, v + 50);
    m.SetTrackPosition(p);
    EXPECT_EQ(m.Value(), v);
  }
  TIntegerInputModel single(7, 7, 7, 7);
  EXPECT_EQ(single.TrackMax(), 0);
  EXPECT_EQ(single.TrackPosition(), 0);
  single.SetTrackPosition(3);
  EXPECT_EQ(single.Value(), 7);
}

TEST(IntegerInput, TrackBarSpreadsWideRanges) {
  struct Range {
    int32_t lo, hi;
  } ranges[] = {{0, 86399999}, {INT32_MIN, INT32_MAX}, {-1, 10001}, {0, 10000}};
  for (const Range& r : ranges) {
    SCOPED_TRACE(testing::Message() << r.lo << ".." << r.hi);
    TIntegerInputModel m(r.lo, r.lo, r.hi, r.lo);
    const int32_t steps = m.TrackMax();
    EXPECT_LE(steps, TIntegerInputModel::TrackSteps);
    m.SetTrackPosition(0);
    EXPECT_EQ(m.Value(), r.lo);
    EXPECT_EQ(m.TrackPosition(), 0);
    m.SetTrackPosition(steps);
    EXPECT_EQ(m.Value(), r.hi);
    EXPECT_EQ(m.TrackPosition(), steps);
    m.SetTrackPosition(steps + 5);  // past the end stays at the end
    EXPECT_EQ(m.Value(), r.hi);
    // Every position maps to a value that maps back to it, rising with the position.
    int64_t previous = int64_t(r.lo) - 1;
    for (int32_t p = 0; p <= steps; p += 1 + steps / 997) {
      m.SetTrackPosition(p);
      EXPECT_GT(m.Value(), previous) << p;
      previous = m.Value();
      EXPECT_EQ(m.TrackPosition(), p);
    }
  }
}

TEST(TimeInput, PartsSplitAndJoin) {
  EXPECT_EQ(SplitMilliseconds(90061001), (TTimeParts{25, 1, 1, 1}));
  EXPECT_EQ(SplitMilliseconds(0), (TTimeParts{0, 0, 0, 0}));
  EXPECT_EQ(SplitMilliseconds(-5), (TTimeParts{0, 0, 0, 0}));
  EXPECT_EQ(JoinMilliseconds({25, 1, 1, 1}), 90061001);
  EXPECT_EQ(JoinMilliseconds({0, 90, 0, 0}), 5400000);  // parts may run over
  EXPECT_EQ(JoinMilliseconds({0, 0, 0, 1500}), 1500);
  EXPECT_EQ(JoinMilliseconds({-1, -1, 2, 0}), 2000);
  // A huge entry cannot overflow.
  EXPECT_GT(JoinMilliseconds({INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX}), 0);
}

TEST(TimeInput, ValueStaysInTheRange) {
  TTimeInputModel m(600000, 0, 86399999, 300000);
  EXPECT_EQ(m.Parts(), (TTimeParts{0, 10, 0, 0}));
  EXPECT_EQ(m.MaxHours(), 23);
  EXPECT_TRUE(m.SetParts({1, 30, 15, 250}));
  EXPECT_EQ(m.Value(), 5415250);
  EXPECT_FALSE(m.SetParts({24, 0, 0, 0}));
  EXPECT_EQ(m.Value(), 86399999);
  m.ToDefault();
  EXPECT_EQ(m.Value(), 300000);
  m.ToCurrent();
  EXPECT_EQ(m.Value(), 600000);
  TTimeInputModel low(0, 1000, 5000, 0);  // current and default below the minimum
  EXPECT_EQ(low.Value(), 1000);
  low.ToDefault();
  EXPECT_EQ(low.Value(), 1000);
  EXPECT_FALSE(low.SetParts({0, 0, 0, 10}));
  EXPECT_EQ(low.Value(), 1000);
  TTimeInputModel negative(-5, -100, -1, -3);  // a negative range means none at all
  EXPECT_EQ(negative.Value(), 0);
  EXPECT_EQ(negative.Maximum(), 0);
}

TEST(ColorInput, UnitRgbRoundTrip) {
  for (TColor c : {TColor(0x000000), TColor(0x123456), TColor(0xFFFFFF), TColor(0x80FF01)}) {
    double r, g, b;
    ColorToUnitRGB(c, r, g, b);
    EXPECT_EQ(UnitRGBToColor(r, g, b), c);
  }
  double r, g, b;
  ColorToUnitRGB(clWindow, r, g, b);  // a system colour is resolved
  EXPECT_EQ(UnitRGBToColor(r, g, b), ColorToRGB(clWindow));
  EXPECT_EQ(UnitRGBToColor(2, -1, 0.5), TColor(0x8000FF));
}

// With no display the entry points neither open a window nor change anything.
TEST(InputDialogs, WithoutADisplayNothingOpens) {
  // This program runs without a display, even when started from a desktop session.
  unsetenv("DISPLAY");
  InitializeApplication();
  if (ApplicationHasDisplay()) GTEST_SKIP() << "the display was opened earlier in this process";
  int32_t v = 5;
  EXPECT_FALSE(InputInteger("Speed", v, 0, 10, 1));
  int32_t ms = 5;
  EXPECT_FALSE(InputTime("Time", ms, 0, 10000, 1));
  std::string s = "x";
  EXPECT_FALSE(InputString("Text", s, "d"));
  TColor c = clRed;
  EXPECT_FALSE(InputColor("Colour", c, clBlue));
  EXPECT_FALSE(InputFileName("File", s));
  EXPECT_FALSE(InputDirectory("Folder", s));
  EXPECT_EQ(v, 5);
  EXPECT_EQ(ms, 5);
  EXPECT_EQ(s, "x");
  EXPECT_EQ(c, clRed);
  TOption options[1] = {{"Speed", vsSpin, {}, 40, 0, 1000, ""}};
  TParam params[1];
  params[0].Num = 7;
  bool called = false;
  EXPECT_FALSE(ShowOptions("Display Options", options, 1, params, [&](int32_t) { called = true; }));
  EXPECT_EQ(params[0].Num, 7);
  EXPECT_FALSE(called);
}
