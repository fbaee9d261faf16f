// A saver window in run mode on a server of its own, fed real input through the X test
// extension: monitors switched off where the server has no DPMS, and a camera key tapped
// between two ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/programtime.h"
#include "host/mainwindow.h"
#include "options/inifile.h"
#include "platform/platform.h"
#include "runmode_x11.h"
#include "savers/displayoptions.h"
#include "savers/savers.h"
#include "saverwindow/app.h"
#include "saverwindow/runmode.h"
#include "testsupport.h"

#include <FL/Fl.H>
#include <FL/x.H>

namespace {
void Settle() {
  for (int i = 0; i < 20; ++i) Fl::wait(0.01);
  Fl::flush();
}

// Pixels of the window as the server shows them that are not black.
int Lit(Fl_Window& W) {
  XSync(fl_display, False);
  XImage* img = XGetImage(fl_display, fl_xid(&W), 0, 0, unsigned(W.w()), unsigned(W.h()), AllPlanes, ZPixmap);
  if (!img) return -1;
  int n = 0;
  for (int y = 0; y < W.h(); ++y)
    for (int x = 0; x < W.w(); ++x) n += (XGetPixel(img, x, y) & 0xFFFFFF) != 0;
  XDestroyImage(img);
  return n;
}
}  // namespace

class RunModeWindowX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenTestSettings(Dir);
    InitializeApplication();
    ASSERT_TRUE(ApplicationHasDisplay()) << "needs a display (run under Xvfb)";
    SetTickSource([this] { return Tick; });
    RunMode = rmExecuteSaver;
    W = std::make_unique<TfMain>(0);
    W->DTimer.SetEnabled(false);  // ticks come from the test
    DisplayParams[doFullScreen].Num = 0;
    DisplayParams[doShutdownMonitorTime].Num = 0;
    for (TDisplayOption o : {doViewFPS, doViewRunTime, doViewDateAndTime}) DisplayParams[o].Num = 0;
    W->resize(0, 0, 320, 240);
    W->show();
    for (int i = 0; i < 200 && !W->visible(); ++i) Fl::wait(0.01);
    Settle();
  }
  void TearDown() override {
    if (W) {
      W->Closing = true;
      W->hide();
      W.reset();
    }
    SetTickSource(nullptr);
    MonitorOff = false;
    FreeMainIni();
  }

  TTempDir Dir;
  TPrivateXServer Server;
  uint32_t Tick = 100000;
  std::unique_ptr<TfMain> W;
};

TEST_F(RunModeWindowX11, MonitorsOffWithoutDPMSShowBlackUntilAButtonPress) {
  TfMain& w = *W;
  w.SwitchMode(smClock);
  DisplayParams[doShutdownMonitorTime].Num = 1000;
  DisplayParams[doShutdownMonitorOnMouseMove].Num = -1;
  w.DTimerTimer();
  Settle();
  const int picture = Lit(w);
  ASSERT_GT(picture, 500) << "the Clock shows nothing";
  Tick += 1001;  // the time without activity is over: this server has no DPMS
  w.DTimerTimer();
  Settle();
  EXPECT_TRUE(MonitorOff);
  EXPECT_TRUE(MonitorBlack);
  EXPECT_FALSE(w.DTimer.Enabled()) << "drawing goes on while the monitors are off";
  EXPECT_EQ(Lit(w), 0);
  // A key and a move keep them off (the window switches them off again).
  XdoTool("mousemove 100 100 sleep 0.1 mousemove 150 120 key x");
  Settle();
  EXPECT_TRUE(MonitorBlack);
  EXPECT_EQ(Lit(w), 0);
  // A button press brings the picture back and the animation with it.
  XdoTool("click 1");
  Settle();
  EXPECT_FALSE(MonitorOff);
  EXPECT_FALSE(MonitorBlack);
  EXPECT_TRUE(w.DTimer.Enabled());
  EXPECT_TRUE(WaitFor([&] {
    Settle();
    return Lit(w) > 500;
  }, 10)) << "the picture did not come back";
}

TEST_F(RunModeWindowX11, ACameraKeyTappedBetweenTicksMovesTheCameraOnce) {
  TfMain& w = *W;
  w.SwitchMode(smClock);
  DisplayParams[doAnimate].Num = 0;
  w.Saver->UserAngleXZ = 0;
  w.Saver->UserX = w.Saver->UserZ = 0;
  w.DTimer.ElapsedTime = PerformanceFrequency() / 10;  // a frame of 0.1 s: 0.4 units forward
  // Pressed and released before the tick: the key state read at the tick shows nothing.
  XdoTool("mousemove 100 100 key f");
  Settle();
  w.DTimerTimer();
  EXPECT_NEAR(w.Saver->UserX, 0.4f, 1e-4);
  EXPECT_NEAR(w.Saver->UserZ, 0.0f, 1e-4);
  w.DTimerTimer();  // one tap, one step
  EXPECT_NEAR(w.Saver->UserX, 0.4f, 1e-4);
}
