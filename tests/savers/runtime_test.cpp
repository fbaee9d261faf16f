// The saver runtime without a display: the saver base and factory, DrawAll's OpenGL state per
// display option read back from a headless context, the overlay lines, mode switching, cursor
// and monitor timings with a fake clock, closing rules, and the Clock's hands on real pixels.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <cmath>
#include <map>

#include "core/exceptions.h"
#include "core/programtime.h"
#include "host/mainwindow.h"
#include "options/inifile.h"
#include "options/paths.h"
#include "platform/glyphfont.h"
#include "platform/platform.h"
#include "savers/displayoptions.h"
#include "savers/pictures.h"
#include "savers/savers.h"
#include "saverwindow/runmode.h"
#include "testsupport.h"

namespace {
// Records the OpenGL state DrawAll leaves for the saver's Draw.
class TProbeSaver : public TSaver {
 public:
  std::map<GLenum, bool> Seen;
  GLint ShadeModel = 0;
  int Draws = 0;
  bool Throw = false;
  void Step() override {}
  void Draw() override {
    ++Draws;
    for (GLenum cap : {GL_LIGHTING, GL_CULL_FACE, GL_DEPTH_TEST, GL_FOG, GL_LIGHT1, GL_TEXTURE_2D})
      Seen[cap] = glIsEnabled(cap);
    glGetIntegerv(GL_SHADE_MODEL, &ShadeModel);
    glEnable(GL_FOG);  // the next frame must not start with it
    if (Throw) throw Exception("broken saver");
  }
};

class TTestMain : public TfMain {
 public:
  using TfMain::TfMain;
  bool Active = false;
  bool IsActiveForm() const override { return Active; }
};

struct RuntimeTest : ::testing::Test {
  TTempDir dir;
  uint32_t tick = 100000;
  void SetUp() override {
    SetTickSource([this] { return tick; });
    RunMode = rmExecuteSaver;
    OpenTestSettings(dir);
  }
  void TearDown() override {
    FreeMainIni();
    SetTickSource(nullptr);
    RunMode = rmNone;
    MonitorOff = false;
  }
  TProbeSaver* Probe(TfMain& w, bool Mode2D) {
    auto p = std::make_unique<TProbeSaver>();
    p->FParentForm = &w;
    p->Mode2D = Mode2D;
    TProbeSaver* raw = p.get();
    w.SetBackground(baOpenGL);
    w.Saver = std::move(p);
    return raw;
  }
};
}  // namespace

TEST_F(RuntimeTest, FreshSaverCameraAndLookTo) {
  TBlankSaver s;
  s.SetCamera();
  EXPECT_FLOAT_EQ(s.UserX, 0);
  EXPECT_FLOAT_EQ(s.UserY, 3);
  EXPECT_FLOAT_EQ(s.UserZ, 15);
  EXPECT_FLOAT_EQ(s.UserAngleXZ, 0);
  // The camera looks from height 3 towards (0, 0, -1): slightly down.
  EXPECT_FLOAT_EQ(s.UserAngleY, std::sin(-3.0f / std::sqrt(265.0f)));
  s.UserX = 0, s.UserY = 0, s.UserZ = 15;
  s.LookTo(0, 0, 15);
  EXPECT_EQ(s.UserAngleXZ, 0);
  EXPECT_EQ(s.UserAngleY, 0);
  s.LookTo(0, 10, 15);
  EXPECT_FLOAT_EQ(s.UserAngleY, std::sin(1.0f));
}

TEST_F(RuntimeTest, DrawAllStateFollowsTheOptions) {
  TTestMain w(0);
  w.resize(0, 0, 64, 48);
  struct Case {
    bool mode2D, lights, cull, depth, fog, reflector;
    int shade;
  } cases[] = {
      {false, true, true, true, false, false, 1},
      {false, false, false, false, true, true, 0},
      {true, true, true, true, true, true, 1},  // 2D: no lighting, culling or depth whatever the options
  };
  for (auto& c : cases) {
    TProbeSaver* p = Probe(w, c.mode2D);
    DisplayParams[doLights].Num = c.lights;
    DisplayParams[doCullFace].Num = c.cull;
    DisplayParams[doDepthTest].Num = c.depth;
    DisplayParams[doFog].Num = c.fog;
    DisplayParams[doUseReflector].Num = c.reflector;
    DisplayParams[doShadeModel].Num = c.shade;
    // The second frame starts as the first did, although the first left fog on.
    std::vector<uint8_t> px;
    ASSERT_TRUE(w.RenderFrame(px));
    ASSERT_TRUE(w.RenderFrame(px));
    ASSERT_EQ(p->Draws, 2);
    EXPECT_EQ(p->Seen[GL_LIGHTING], c.lights && !c.mode2D);
    EXPECT_EQ(p->Seen[GL_CULL_FACE], c.cull && !c.mode2D);
    EXPECT_EQ(p->Seen[GL_DEPTH_TEST], c.depth && !c.mode2D);
    EXPECT_EQ(p->Seen[GL_FOG], c.fog);
    EXPECT_EQ(p->Seen[GL_LIGHT1], c.reflector);
    EXPECT_FALSE(p->Seen[GL_TEXTURE_2D]);
    if (!c.mode2D) {
      EXPECT_EQ(p->ShadeModel, c.shade ? GL_SMOOTH : GL_FLAT);
    }
    GLint depth = 0, mode = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(depth, 1);  // the matrices the window had are back
    EXPECT_EQ(mode, GL_PROJECTION);
  }
}

TEST_F(RuntimeTest, SaverErrorsRestoreTheStacksAndAreLoggedOnce) {
  TTestMain w(0);
  w.resize(0, 0, 32, 32);
  TProbeSaver* p = Probe(w, false);
  p->Throw = true;
  DisplayParams[doFog].Num = 0;
  std::vector<uint8_t> px;
  EXPECT_TRUE(w.RenderFrame(px));
  EXPECT_TRUE(w.RenderFrame(px));
  EXPECT_EQ(p->Draws, 2);
  EXPECT_FALSE(p->Seen[GL_FOG]);  // the frame that broke off left fog on; the next started without
  GLint depth = 0;
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);
}

TEST_F(RuntimeTest, OverlayLinesFollowTheOptions) {
  TTestMain w(0);
  w.resize(0, 0, 800, 600);
  w.SwitchMode(smClock);
  auto texts = [&] {
    std::vector<std::string> t;
    for (auto& l : w.Saver->InfoLines()) t.push_back(l.Text.substr(0, l.Text.find(':') + 1));
    return t;
  };
  for (auto o : {doViewFPS, doViewDateAndTime, doViewRunTime}) DisplayParams[o].Num = 0;
  EXPECT_TRUE(texts().empty());
  DisplayParams[doViewFPS].Num = -1;
  EXPECT_EQ(texts(), (std::vector<std::string>{"Frame Rate (Hz):", "CPU Usage (%):"}));
  // The processor line is the whole process's share, not only the timer handlers'.
  ProcessCPUUsage = 123;
  TimerCPUUsage = 7;
  const std::string cpu = w.Saver->InfoLines()[1].Text;  // "12.3", with the locale's separator
  EXPECT_TRUE(cpu.find(" 12") != std::string::npos && cpu.back() == '3') << cpu;
  DisplayParams[doViewFPS].Num = 0;
  DisplayParams[doViewRunTime].Num = 1;
  DisplayParams[doShutdownMonitorTime].Num = 0;
  EXPECT_EQ(texts(), (std::vector<std::string>{"Run time:"}));
  DisplayParams[doShutdownMonitorTime].Num = 600000;
  EXPECT_EQ(texts(), (std::vector<std::string>{"Run time:", "Monitor Off:"}));
  auto lines = w.Saver->InfoLines();
  EXPECT_EQ(lines[0].X, 8);
  EXPECT_LT(lines[1].Y, lines[0].Y);
  w.Saver->Info = "picture.jpg";
  EXPECT_EQ(w.Saver->InfoLines().back().Text, "picture.jpg");
}

// What a frame of a still picture would change, as a hack asks before it paints one: nothing
// until an overlay line reads differently, then that line's box; any other saver may change all.
TEST_F(RuntimeTest, AStillPictureKnowsWhatAPaintWouldChange) {
  const uint32_t start = ProgramStartTick;
  ProgramStartTick = tick;
  TTestMain w(0);
  w.resize(0, 0, 320, 200);
  for (auto o : {doViewFPS, doViewDateAndTime, doViewRunTime}) DisplayParams[o].Num = 0;
  DisplayParams[doShutdownMonitorTime].Num = 0;
  w.SwitchMode(smBlank);
  std::vector<TRect> areas;
  EXPECT_FALSE(w.StillFrameChanges(areas));  // not painted yet
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(w.RenderFrame(rgba));
  ASSERT_TRUE(w.StillFrameChanges(areas));
  EXPECT_TRUE(areas.empty());
  DisplayParams[doViewRunTime].Num = 1;
  EXPECT_FALSE(w.StillFrameChanges(areas));  // a line more: the whole frame
  ASSERT_TRUE(w.RenderFrame(rgba));
  ASSERT_TRUE(w.StillFrameChanges(areas));
  EXPECT_TRUE(areas.empty());
  tick += 61000;  // the run time line reads a minute later
  ASSERT_TRUE(w.StillFrameChanges(areas));
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_LT(areas[0].Left, 8);
  EXPECT_GT(areas[0].Bottom, 200 - 20);
  EXPECT_LE(areas[0].Bottom, 200);
  w.SwitchMode(smClock);
  ASSERT_TRUE(w.RenderFrame(rgba));
  EXPECT_FALSE(w.StillFrameChanges(areas));
  ProgramStartTick = start;
}

TEST_F(RuntimeTest, NextAndPreviousWrapAround) {
  TTestMain w(0);
  w.SwitchMode(smClock);
  w.PreviousNext(1);
  EXPECT_EQ(w.SaverMode, smBlank);
  w.PreviousNext(-1);
  EXPECT_EQ(w.SaverMode, smClock);
  EXPECT_THROW(w.SwitchMode(TSaverMode(14)), Exception);
  EXPECT_EQ(w.Saver, nullptr);
}

TEST_F(RuntimeTest, CursorHidesAfterThreeSecondsAndMonitorsGoOff) {
  TTestMain w(0);
  w.Active = true;
  DisplayParams[doShutdownMonitorTime].Num = 600000;
  SetCursorVisible(true);
  tick += 3000;
  w.DTimerTimer();
  EXPECT_TRUE(CursorVisible);  // exactly 3 s: not yet
  tick += 1;
  w.DTimerTimer();
  EXPECT_FALSE(CursorVisible);
  w.MouseMove(10, 10);
  EXPECT_TRUE(CursorVisible);
  // Moving the mouse does not count as activity for the monitors.
  tick = 100000 + 600001;
  w.MouseMove(20, 20);
  w.DTimerTimer();
  EXPECT_TRUE(MonitorOff);
  EXPECT_FALSE(w.DTimer.Enabled());
  w.MouseMove(30, 30);  // keeps them off
  EXPECT_TRUE(MonitorOff);
  w.MouseDown(FL_LEFT_MOUSE, 30, 30);  // a button wakes them and restarts the count
  EXPECT_FALSE(MonitorOff);
  EXPECT_TRUE(w.DTimer.Enabled());
  tick += 600000;
  w.DTimerTimer();
  EXPECT_FALSE(MonitorOff);
}

TEST_F(RuntimeTest, ClosingOneWindowClosesAllAndSavesTheirSections) {
  {
    TTestMain a(0), b(1);
    b.SwitchMode(smClock);
    EXPECT_EQ(b.Name(), "fMain_1");
    EXPECT_TRUE(b.CloseWindow());
    EXPECT_TRUE(a.Closing);
    EXPECT_TRUE(b.Closing);
  }
  EXPECT_TRUE(MainIni->SectionExists("fMain"));
  EXPECT_EQ(MainIni->ReadString("fMain_1", "SaverMode", ""), "smClock");
  EXPECT_TRUE(MainIni->SectionExists("Display Options"));
}

TEST_F(RuntimeTest, ConfigurationModeNeverAnimates) {
  RunMode = rmConfiguration;
  TTestMain w(0);
  w.SwitchMode(smBlank);
  DisplayParams[doShutdownMonitorTime].Num = 1;
  tick += 100000;
  w.DTimerTimer();
  EXPECT_FALSE(MonitorOff);
}

TEST_F(RuntimeTest, ClockHandsAtHalfPastTwelve) {
  SetClockTimeSource([](int& h, int& m, int& s) { h = 12, m = 30, s = 45; });
  double ha, ma, sa;
  TClockSaver::HandAngles(12, 30, 45, ha, ma, sa);
  EXPECT_DOUBLE_EQ(ha, -375);
  EXPECT_DOUBLE_EQ(ma, -180);
  EXPECT_DOUBLE_EQ(sa, -270);
  TTestMain w(0);
  w.resize(0, 0, 200, 200);
  for (auto o : {doViewFPS, doViewDateAndTime, doViewRunTime}) DisplayParams[o].Num = 0;
  w.SwitchMode(smClock);
  w.Saver->SetCamera();
  w.Saver->UserX = 0, w.Saver->UserY = 0, w.Saver->UserZ = 15;
  w.Saver->LookTo(0, 0, 0);
  std::vector<uint8_t> px;
  ASSERT_TRUE(w.RenderFrame(px));
  auto lit = [&](double degreesClockwiseFromTwelve, double r) {
    double a = degreesClockwiseFromTwelve * M_PI / 180;
    int x = int(std::lround(100 + r * std::sin(a))), y = int(std::lround(100 - r * std::cos(a)));
    int best = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const uint8_t* p = &px[(size_t(y + dy) * 200 + size_t(x + dx)) * 4];
        best = std::max(best, p[0] + p[1] + p[2]);
      }
    return best > 60;
  };
  // Along each hand, away from the centre; and nothing where no hand points.
  EXPECT_TRUE(lit(15, 30));    // hour hand
  EXPECT_TRUE(lit(180, 40));   // minute hand
  EXPECT_TRUE(lit(270, 45));   // second hand
  EXPECT_FALSE(lit(90, 40));   // three o'clock
  EXPECT_FALSE(lit(135, 40));
  SetClockTimeSource(nullptr);
}

TEST_F(RuntimeTest, AShorterOverlayLineLeavesNothingOfALongerOneInAnySaver) {
  for (auto o : {doViewFPS, doViewDateAndTime, doViewRunTime}) DisplayParams[o].Num = 0;
  TGlyphFont& font = TGlyphFont::FormFont();
  const std::string longText = "/home/someone/Pictures/a picture with a long name.jpg", shortText = "b.jpg";
  for (int m = 0; m < SaverModeCount; ++m) {
    if (!SaverAvailable(TSaverMode(m))) continue;
    SCOPED_TRACE(SaverModeNames[m]);
    TTestMain w(0);
    w.resize(0, 0, 400, 240);
    w.SwitchMode(TSaverMode(m));
    auto* pictures = dynamic_cast<TPicturesSaver*>(w.Saver.get());
    auto show = [&](const std::string& Text, std::vector<uint8_t>& Px) {
      w.Saver->Info = Text;
      if (pictures) pictures->NewInfo = Text;
      ASSERT_TRUE(w.RenderFrame(Px));
    };
    std::vector<uint8_t> before, longer, after;
    show(shortText, before);
    show(shortText, before);
    // The Pictures saver shows a settled picture: its frame is not drawn again, only the overlay.
    if (pictures) pictures->SkipDraw = true;
    show(shortText, before);
    show(longText, longer);
    const TSaver::TInfoLine wide = w.Saver->FDrawnInfo.back();
    show(shortText, after);
    const TSaver::TInfoLine narrow = w.Saver->FDrawnInfo.back();
    auto silver = [](const std::vector<uint8_t>& Px, size_t i) {
      return std::abs(Px[i] - 192) <= 8 && std::abs(Px[i + 1] - 192) <= 8 && std::abs(Px[i + 2] - 192) <= 8;
    };
    int shown = 0, stray = 0;
    for (int y = wide.Y; y < wide.Y + font.TextHeight(); ++y)
      for (int x = std::max(wide.X, 0); x < std::min(wide.X + font.TextWidth(wide.Text), 400); ++x) {
        const size_t i = (size_t(y) * 400 + size_t(x)) * 4;
        shown += silver(longer, i);
        const bool inNarrow = x >= narrow.X - 1 && x <= narrow.X + font.TextWidth(narrow.Text);
        if (!inNarrow && silver(after, i) && !silver(before, i)) ++stray;
      }
    EXPECT_GT(shown, 20) << "the long line was not drawn";
    EXPECT_EQ(stray, 0) << "pixels of the long line stayed";
  }
}
