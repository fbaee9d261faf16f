// What a new user meets, driven with the keyboard on a private X server: the help (and a
// warning) shown first and once before the question, Cancel ending the program; the Pictures
// saver's first run with and without someone at the keyboard.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "testsupport.h"

namespace {
std::string Capture(const std::string& Command) {
  std::string out;
  if (FILE* f = popen(Command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, f)) out += buf;
    pclose(f);
  }
  return out;
}

// The visible windows titled exactly Title (their ids, one a line).
std::string Windows(const std::string& Title) {
  return Capture("xdotool search --onlyvisible --name '^" + Title + "$' 2>/dev/null");
}

bool WaitFor(const std::function<bool()>& Condition, double Seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(Seconds * 1000));
  while (std::chrono::steady_clock::now() < end) {
    if (Condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return Condition();
}

// Keys to the window titled Title: the pointer rests on it (without a window manager the keys
// go to the window under the pointer).
void Keys(const std::string& Title, const std::string& Sequence) {
  const std::string id = Windows(Title).substr(0, Windows(Title).find('\n'));
  ASSERT_FALSE(id.empty()) << Title;
  ASSERT_EQ(system(("xdotool mousemove --window " + id + " 30 30 sleep 0.3 key --delay 150 " + Sequence + " >/dev/null 2>&1")
                       .c_str()),
            0);
}

const char* kLog = "home/.config/Plurix/PlurixSaver/Log/PlurixSaver.log";
const char* kIni = "home/.config/Plurix/PlurixSaver/PlurixSaver.ini";
}  // namespace

TEST(FirstRunX11, HelpAndWarningComeFirstAndOnceThenCancelEnds) {
  TTempDir dir;
  TPrivateXServer server;
  dir.Write(kIni, "[Global Options]\r\nShowSplashScreenWhenApplicationStarts=0\r\n");
  const int pid = SpawnProgram({"/Help", "/foo"}, dir.File("out.txt"));
  ASSERT_GT(pid, 0);
  // The warning of the first reading, then the help: before the question, each once.
  ASSERT_TRUE(WaitFor([] { return !Windows("Warning").empty(); }, 90));
  EXPECT_TRUE(Windows("Confirmation").empty());
  Keys("Warning", "Return");
  ASSERT_TRUE(WaitFor([] { return !Windows("Information").empty(); }, 30));
  EXPECT_TRUE(Windows("Confirmation").empty());
  Keys("Information", "Return");
  ASSERT_TRUE(WaitFor([] { return !Windows("Confirmation").empty(); }, 30));
  // "Cancel", the fourth button: the program ends at once, no saver starts.
  Keys("Confirmation", "Tab Tab Tab Return");
  const auto cancelled = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitProgram(pid, 30), 0);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - cancelled).count(), 10)
      << "ended by the question's time-out, not by Cancel";
  if (WaitProgram(pid, 0) == -999) kill(pid, SIGKILL);
  const std::string log = dir.Read(kLog);
  EXPECT_NE(log.find("\tW\tIllegal 'foo' command line parameter."), std::string::npos) << log;
  EXPECT_NE(log.find("\tI\tParameter\\tDescription\\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Illegal 'foo'"), log.rfind("Illegal 'foo'"));
  EXPECT_EQ(log.find("First frame"), std::string::npos);
}

namespace {
void PicturesFirstRun(TTempDir& Dir) {
  // No picture folder is configured, and the user's pictures folder does not exist.
  Dir.Write(kIni,
            "[fMain]\r\nSaverMode=smPictures\r\n\r\n[Display Options]\r\nStartupSaver=Same As Last Time\r\n\r\n"
            "[Global Options]\r\nShowSplashScreenWhenApplicationStarts=0\r\n");
}

bool FirstFrame(const TTempDir& Dir) { return Dir.Read(kLog).find("\tFirst frame after") != std::string::npos; }
}  // namespace

TEST(FirstRunX11, PicturesWithNobodyAtTheKeyboardOpenNoDialog) {
  TTempDir dir;
  TPrivateXServer server;
  PicturesFirstRun(dir);
  setenv("PLURIX_SAVER_UNATTENDED", "1", 1);
  const int pid = SpawnProgram({"/s", "-Log=Debug"}, dir.File("out.txt"));
  unsetenv("PLURIX_SAVER_UNATTENDED");
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(WaitFor([&] { return FirstFrame(dir); }, 90)) << dir.Read(kLog);
  EXPECT_TRUE(Windows("Picture Saver Options").empty());
  EXPECT_TRUE(Windows("Error").empty());
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitProgram(pid, 60), 0);
  const std::string log = dir.Read(kLog);
  EXPECT_NE(log.find("Pictures/\" does not exist; the sample picture is shown"), std::string::npos) << log;
  EXPECT_EQ(log.find("Error Code"), std::string::npos) << log;
}

TEST(FirstRunX11, PicturesStartedByHandAskOnceAndEscapeGoesOn) {
  TTempDir dir;
  TPrivateXServer server;
  PicturesFirstRun(dir);
  const int pid = SpawnProgram({"/s", "-Log=Debug"}, dir.File("out.txt"));
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitFor([] { return !Windows("Picture Saver Options").empty(); }, 90));
  Keys("Picture Saver Options", "Escape");
  EXPECT_TRUE(WaitFor([] { return Windows("Picture Saver Options").empty(); }, 30));
  EXPECT_TRUE(WaitFor([&] { return FirstFrame(dir); }, 60)) << dir.Read(kLog);
  EXPECT_TRUE(Windows("Error").empty());
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitProgram(pid, 60), 0);
  const std::string log = dir.Read(kLog);
  EXPECT_NE(log.find("does not exist; the sample picture is shown"), std::string::npos) << log;
  EXPECT_EQ(log.find("Error Code"), std::string::npos) << log;
  // The folder offered stays the user's pictures folder.
  EXPECT_NE(dir.Read(kIni).find("PicturesDirectory=" + dir.File("home/Pictures/")), std::string::npos)
      << dir.Read(kIni);
}
