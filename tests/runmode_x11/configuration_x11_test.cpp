// "/c" on a real X server: the window carries the program's name and class, and another saver
// chosen with Ctrl+Tab shows at once although nothing animates there.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "runmode_x11.h"
#include "testsupport.h"
// Xlib last: its macros (None, Bool, Status) clash with names in gtest and in our headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
unsigned long FindWindow(const std::string& Name) {
  FILE* f = popen(("xdotool search --name '^" + Name + "$' 2>/dev/null").c_str(), "r");
  unsigned long id = 0;
  if (f) {
    if (std::fscanf(f, "%lu", &id) != 1) id = 0;
    pclose(f);
  }
  return id;
}

int Lit(Display* D, Window W) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(D, W, &a)) return -1;
  XImage* img = XGetImage(D, W, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!img) return -1;
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) n += (XGetPixel(img, x, y) & 0xFFFFFF) != 0;
  XDestroyImage(img);
  return n;
}
}  // namespace

TEST(ConfigurationX11, NameClassAndTheNextSaverAtOnce) {
  TTempDir dir;
  TPrivateXServer x;
  dir.Write("home/.config/Plurix/PlurixSaver/PlurixSaver.ini",
            "[Display Options]\r\nStartupSaver=Same As Last Time\r\nViewFPS=0\r\nViewDateAndTime=0\r\nViewRunTime=0\r\n\r\n[fMain]\r\n"
            "SaverMode=smClock\r\n\r\n[Global Options]\r\nShowSplashScreenWhenApplicationStarts=0\r\n");
  int pid = SpawnProgram({"/c"}, dir.File("out.txt"));
  ASSERT_GT(pid, 0);
  unsigned long id = 0;
  ASSERT_TRUE(WaitFor([&] { return (id = FindWindow("Plurix Saver")) != 0; }, 30)) << "no window named Plurix Saver";
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(d, id, &hint));
  EXPECT_STREQ(hint.res_name, "ssPlurix");
  EXPECT_STREQ(hint.res_class, "SsPlurix");
  XFree(hint.res_name);
  XFree(hint.res_class);
  // The Clock's face first, then the Blank saver's black after Ctrl+Tab, then the Clock again.
  int clock = 0;
  EXPECT_TRUE(WaitFor([&] { return (clock = Lit(d, id)) > 5000; }, 30)) << clock;
  XdoTool("mousemove --window " + std::to_string(id) + " 100 100 key ctrl+Tab");
  int blank = -1;
  EXPECT_TRUE(WaitFor([&] { return (blank = Lit(d, id)) == 0; }, 5)) << "still " << blank << " lit pixels";
  XdoTool("key ctrl+shift+Tab");
  EXPECT_TRUE(WaitFor([&] { return Lit(d, id) > 5000; }, 5)) << "the Clock did not come back";
  XdoTool("key Escape");
  int rc = WaitProgram(pid, 30);
  if (rc == -999) kill(pid, SIGKILL);
  EXPECT_EQ(rc, 0) << ReadAll(dir.File("out.txt"));
  XCloseDisplay(d);
}
