// The idle watcher's saver on a real X server: with "End On Input" on, a pointer move ends it and
// a jitter of a pixel or two does not; with it off, it stays as a saver started by hand does.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "runmode_x11.h"
#include "testsupport.h"

TEST(EndOnInputX11, WatchersSaverEndsOnAMoveOnlyWithTheOptionOn) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "End On Input on" : "End On Input off");
    TTempDir dir;
    TPrivateXServer x;
    dir.Write("home/.config/Plurix/PlurixSaver/PlurixSaver.ini",
              std::string("\r\n[Daemon Options]\r\nIdleTime=0:00:01\r\nEndOnInput=") + (on ? "1" : "0") +
                  "\r\n\r\n[fMain]\r\nSaverMode=smClock\r\n\r\n[Global Options]\r\n"
                  "ShowSplashScreenWhenApplicationStarts=0\r\n");
    const std::string log = dir.File("home/.config/Plurix/PlurixSaver/Log/PlurixSaver.log");
    XdoTool("mousemove 600 300");
    int daemon = SpawnProgram({"-Daemon"});
    ASSERT_GT(daemon, 0);
    ASSERT_TRUE(WaitFor([&] { return ReadAll(log).find("(process ") != std::string::npos; }, 30)) << ReadAll(log);
    const std::string text = ReadAll(log);
    const int saver = std::atoi(text.c_str() + text.find("(process ") + 9);
    ASSERT_TRUE(WaitFor([] { return CountWindows("1280x720+0+0") == 1; }, 30)) << "no saver window";
    SleepSeconds(0.5);
    // A tablet's or a remote session's jitter leaves the saver up either way.
    XdoTool("mousemove_relative 2 0 sleep 0.1 mousemove_relative -- -1 1 sleep 0.1 mousemove_relative -- -1 -1");
    SleepSeconds(1.5);
    EXPECT_EQ(kill(saver, 0), 0) << "jitter ended the saver";
    EXPECT_EQ(ReadAll(log).find("the saver ended"), std::string::npos);
    XdoTool("mousemove_relative 40 30");
    if (on) {
      EXPECT_TRUE(WaitFor([&] { return ReadAll(log).find("the saver ended") != std::string::npos; }, 20))
          << ReadAll(log);
    } else {
      SleepSeconds(1.5);
      EXPECT_EQ(kill(saver, 0), 0) << "the saver ended without End On Input";
    }
    kill(daemon, SIGTERM);
    EXPECT_EQ(WaitProgram(daemon, 30), 0);
  }
}
