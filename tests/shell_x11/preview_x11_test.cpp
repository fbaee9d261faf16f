// "/p <window>" against a real X window: the icon appears, and the program ends with the window.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool, Status) clash with gtest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "services/messages.h"
#include "shell/preview.h"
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
}

namespace {
struct TCaptureLog : TLogger {
  std::vector<std::string> Lines;
  void Add(const std::string& Line, TMessageLevel) override { Lines.push_back(Line); }
  void Add(double, const std::string& Line, TMessageLevel) override { Lines.push_back(Line); }
  bool WouldLog(TMessageLevel) const override { return true; }
  TMessageLevel LoggingLevel() const override { return mlDebug; }
  void SetLoggingLevel(TMessageLevel) override {}
};

int Drawn(Display* D, Window W) {
  XImage* img = XGetImage(D, W, 0, 0, 152, 112, AllPlanes, ZPixmap);
  if (!img) return -1;
  int n = 0;
  for (int y = 0; y < 112; ++y)
    for (int x = 0; x < 152; ++x) n += (XGetPixel(img, x, y) & 0xFFFFFF) != 0x123456;
  XDestroyImage(img);
  return n;
}
}  // namespace

// The settings dialog may give the window before it shows it: the preview waits for it, but
// only so long, and says why it ended.
TEST(PreviewX11, WaitsForTheWindowButNotForEver) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "needs a display (run under Xvfb)";
  TCaptureLog log;
  AttachMainLog(&log);
  // A window that never appears, and one that exists but is never shown.
  Window hidden = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 152, 112, 0, 0, 0x123456);
  XSync(d, False);
  for (TWindowHandle w : {TWindowHandle(0x1ffffff0), TWindowHandle(hidden)}) {
    auto start = std::chrono::steady_clock::now();
    RunPreview(w, 400);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    ASSERT_FALSE(log.Lines.empty());
    EXPECT_NE(log.Lines.back().find("The preview window " + std::to_string(w) + " did not"), std::string::npos)
        << log.Lines.back();
  }
  // Shown half a second late: the icon is drawn, and the preview ends with the window.
  std::thread dialog([&] {
    Display* own = XOpenDisplay(nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    XMapWindow(own, hidden);
    XSync(own, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    XDestroyWindow(own, hidden);
    XSync(own, False);
    XCloseDisplay(own);
  });
  const size_t lines = log.Lines.size();
  int drawn = 0;
  std::thread look([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    Display* own = XOpenDisplay(nullptr);
    drawn = Drawn(own, hidden);
    XCloseDisplay(own);
  });
  RunPreview(hidden, 10000);
  dialog.join();
  look.join();
  EXPECT_GT(drawn, 152 * 112 / 2);
  EXPECT_EQ(log.Lines.size(), lines) << log.Lines.back();
  AttachMainLog(nullptr);
  XCloseDisplay(d);
}
