// The desktop copy the full-screen saver takes before its windows open: taken on demand or
// early (during the start pause), it is the screen pixel for pixel, top row first.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/mainwindow.h"
#include "testsupport.h"
// Xlib last: its macros clash with names in the program's headers.
#include <X11/Xlib.h>

TEST(DesktopCaptureX11, EarlyAndOnDemandCopiesShowTheScreen) {
  TPrivateXServer server;
  ASSERT_EQ(std::system(("xsetroot -display " + server.Name() + " -solid '#123456'").c_str()), 0);
  // A red block in the top-left corner tells the top rows from the bottom ones.
  Display* d = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(d, nullptr);
  XSetWindowAttributes a{};
  a.background_pixel = 0xFF0000;
  a.override_redirect = True;
  Window w = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 100, 50, 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixel | CWOverrideRedirect, &a);
  XMapWindow(d, w);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  for (bool early : {true, false}) {
    SCOPED_TRACE(early ? "early" : "on demand");
    DesktopBitmap.reset();
    if (early) {
      StartEarlyDesktopCapture();
      FinishEarlyDesktopCapture();
    }
    ASSERT_TRUE(CaptureDesktopBitmap());
    ASSERT_TRUE(DesktopBitmap);
    EXPECT_EQ(DesktopRect.Width(), 1280);
    EXPECT_EQ(DesktopRect.Height(), 720);
    EXPECT_EQ(DesktopBitmap->Width(), 1280);
    EXPECT_EQ(DesktopBitmap->Height(), 720);
    struct Probe {
      int x, y;
      uint32_t rgb;
    } probes[] = {{0, 0, 0xFF0000}, {99, 49, 0xFF0000}, {100, 0, 0x123456}, {0, 50, 0x123456}, {1279, 719, 0x123456}};
    for (const Probe& p : probes)
      EXPECT_EQ(DesktopBitmap->GetPixelAddr(p.x, p.y)->Value & 0xFFFFFF, p.rgb) << p.x << "," << p.y;
  }
  DesktopBitmap.reset();
  XDestroyWindow(d, w);
  XCloseDisplay(d);
}
