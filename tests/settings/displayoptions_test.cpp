// The nineteen display options (names, defaults, ranges, captions, stored forms), the saver
// modes' captions and the choice of the saver a new window starts with.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>

#include "core/datetime.h"
#include "core/random.h"
#include "options/inifile.h"
#include "savers/displayoptions.h"
#include "testsupport.h"

namespace {
struct DisplayOptionsTest : ::testing::Test {
  TTempDir dir;
  TScriptedAnswers answers;
  std::unique_ptr<TDIniFile> ini = std::make_unique<TDIniFile>(dir.File("d.ini"));
  void SetUp() override { InitDisplayOptions(); }
  int32_t ReadStored(TDisplayOption Option, const std::string& Text) {
    ini->WriteString("Display Options", DisplayOptions[Option].Name, Text);
    RWDisplayOptions(*ini, false);
    return DisplayParams[Option].Num;
  }
};
}  // namespace

TEST_F(DisplayOptionsTest, TheTable) {
  struct Row {
    const char* name;
    TVisualStyle typ;
    int32_t def, min, max;
    const char* captions;
  } rows[DisplayOptionCount] = {
      {"StartupSaver", vsCombo, 3, 0, 4, "Same As Last Time\tAscending\tDescending\tSame Whole Day\tRandom"},
      {"Animate", vsCheck, 1, 0, 1, ""},
      {"AutomaticallySetCamera", vsCheck, 1, 0, 1, ""},
      {"TimerEvent", vsCombo, 0, 0, 2, "Interval\tFrequency\tCPU"},
      {"Speed", vsSpin, 40, 0, 1000, ""},
      {"ViewFPS", vsCheck, 1, 0, 1, ""},
      {"ViewDateAndTime", vsCheck, 1, 0, 1, ""},
      {"ViewRunTime", vsCheck, 1, 0, 1, ""},
      {"DisableOpenGLForFaderAndCurves", vsCheck, 1, 0, 1, ""},
      {"Lights", vsCheck, 1, 0, 1, ""},
      {"ShadeModel", vsCombo, 1, 0, 1, "Flat\tSmooth"},
      {"UseReflector", vsCheck, 0, 0, 1, ""},
      {"Fog", vsCheck, 0, 0, 1, ""},
      {"CullFace", vsCheck, 1, 0, 1, ""},
      {"DepthTest", vsCheck, 1, 0, 1, ""},
      {"FullScreen", vsCheck, 1, 0, 1, ""},
      {"OnAllMonitors", vsCheck, 0, 0, 1, ""},
      {"ShutdownMonitorOnMouseMove", vsCheck, 1, 0, 1, ""},
      {"ShutdownMonitorTime", vsTime, 600000, 0, 86399999, ""},
  };
  for (int i = 0; i < DisplayOptionCount; ++i) {
    const TOption& o = DisplayOptions[i];
    EXPECT_EQ(o.Name, rows[i].name) << i;
    EXPECT_EQ(o.Typ, rows[i].typ) << o.Name;
    EXPECT_EQ(o.Default, rows[i].def) << o.Name;
    if (o.Typ != vsCheck) {
      EXPECT_EQ(o.Minimum, rows[i].min) << o.Name;
      EXPECT_EQ(o.Maximum, rows[i].max) << o.Name;
    }
    EXPECT_EQ(o.DefaultStr, rows[i].captions) << o.Name;
    EXPECT_TRUE(SameAsDefault(o, DisplayParams[i])) << o.Name;
  }
}

TEST_F(DisplayOptionsTest, MissingSectionGivesDefaultsAndSavingWritesAllNineteen) {
  ini->WriteString("Display Options", "Speed", "7");
  RWDisplayOptions(*ini, false);
  EXPECT_EQ(DisplayParams[doSpeed].Num, 7);
  ini->DeleteSection("Display Options");
  RWDisplayOptions(*ini, false);
  for (int i = 0; i < DisplayOptionCount; ++i)
    EXPECT_EQ(DisplayParams[i].Num, DisplayOptions[i].Default) << DisplayOptions[i].Name;
  RWDisplayOptions(*ini, true);
  std::vector<std::string> keys;
  ini->ReadSection("Display Options", keys);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "StartupSaver=Same Whole Day", "Animate=1", "AutomaticallySetCamera=1", "TimerEvent=Interval",
                      "Speed=40", "ViewFPS=1", "ViewDateAndTime=1", "ViewRunTime=1",
                      "DisableOpenGLForFaderAndCurves=1", "Lights=1", "ShadeModel=Smooth", "UseReflector=0", "Fog=0",
                      "CullFace=1", "DepthTest=1", "FullScreen=1", "OnAllMonitors=0",
                      "ShutdownMonitorOnMouseMove=1", "ShutdownMonitorTime=600000"}));
  // A check value set by the program (-1) is written as it is.
  InitDisplayOptions();
  RWDisplayOptions(*ini, true);
  EXPECT_EQ(ini->ReadString("Display Options", "Animate", ""), "-1");
}

TEST_F(DisplayOptionsTest, StoredValuesOutOfRangeAndCaptions) {
  EXPECT_EQ(ReadStored(doSpeed, "5000"), 1000);
  EXPECT_EQ(ReadStored(doShutdownMonitorTime, "-5"), 0);
  EXPECT_EQ(ReadStored(doStartupSaver, "Random"), 4);
  EXPECT_EQ(ReadStored(doStartupSaver, "4"), 4);
  EXPECT_EQ(ReadStored(doStartupSaver, "Descending"), 2);
  EXPECT_EQ(ReadStored(doTimerEvent, "CPU"), 2);
  EXPECT_EQ(ReadStored(doShadeModel, "Flat"), 0);
  EXPECT_EQ(ReadStored(doFog, "7"), 1);
}

TEST_F(DisplayOptionsTest, SaverModeCaptions) {
  const char* captions[SaverModeCount] = {"Blank", "Fader",     "Curves", "Lines",    "Cube", "Triangle", "Stars",
                                          "Planets", "Labirinth", "Ball",   "Elements", "TV",   "Pictures", "Clock"};
  for (int i = 0; i < SaverModeCount; ++i) EXPECT_EQ(SaverModeCaption(TSaverMode(i)), captions[i]);
  EXPECT_EQ(CaptionFromEnumName("doViewFPS"), "View FPS");
  EXPECT_EQ(CaptionFromEnumName("doAutomaticallySetCamera"), "Automatically Set Camera");
  // The stored mode of a window is its value name under "SaverMode".
  uint8_t mode = smPictures;
  ini->RWEnum("fMain", SaverModeTypeInfo, mode, true);
  EXPECT_EQ(ini->ReadString("fMain", "SaverMode", ""), "smPictures");
}

TEST_F(DisplayOptionsTest, StartupSaverRule) {
  const double today = double(DaysFromCivil(2024, 5, 17)) + 0.9;  // late in the day
  const int64_t d = DaysFromCivil(2024, 5, 17);
  struct Case {
    TSaverMode stored;
    int32_t choice;
    double now;
    int32_t before;
    int want;
  } cases[] = {
      {smCube, ssSameAsLastTime, today, 0, smCube},
      {smCube, ssAscending, today, 5, smTriangle},
      {smClock, ssAscending, today, 0, smBlank},
      {smCube, ssDescending, today, 0, smLines},
      {smBlank, ssDescending, today, 0, smClock},
      {smCube, ssSameWholeDay, today, 0, int(d % 14)},
      {smBlank, ssSameWholeDay, double(d), 0, int(d % 14)},
      {smBlank, ssSameWholeDay, today + 1, 0, int((d + 1) % 14)},
      {smBlank, ssSameWholeDay, today, 1, int((d + 1) % 14)},
      {smBlank, ssSameWholeDay, today, 13, int((d + 13) % 14)},
      {smBlank, ssSameWholeDay, 0.5, 0, 0},
      {smBlank, ssSameWholeDay, -1.5, 0, 12},  // before the epoch the count still steps by days
      {TSaverMode(200), ssAscending, today, 0, smFader},
  };
  for (const Case& c : cases)
    EXPECT_EQ(int(StartupSaverMode(c.stored, c.choice, c.now, c.before)), c.want)
        << c.stored << " " << c.choice << " " << c.before;

  SetRandSeed(1);
  std::set<int> seen;
  for (int i = 0; i < 500; ++i) {
    const int m = StartupSaverMode(smBlank, ssRandom, today, 0);
    ASSERT_GE(m, 0);
    ASSERT_LT(m, SaverModeCount);
    seen.insert(m);
  }
  EXPECT_EQ(seen.size(), size_t(SaverModeCount));
}

TEST_F(DisplayOptionsTest, EveryWindowOfTheProcessCounts) {
  ResetSaverWindowsCreated();
  DisplayParams[doStartupSaver].Num = ssSameAsLastTime;
  EXPECT_EQ(ChooseStartupSaver(smStars), smStars);
  DisplayParams[doStartupSaver].Num = ssSameWholeDay;
  const TSaverMode second = ChooseStartupSaver(smStars);
  const TSaverMode third = ChooseStartupSaver(smStars);
  EXPECT_EQ(SaverWindowsCreated(), 3);
  EXPECT_EQ((third - second + 14) % 14, 1);  // consecutive windows show consecutive modes
  ResetSaverWindowsCreated();
}

TEST_F(DisplayOptionsTest, WhetherTheFirstSaverMayDrawWithOpenGLIsReadAheadFromTheFile) {
  // Only a saver certain to draw into a bitmap (Fader or Curves on the bitmap path) says no.
  struct Case {
    const char* text;  // the file; nullptr: no file
    int32_t requested;
    bool want;
  } cases[] = {
      {nullptr, -1, true},  // the default rule picks by the day
      {nullptr, smFader, false},
      {nullptr, smCurves, false},
      {nullptr, smClock, true},
      {"[fMain]\nSaverMode=smFader\n[Display Options]\nStartupSaver=Same As Last Time\n", -1, false},
      {"[fMain]\nSaverMode=smCurves\n[Display Options]\nStartupSaver=0\n", -1, false},
      {"[fMain]\nSaverMode=smCurves\n[Display Options]\nStartupSaver=0\nDisableOpenGLForFaderAndCurves=0\n", -1,
       true},
      {"[fMain]\nSaverMode=smFader\n[Display Options]\nStartupSaver=0\nDisableOpenGLForFaderAndCurves=0\n", smFader,
       true},
      {"[fMain]\nSaverMode=smBlank\n[Display Options]\nStartupSaver=Ascending\n", -1, false},  // Blank + 1 = Fader
      {"[fMain]\nSaverMode=smLines\n[Display Options]\nStartupSaver=Descending\n", -1, false},
      {"[fMain]\nSaverMode=smCurves\n[Display Options]\nStartupSaver=Ascending\n", -1, true},
      {"[fMain]\nSaverMode=smFader\n[Display Options]\nStartupSaver=Random\n", -1, true},
      {"[fMain]\nSaverMode=smFader\n[Display Options]\nStartupSaver=0\nOnAllMonitors=1\n", -1, true},
      {"[fMain]\nSaverMode=smCube\n[Display Options]\nStartupSaver=0\n", smFader, false},
      {"[fMain]\nSaverMode=nonsense\n[Display Options]\nStartupSaver=0\n", -1, true},  // Blank
  };
  for (const Case& c : cases) {
    const std::string file = dir.File("ahead.ini");
    std::remove(file.c_str());
    if (c.text) {
      std::FILE* f = std::fopen(file.c_str(), "w");
      ASSERT_TRUE(f);
      std::fputs(c.text, f);
      std::fclose(f);
    }
    EXPECT_EQ(StartupSaverMayUseOpenGL(file, c.requested), c.want) << (c.text ? c.text : "(no file)") << c.requested;
  }
  EXPECT_TRUE(StartupSaverMayUseOpenGL(dir.File("missing/folder/x.ini"), -1));
}
