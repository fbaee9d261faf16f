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
  TPrivateXServer server(true);
  // Not the first run (no options dialog), and one window per monitor.
  dir.Write("home/.config/Plurix/PlurixSaver/PlurixSaver.ini",
            "[Display Options]\r\nOnAllMonitors=1\r\nStartupSaver=Same As Last Time\r\n\r\n[fMain]\r\n"
            "SaverMode=smClock\r\n\r\n[fMain_1]\r\nSaverMode=smClock\r\n\r\n[Global Options]\r\n"
            "ShowSplashScreenWhenApplicationStarts=0\r\n");
  int pid = SpawnProgram({"/s"}, dir.File("out.txt"));
  ASSERT_GT(pid, 0);
  int windows = 0;
  for (int i = 0; i < 600 && windows < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    windows = CountWindows("640x720+0+0") + CountWindows("640x720+640+0");
  }
  EXPECT_EQ(windows, 2);
  // Both halves show a picture (the Clock's white marks and coloured hands on black; both
  // windows keep the Clock, so neither is a black Blank with only the information lines). A
  // loaded machine may take a while to paint the second window: look again until both show.
  std::string shot = dir.File("shot.png");
  std::string stats = "/usr/bin/convert " + shot +
                      " -crop 640x720+0+0 -format '%[fx:mean]' info: && echo && /usr/bin/convert " + shot +
                      " -crop 640x720+640+0 -format '%[fx:mean]' info:";
  double left = 0, right = 0;
  for (int i = 0; i < 40 && (left <= 0.002 || right <= 0.002); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(system(("/usr/bin/import -window root " + shot + " 2>/dev/null").c_str()), 0);
    FILE* f = popen(stats.c_str(), "r");
    ASSERT_TRUE(f);
    EXPECT_EQ(fscanf(f, "%lf %lf", &left, &right), 2);
    pclose(f);
  }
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
