// "/s" on a real X server with two monitors: one full-screen saver window per monitor, a
// picture on both, Escape closes all with exit code 0 and each window's section saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "testsupport.h"

namespace {
// A private X server with two monitors side by side, so other tests never see them.
struct TTwoMonitorServer {
  int Display = 0;
  pid_t Pid = -1;
  std::string OldDisplay;
  TTwoMonitorServer() {
    const char* d = getenv("DISPLAY");
    OldDisplay = d ? d : "";
    for (Display = 90 + getpid() % 50; Display < 200; ++Display)
      if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(Display)) &&
          !std::filesystem::exists("/tmp/.X" + std::to_string(Display) + "-lock"))
        break;
    Pid = fork();
    if (Pid == 0) {
      std::string disp = ":" + std::to_string(Display);
      execlp("Xvfb", "Xvfb", disp.c_str(), "-screen", "0", "1280x720x24", "-noreset", "-nolisten", "tcp",
             (char*)nullptr);
      _exit(127);
    }
    std::string disp = ":" + std::to_string(Display);
    setenv("DISPLAY", disp.c_str(), 1);
    for (int i = 0; i < 100; ++i) {
      if (system("xdpyinfo >/dev/null 2>&1") == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    system("xrandr --setmonitor LEFT 640/170x720/190+0+0 screen >/dev/null 2>&1");
    system("xrandr --setmonitor RIGHT 640/170x720/190+640+0 none >/dev/null 2>&1");
  }
  ~TTwoMonitorServer() {
    if (Pid > 0) {
      kill(Pid, SIGTERM);
      waitpid(Pid, nullptr, 0);
    }
    if (OldDisplay.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", OldDisplay.c_str(), 1);
  }
};

// Full-screen windows carry no title without a window manager: count top-level windows by size.
int CountWindows(const std::string& Geometry) {
  std::string cmd = "xwininfo -root -children 2>/dev/null | grep -c '" + Geometry + "'";
  FILE* f = popen(cmd.c_str(), "r");
  int n = 0;
  if (f) {
    if (fscanf(f, "%d", &n) != 1) n = 0;
    pclose(f);
  }
  return n;
}
}  // namespace

TEST(SaverRunX11, TwoMonitorsTwoWindowsEscapeClosesAll) {
  TTempDir dir;
  TTwoMonitorServer server;
  // Not the first run (no options dialog), and one window per monitor.
  dir.Write("home/.config/Plurix/PlurixSaver/PlurixSaver.ini",
            "[Display Options]\r\nOnAllMonitors=1\r\nStartupSaver=Same As Last Time\r\n\r\n[fMain]\r\n"
            "SaverMode=smClock\r\n\r\n[Global Options]\r\nShowSplashScreenWhenApplicationStarts=0\r\n");
  int pid = SpawnProgram({"/s"}, dir.File("out.txt"));
  ASSERT_GT(pid, 0);
  int windows = 0;
  for (int i = 0; i < 600 && windows < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    windows = CountWindows("640x720+0+0") + CountWindows("640x720+640+0");
  }
  EXPECT_EQ(windows, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  std::string shot = dir.File("shot.png");
  ASSERT_EQ(system(("/usr/bin/import -window root " + shot + " 2>/dev/null").c_str()), 0);
  // Both halves show a picture (the Clock's white marks and coloured hands on black).
  std::string stats = "/usr/bin/convert " + shot +
                      " -crop 640x720+0+0 -format '%[fx:mean]' info: && echo && /usr/bin/convert " + shot +
                      " -crop 640x720+640+0 -format '%[fx:mean]' info:";
  FILE* f = popen(stats.c_str(), "r");
  double left = 0, right = 0;
  ASSERT_TRUE(f);
  EXPECT_EQ(fscanf(f, "%lf %lf", &left, &right), 2);
  pclose(f);
  EXPECT_GT(left, 0.002);
  EXPECT_GT(right, 0.002);
  EXPECT_LT(left, 0.5);  // mostly black, not a blank white or grey window
  system("xdotool mousemove 900 300 key Escape");
  int rc = WaitProgram(pid, 30);
  if (rc == -999) kill(pid, SIGKILL);
  EXPECT_EQ(rc, 0) << dir.Read("out.txt");
  std::string ini = dir.Read("home/.config/Plurix/PlurixSaver/PlurixSaver.ini");
  EXPECT_NE(ini.find("[fMain]"), std::string::npos);
  EXPECT_NE(ini.find("[fMain_1]"), std::string::npos);
}

TEST(SaverRunX11, TermSignalClosesWithSettingsSaved) {
  TTempDir dir;
  dir.Write("home/.config/Plurix/PlurixSaver/PlurixSaver.ini",
            "[Global Options]\r\nShowSplashScreenWhenApplicationStarts=0\r\n");
  int pid = SpawnProgram({"/s"}, dir.File("out.txt"));
  for (int i = 0; i < 600 && CountWindows("1280x1024+0+0") < 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitProgram(pid, 30), 0) << dir.Read("out.txt");
  std::string ini = dir.Read("home/.config/Plurix/PlurixSaver/PlurixSaver.ini");
  EXPECT_NE(ini.find("[fMain]"), std::string::npos);
  EXPECT_NE(ini.find("[Display Options]"), std::string::npos);
}

TEST(SaverRunX11, RenderWritesFramesWithoutADisplay) {
  TTempDir dir;
  unsetenv("DISPLAY");
  std::string out = dir.File("clock.gif");
  EXPECT_EQ(RunProgramWith({"-Render=Clock,frames=4,size=96x64,out=" + out}), 0);
  std::string gif = dir.Read("clock.gif");
  ASSERT_GT(gif.size(), 100u);
  EXPECT_EQ(gif.substr(0, 6), "GIF89a");
  EXPECT_NE(RunProgramWith({"-Render=NoSuchSaver"}), 0);
}
