// The overlay's processor line as a hack: the frames are drawn off screen, outside the frame
// timer's handler, and still count.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "options/inifile.h"
#include "runmode_x11.h"
#include "saverwindow/timer.h"
#include "shell/hack.h"
#include "shell/hackargs.h"
#include "testsupport.h"
// Xlib last: its macros (None, Bool, Status) clash with names in gtest and in our headers.
#include <X11/Xlib.h>

TEST(CpuUsageX11, HackFramesCountInTheProcessorLine) {
  TTempDir dir;
  TPrivateXServer x;
  OpenTestSettings(dir);
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 640, 480, 0, 0, 0);
  XMapWindow(d, w);
  XSync(d, False);
  THackRequest request = ScanHackArguments({"--window-id", std::to_string(w), "--saver", "Clock", "--fps"}, "");
  ASSERT_TRUE(request.Active);
  // The daemon takes the window away after a few seconds: that ends the hack.
  std::thread daemon([&] {
    SleepSeconds(3.5);
    XDestroyWindow(d, w);
    XSync(d, False);
  });
  EXPECT_EQ(RunHack(request), 0);
  daemon.join();
  ReleaseHackSettings();
  FreeMainIni();
  XCloseDisplay(d);
  // Forty frames a second of a 640 × 480 Clock take a visible share of a core, almost none of
  // it inside the timer's handler.
  EXPECT_GE(ProcessCPUUsage, 30) << "tenths of a percent";
  EXPECT_GT(ProcessCPUUsage, TimerCPUUsage);
}
