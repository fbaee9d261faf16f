// Input in run mode without a display: what ends a saver that ends on input, and the input
// paths of the window (double-click, keys that come as shortcuts, camera keys tapped between
// ticks).
#include <gtest/gtest.h>

#include <FL/Fl.H>

#include <memory>

#include "core/programtime.h"
#include "host/mainwindow.h"
#include "options/inifile.h"
#include "platform/platform.h"
#include "savers/displayoptions.h"
#include "savers/savers.h"
#include "saverwindow/runmode.h"
#include "testsupport.h"

TEST(EndOnInput, PointerJitterIsNotAMove) {
  struct TCase {
    const char* what;
    std::vector<std::pair<int, int>> moves;  // screen positions after the anchor at (100, 100)
    bool ends;
  } cases[] = {
      {"still", {{100, 100}}, false},
      {"a pixel each way and back", {{101, 100}, {99, 101}, {100, 99}, {100, 100}}, false},
      {"two pixels diagonally", {{102, 102}, {98, 98}}, false},
      {"three pixels is still jitter", {{103, 97}}, false},
      {"four pixels across", {{104, 100}}, true},
      {"a slow drift adds up", {{101, 100}, {102, 100}, {103, 100}, {104, 100}}, true},
      {"up the screen", {{100, 80}}, true},
  };
  for (const TCase& c : cases) {
    TPointerAnchor a;
    EXPECT_FALSE(a.MovedAway(100, 100)) << c.what;  // the first position sets the anchor
    bool ended = false;
    for (auto [x, y] : c.moves) ended = ended || a.MovedAway(x, y);
    EXPECT_EQ(ended, c.ends) << c.what;
  }
}

namespace {
// Records the double-clicks and what the window's state was at each.
class TClickSaver : public TSaver {
 public:
  int DoubleClicks = 0;
  bool MonitorsOffAtDoubleClick = true;
  void Step() override {}
  void Draw() override {}
  void DoubleClick() override {
    ++DoubleClicks;
    MonitorsOffAtDoubleClick = MonitorOff;
  }
};

class TInputMain : public TfMain {
 public:
  using TfMain::TfMain;
  bool IsActiveForm() const override { return true; }
};

struct RunModeInput : ::testing::Test {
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
    Fl::e_clicks = 0;
  }
  // An event as FLTK delivers it: the key or button it names, then the window's handler.
  static int Send(TfMain& W, int Event, int Key, int Clicks = 0) {
    Fl::e_keysym = Key;
    Fl::e_clicks = Clicks;
    Fl::e_state = 0;
    return static_cast<Fl_Widget&>(W).handle(Event);
  }
};
}  // namespace

TEST_F(RunModeInput, SecondPressOfADoubleClickIsAPressFirst) {
  TInputMain w(0);
  auto saver = std::make_unique<TClickSaver>();
  TClickSaver* s = saver.get();
  saver->FParentForm = &w;
  w.Saver = std::move(saver);
  ShutdownMonitor(true);
  const uint32_t before = LastActivity;
  tick += 5000;  // no tick has read the clock since: the press reads it itself
  Send(w, FL_PUSH, FL_Button + FL_LEFT_MOUSE);
  Send(w, FL_RELEASE, FL_Button + FL_LEFT_MOUSE);
  EXPECT_EQ(s->DoubleClicks, 0);
  ShutdownMonitor(true);
  Send(w, FL_PUSH, FL_Button + FL_LEFT_MOUSE, 1);
  EXPECT_EQ(s->DoubleClicks, 1);
  EXPECT_FALSE(s->MonitorsOffAtDoubleClick) << "the press was not handled before the double-click";
  EXPECT_FALSE(MonitorOff);
  EXPECT_EQ(LastActivity, before + 5000);
  EXPECT_TRUE(w.MouseLeft);  // the mouse look starts with it
  // Other buttons have no double-click.
  Send(w, FL_PUSH, FL_Button + FL_MIDDLE_MOUSE, 1);
  EXPECT_EQ(s->DoubleClicks, 1);
}

TEST_F(RunModeInput, KeysThatComeAsShortcutsAreTheWindowsKeys) {
  TInputMain w(0);
  w.SwitchMode(smClock);
  DisplayParams[doShutdownMonitorOnMouseMove].Num = 0;
  DisplayParams[doAnimate].Num = 0;
  // Monitors off without DPMS show black; a move lets them come on, as the system would.
  ShutdownMonitor(true);
  ASSERT_TRUE(MonitorBlack);
  w.MouseMove(10, 10);
  ASSERT_FALSE(MonitorBlack);
  ASSERT_TRUE(MonitorOff);
  // A key other than Escape and Pause switches them off again, focused widget or not.
  Send(w, FL_SHORTCUT, 'x');
  EXPECT_TRUE(MonitorBlack);
  EXPECT_FALSE(w.DTimer.Enabled());
  // Pause brings them on again and runs the animation.
  Send(w, FL_SHORTCUT, FL_Pause);
  EXPECT_FALSE(MonitorBlack);
  EXPECT_TRUE(w.DTimer.Enabled());
  Send(w, FL_SHORTCUT, FL_Pause);
  EXPECT_FALSE(w.DTimer.Enabled());
  // A camera key tapped as a shortcut between two ticks moves the camera once.
  w.Saver->UserAngleXZ = 0;
  w.Saver->UserX = w.Saver->UserZ = w.Saver->UserY = 0;
  w.DTimer.ElapsedTime = PerformanceFrequency() / 10;
  Send(w, FL_SHORTCUT, 'c');
  w.DTimerTimer();
  EXPECT_NEAR(w.Saver->UserY, 0.4f, 1e-4);
  w.DTimerTimer();
  EXPECT_NEAR(w.Saver->UserY, 0.4f, 1e-4);
  // Escape as a shortcut closes.
  Send(w, FL_SHORTCUT, FL_Escape);
  EXPECT_TRUE(w.Closing);
}
