// "/p <window>" against a real X window: the icon appears, and the program ends with the window.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool, Status) clash with gtest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "testsupport.h"

extern char** environ;

TEST(PreviewX11, DrawsIntoTheGivenWindowUntilItCloses) {
  TTempDir dir;
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "needs a display (run under Xvfb)";
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 152, 112, 0, 0, 0x123456);
  XMapWindow(d, w);
  XSync(d, False);
  std::string id = std::to_string(w);
  std::string exe = PLURIX_EXE;
  std::string p = "/p";
  char* argv[] = {exe.data(), p.data(), id.data(), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
  // Wait until something other than the window's own background shows in it.
  bool drawn = false;
  for (int i = 0; i < 100 && !drawn; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XImage* img = XGetImage(d, w, 0, 0, 152, 112, AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    int black = 0, colour = 0;
    for (int y = 0; y < 112; ++y)
      for (int x = 0; x < 152; ++x) {
        unsigned long v = XGetPixel(img, x, y) & 0xFFFFFF;
        if (v == 0) ++black;
        else if (v != 0x123456) ++colour;
      }
    XDestroyImage(img);
    drawn = black > 152 * 112 / 2 && colour > 100;
  }
  EXPECT_TRUE(drawn);
  XDestroyWindow(d, w);
  XSync(d, False);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ended = waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  XCloseDisplay(d);
}

TEST(PreviewX11, WithoutWindowEndsAtOnce) {
  TTempDir dir;
  EXPECT_EQ(RunProgramWith({"/p"}), 0);
  EXPECT_EQ(RunProgramWith({"/p", "999999"}), 0);  // no such window
}
