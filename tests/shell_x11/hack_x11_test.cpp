// The program as an XScreenSaver hack on a real X server: drawing into a window it is given,
// following its size, ending on SIGTERM or with the window, one settings section per monitor;
// and under Debian's own XScreenSaver daemon, installed, activated and deactivated.
#include <gtest/gtest.h>

#include "options/paths.h"
#include "platform/platform.h"
#include "shell/daemon.h"
#include "shell/install.h"
#include "testsupport.h"
// Xlib last: its macros (None, Bool, Status) clash with names in gtest and in our headers.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>


extern char** environ;
namespace fs = std::filesystem;

namespace {
std::string Hex(unsigned long W) {
  char b[32];
  std::snprintf(b, sizeof b, "0x%lx", W);
  return b;
}

bool WaitFor(const std::function<bool()>& Done, double Seconds) {
  for (int i = 0; i < int(Seconds * 20); ++i) {
    if (Done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return Done();
}

// Pixels of a rectangle of a window that differ from Background.
int CountOther(Display* D, Window W, int X, int Y, int Width, int Height, unsigned long Background) {
  XImage* img = XGetImage(D, W, X, Y, unsigned(Width), unsigned(Height), AllPlanes, ZPixmap);
  if (!img) return -1;
  int n = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      if ((XGetPixel(img, x, y) & 0xFFFFFF) != Background) ++n;
  XDestroyImage(img);
  return n;
}

std::string ReadAll(const std::string& Name) {
  std::ifstream f(Name);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

pid_t Spawn(const std::vector<std::string>& Args, const std::vector<std::string>& Env = {}) {
  std::vector<std::string> all{PLURIX_EXE};
  all.insert(all.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.insert(env.end(), Env.begin(), Env.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  posix_spawn(&pid, PLURIX_EXE, &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}
}  // namespace

TEST(HackX11, DrawsIntoTheGivenWindowFollowsItsSizeAndEndsOnTerm) {
  TTempDir dir;
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "needs a display (run under Xvfb)";
  const unsigned long bg = 0x123456;
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 320, 240, 0, 0, bg);
  XMapWindow(d, w);
  XSync(d, False);
  pid_t pid = Spawn({"-window-id", Hex(w), "--saver", "Clock", "/Log=Debug"});
  ASSERT_GT(pid, 0);
  // The clock face covers the window: hardly any of the window's own background is left.
  EXPECT_TRUE(WaitFor([&] { return CountOther(d, w, 0, 0, 320, 240, bg) > 320 * 240 * 9 / 10; }, 20));
  XResizeWindow(d, w, 480, 360);
  XSync(d, False);
  EXPECT_TRUE(WaitFor([&] { return CountOther(d, w, 320, 240, 160, 120, bg) == 160 * 120; }, 10))
      << "the new part of the window was never drawn";
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitProgram(pid, 20), 0);
  std::string log = ReadAll(dir.File("home/.config/Plurix/PlurixSaver/Log/PlurixSaver.log"));
  EXPECT_NE(log.find("Hack in window " + Hex(w)), std::string::npos) << log;
  EXPECT_NE(log.find("Closing on a signal"), std::string::npos);
  // The copy kept its saver in its own section.
  EXPECT_NE(ReadAll(dir.File("home/.config/Plurix/PlurixSaver/PlurixSaver.ini")).find("[fMain]\r\nSaverMode=smClock"),
            std::string::npos);
  XDestroyWindow(d, w);
  XCloseDisplay(d);
}

// A still picture is not painted again while nothing in it changes, but goes whole now and then:
// what something else drew into the window is gone again within a few seconds.
TEST(HackX11, AStillPictureIsRepairedByTheWholeFrameSentNowAndThen) {
  TTempDir dir;
  dir.Write("home/.config/Plurix/PlurixSaver/PlurixSaver.ini",
            "[Display Options]\r\nViewFPS=0\r\nViewDateAndTime=0\r\nViewRunTime=0\r\n");
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "needs a display (run under Xvfb)";
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 150, 0, 0, 0x123456);
  XMapWindow(d, w);
  XSync(d, False);
  pid_t pid = Spawn({"-window-id", Hex(w), "--saver", "Blank"});
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(WaitFor([&] { return CountOther(d, w, 0, 0, 200, 150, 0) == 0; }, 20)) << "never black";
  GC gc = XCreateGC(d, w, 0, nullptr);
  XSetForeground(d, gc, 0xFFFFFF);
  XFillRectangle(d, w, gc, 20, 20, 50, 40);
  XFreeGC(d, gc);
  XSync(d, False);
  EXPECT_TRUE(WaitFor([&] { return CountOther(d, w, 0, 0, 200, 150, 0) == 0; }, 10)) << "never repaired";
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitProgram(pid, 20), 0);
  XDestroyWindow(d, w);
  XCloseDisplay(d);
}

// An OpenGL frame reaches a window taller than one band of rows (read and sent a band at a
// time) whole, down to its last row, whose band ends at the window's bottom; and so after a
// resize to a height that no band divides. What the test paints over the window is painted over
// again by the next frames: every row is sent each frame.
TEST(HackX11, OpenGLFramesReachEveryRowOfATallWindow) {
  TTempDir dir;
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "needs a display (run under Xvfb)";
  const unsigned long bg = 0x123456, paint = 0x123457;  // colours no Clock frame shows
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1100, 900, 0, 0, bg);
  XMapWindow(d, w);
  XSync(d, False);
  pid_t pid = Spawn({"-window-id", Hex(w), "--saver", "Clock", "--no-fps", "--no-date-time", "--no-run-time"});
  ASSERT_GT(pid, 0);
  for (auto [width, height] : {std::pair{1100, 900}, std::pair{1013, 1001}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    XResizeWindow(d, w, unsigned(width), unsigned(height));
    XSync(d, False);
    auto none = [&](unsigned long Colour) { return CountOther(d, w, 0, 0, width, height, Colour) == width * height; };
    EXPECT_TRUE(WaitFor([&] { return none(bg); }, 20)) << "the window was never covered";
    GC gc = XCreateGC(d, w, 0, nullptr);
    XSetForeground(d, gc, paint);
    XFillRectangle(d, w, gc, 0, 0, unsigned(width), unsigned(height));
    XFreeGC(d, gc);
    XSync(d, False);
    EXPECT_TRUE(WaitFor([&] { return none(paint); }, 10))
        << width * height - CountOther(d, w, 0, 0, width, height, paint) << " pixels left unpainted";
  }
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitProgram(pid, 20), 0);
  XDestroyWindow(d, w);
  XCloseDisplay(d);
}

TEST(HackX11, TheOpenGLDriverIsLoadedOnlyForASaverThatDrawsWithIt) {
  // Fader and Curves draw into a bitmap: asked for or stored, they map no OpenGL driver; Clock
  // (drawn with OpenGL) shows that the check sees a driver when there is one.
  struct Case {
    std::vector<std::string> args;
    const char* stored;
    bool driver;
  } cases[] = {
      {{"--saver", "Fader"}, "smCube", false},
      {{"--saver", "Curves"}, "smClock", false},
      {{}, "smCurves", false},
      {{"--saver", "Clock"}, "smFader", true},
  };
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "needs a display (run under Xvfb)";
  for (const Case& c : cases) {
    TTempDir dir;
    dir.Write("home/.config/Plurix/PlurixSaver/PlurixSaver.ini",
              std::string("[fMain]\r\nSaverMode=") + c.stored +
                  "\r\n\r\n[Display Options]\r\nStartupSaver=Same As Last Time\r\n");
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 160, 120, 0, 0, 0);
    XMapWindow(d, w);
    XSync(d, False);
    std::vector<std::string> args{"-window-id", Hex(w), "/Log=Debug"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    pid_t pid = Spawn(args);
    ASSERT_GT(pid, 0);
    const std::string log = dir.File("home/.config/Plurix/PlurixSaver/Log/PlurixSaver.log");
    EXPECT_TRUE(WaitFor([&] { return ReadAll(log).find("First frame after") != std::string::npos; }, 20)) << c.stored;
    const std::string maps = ReadAll("/proc/" + std::to_string(pid) + "/maps");
    EXPECT_EQ(maps.find("_dri.so") != std::string::npos, c.driver) << c.stored;
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitProgram(pid, 20), 0);
    XDestroyWindow(d, w);
  }
  XCloseDisplay(d);
}

TEST(HackX11, MissingOrVanishingWindows) {
  TTempDir dir;
  std::string out;
  EXPECT_EQ(RunProgramWith({"--window-id", "0x1ffffff0"}, &out), 1);
  EXPECT_NE(out.find("does not exist"), std::string::npos) << out;
  EXPECT_EQ(RunProgramWith({"--window-id", "zz"}, &out), 1);
  EXPECT_NE(out.find("is not a window id"), std::string::npos) << out;

  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 150, 0, 0, 0x123456);
  XMapWindow(d, w);
  XSync(d, False);
  pid_t pid = Spawn({}, {"XSCREENSAVER_WINDOW=" + Hex(w)});
  EXPECT_TRUE(WaitFor([&] { return CountOther(d, w, 0, 0, 200, 150, 0x123456) > 0; }, 20));
  XDestroyWindow(d, w);
  XSync(d, False);
  EXPECT_EQ(WaitProgram(pid, 20), 0);
  XCloseDisplay(d);
}

TEST(HackX11, OneCopyPerMonitorEachWithItsOwnSection) {
  TTempDir dir;
  TPrivateXServer x(true);
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  Window left = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 640, 720, 0, 0, 0x123456);
  Window right = XCreateSimpleWindow(d, DefaultRootWindow(d), 640, 0, 640, 720, 0, 0, 0x123456);
  XMapWindow(d, left);
  XMapWindow(d, right);
  XSync(d, False);
  pid_t a = Spawn({"--root", "--window-id", Hex(left), "--saver", "Clock"});
  pid_t b = Spawn({"--root", "--window-id", Hex(right), "--saver", "Blank"});
  EXPECT_TRUE(WaitFor([&] { return CountOther(d, left, 0, 0, 640, 720, 0x123456) > 640 * 720 / 2; }, 30));
  EXPECT_TRUE(WaitFor([&] { return CountOther(d, right, 0, 0, 640, 720, 0x123456) > 640 * 720 / 2; }, 30));
  kill(a, SIGTERM);
  kill(b, SIGTERM);
  EXPECT_EQ(WaitProgram(a, 20), 0);
  EXPECT_EQ(WaitProgram(b, 20), 0);
  std::string ini = ReadAll(dir.File("home/.config/Plurix/PlurixSaver/PlurixSaver.ini"));
  EXPECT_NE(ini.find("[fMain]\r\nSaverMode=smClock"), std::string::npos) << ini;
  EXPECT_NE(ini.find("[fMain_1]\r\nSaverMode=smBlank"), std::string::npos) << ini;
  XCloseDisplay(d);
}

namespace {
// Runs a command line as the user nobody (XScreenSaver refuses to run its hacks as root).
int RunAsNobody(const std::string& Command, pid_t* Background = nullptr) {
  std::string exe = "/usr/bin/setpriv";
  std::vector<std::string> args{exe, "--reuid=nobody", "--regid=nogroup", "--clear-groups", "/bin/sh", "-c", Command};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  if (Background) {
    *Background = pid;
    return 0;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Processes whose command line holds Path (the shell that runs pgrep is not counted).
int CountProcesses(const std::string& Path) {
  std::string pattern = Path;
  size_t last = pattern.rfind('/') + 1;
  pattern = pattern.substr(0, last) + "[" + pattern[last] + "]" + pattern.substr(last + 1);
  FILE* f = popen(("pgrep -c -f '" + pattern + "'").c_str(), "r");
  int n = 0;
  if (f) {
    if (fscanf(f, "%d", &n) != 1) n = 0;
    pclose(f);
  }
  return n;
}

// Pixels of the root window where red, green and blue differ clearly (the clock's hands).
int ColourfulPixels(Display* D) {
  int w = DisplayWidth(D, DefaultScreen(D)), h = DisplayHeight(D, DefaultScreen(D));
  XImage* img = XGetImage(D, DefaultRootWindow(D), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (!img) return -1;
  int n = 0;
  for (int y = 0; y < h; y += 2)
    for (int x = 0; x < w; x += 2) {
      unsigned long v = XGetPixel(img, x, y);
      int r = int(v >> 16 & 0xFF), g = int(v >> 8 & 0xFF), b = int(v & 0xFF);
      if (std::max({r, g, b}) - std::min({r, g, b}) > 60) ++n;
    }
  XDestroyImage(img);
  return n;
}
}  // namespace

TEST(XScreenSaverX11, InstalledProgramRunsWhenTheDaemonActivatesAndEndsWhenItDeactivates) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to run the daemon as another user";
  ASSERT_TRUE(fs::exists("/usr/bin/xscreensaver")) << "the xscreensaver package is needed";
  TTempDir dir;
  TPrivateXServer x(false, true);
  const std::string home = dir.File("home/");
  dir.Write("config/.keep", "");
  setenv("PLURIX_XSCREENSAVER_CONFIG", dir.File("config").c_str(), 1);
  // The user's preferences: two hacks of their own, the third (ours, after install) chosen.
  const std::string prefs =
      "mode:\t\tone\nselected:\t2\nlock:\t\tFalse\nsplash:\t\tFalse\nfade:\t\tFalse\nunfade:\t\tFalse\n"
      "timeout:\t0:30:00\nprograms:\t\\\n\t\t\t\tmaze --root\t\\n\\\n\t\t\t\tqix --root\t\\n\\\n\n";
  dir.Write("home/.xscreensaver", prefs);
  // The saver window's settings: the clock, kept from the last time.
  dir.Write("home/.config/Plurix/PlurixSaver/PlurixSaver.ini",
            "\r\n[fMain]\r\nSaverMode=smClock\r\n\r\n[Display Options]\r\nStartupSaver=Same As Last Time\r\n");

  // Install as the program's Install does, from the program built beside the tests.
  std::string exe = PLURIX_EXE;
  ExeFileName = exe;
  WorkDir = ShareDir = exe.substr(0, exe.rfind('/') + 1);
  SysDir = home + ".local/share/PlurixSaver/System/";
  WinDir = home + ".local/share/PlurixSaver/";
  {
    TScriptedAnswers answers({0, 0, 0});
    ASSERT_TRUE(InstallSaver());
  }
  const std::string installed = SysDir + "ssPlurix.scr";
  std::string listed = ReadAll(home + ".xscreensaver");
  ASSERT_NE(listed.find("\"Plurix Saver\"  " + installed + " --root"), std::string::npos) << listed;
  EXPECT_NE(ReadAll(dir.File("config/ssPlurix.scr.xml")).find("--saver Clock"), std::string::npos);

  // The daemon runs as nobody in this home.
  ASSERT_EQ(system(("chown -R nobody:nogroup '" + dir.Path() + "'").c_str()), 0);
  for (fs::path p = dir.Path(); p.has_parent_path() && p != p.parent_path(); p = p.parent_path())
    chmod(p.c_str(), 0755);
  std::string env = "HOME='" + home + "' XDG_CONFIG_HOME='" + home + ".config' XDG_DATA_HOME='" + home +
                    ".local/share' XDG_RUNTIME_DIR= TMPDIR=/tmp DISPLAY=" + x.Name() + " ";
  pid_t daemon = -1;
  ASSERT_EQ(RunAsNobody(env + "exec xscreensaver -no-splash -verbose >'" + dir.File("xscreensaver.txt") + "' 2>&1", &daemon), 0);
  EXPECT_TRUE(WaitFor([&] { return RunAsNobody(env + "xscreensaver-command -time >/dev/null 2>&1") == 0; }, 20))
      << ReadAll(dir.File("xscreensaver.txt"));
  EXPECT_EQ(RunAsNobody(env + "xscreensaver-command -activate >/dev/null 2>&1"), 0);

  const std::string log = home + ".config/Plurix/PlurixSaver/Log/PlurixSaver.log";
  EXPECT_TRUE(WaitFor([&] { return ReadAll(log).find("Hack in window") != std::string::npos; }, 30))
      << ReadAll(dir.File("xscreensaver.txt"));
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(WaitFor([&] { return ColourfulPixels(d) > 300; }, 30)) << "no clock on the screen";
  XCloseDisplay(d);
  EXPECT_EQ(CountProcesses(installed), 1);

  EXPECT_EQ(RunAsNobody(env + "xscreensaver-command -deactivate >/dev/null 2>&1"), 0);
  EXPECT_TRUE(WaitFor([&] { return CountProcesses(installed) == 0; }, 30)) << ReadAll(dir.File("xscreensaver.txt"));
  // The daemon takes the window away and sends SIGTERM: either ends the copy normally.
  std::string text = ReadAll(log);
  EXPECT_TRUE(text.find("Closing on a signal") != std::string::npos || text.find("window is gone") != std::string::npos)
      << text;
  EXPECT_NE(text.find("\tFinished"), std::string::npos) << text;

  kill(daemon, SIGTERM);
  waitpid(daemon, nullptr, 0);
  system("pkill -TERM -u nobody -f xscreensaver >/dev/null 2>&1");
  {
    TScriptedAnswers answers({0, 0, 0});
    UninstallSaver();
  }
  EXPECT_EQ(ReadAll(home + ".xscreensaver"), prefs);
  unsetenv("PLURIX_XSCREENSAVER_CONFIG");
}

TEST(IdleWatcherX11, StartsTheSaverWhenIdleAgainAfterActivityAndStopsItOnTerm) {
  TTempDir dir;
  TPrivateXServer x;
  dir.Write("home/.config/Plurix/PlurixSaver/PlurixSaver.ini",
            "\r\n[Daemon Options]\r\nIdleTime=0:00:01\r\n\r\n[Global Options]\r\n"
            "ShowSplashScreenWhenApplicationStarts=0\r\n");
  const std::string log = dir.File("home/.config/Plurix/PlurixSaver/Log/PlurixSaver.log");
  auto starts = [&] {
    std::string t = ReadAll(log);
    int n = 0;
    for (size_t p = t.find("the saver started"); p != std::string::npos; p = t.find("the saver started", p + 1)) ++n;
    return n;
  };
  pid_t daemon = Spawn({"-Daemon"});
  ASSERT_GT(daemon, 0);
  // The server has seen no input since it started: the saver comes after a second.
  EXPECT_TRUE(WaitFor([&] { return starts() == 1; }, 30)) << ReadAll(log);
  // A second watcher for the same user refuses to run.
  std::string out;
  EXPECT_EQ(RunProgramWith({"-Daemon"}, &out), 1);
  EXPECT_NE(out.find("already running"), std::string::npos) << out;
  // The user moves the mouse and the saver ends (here by a signal, so that the test does not
  // depend on which window has the keyboard): after another idle second it starts again.
  std::string text = ReadAll(log);
  size_t at = text.find("(process ");
  ASSERT_NE(at, std::string::npos);
  pid_t saver = pid_t(std::atoi(text.c_str() + at + 9));
  ASSERT_GT(saver, 0);
  EXPECT_EQ(system("xdotool mousemove 10 10 mousemove 300 300 >/dev/null 2>&1"), 0);
  kill(saver, SIGTERM);
  EXPECT_TRUE(WaitFor([&] { return ReadAll(log).find("the saver ended") != std::string::npos; }, 30)) << ReadAll(log);
  EXPECT_TRUE(WaitFor([&] { return starts() == 2; }, 30)) << ReadAll(log);
  text = ReadAll(log);
  at = text.find("(process ", at + 1);
  ASSERT_NE(at, std::string::npos);
  pid_t second = pid_t(std::atoi(text.c_str() + at + 9));
  kill(daemon, SIGTERM);
  EXPECT_EQ(WaitProgram(daemon, 30), 0);
  EXPECT_NE(ReadAll(log).find("Idle watcher ended"), std::string::npos);
  // The watcher stopped the saver it started and collected it.
  EXPECT_NE(kill(second, 0), 0) << "the saver outlived the watcher";
}

TEST(IdleWatcherX11, FullScreenWindowInFrontIsSeen) {
  TPrivateXServer x;
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  Window small = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 200, 100, 0, 0, 0);
  Window video = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 200, 100, 0, 0, 0);
  Window covering = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1280, 720, 0, 0, 0);
  Atom state = XInternAtom(d, "_NET_WM_STATE", False), full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  XChangeProperty(d, video, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&full), 1);
  for (Window w : {small, video, covering}) XMapWindow(d, w);
  XSync(d, False);
  Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  const std::pair<Window, bool> cases[] = {{small, false}, {video, true}, {covering, true}};
  for (auto [w, expected] : cases) {
    XChangeProperty(d, DefaultRootWindow(d), active, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&w), 1);
    XSync(d, False);
    EXPECT_EQ(GetForegroundWindow(), w);
    EXPECT_EQ(WindowIsFullScreen(GetForegroundWindow()), expected) << w;
  }
  EXPECT_FALSE(WindowIsFullScreen(0));
  XCloseDisplay(d);
}
