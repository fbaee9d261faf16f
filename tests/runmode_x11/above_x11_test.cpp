// The saver window stays on top: under a window manager it is full screen and in the state
// "above".
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "runmode_x11.h"
#include "testsupport.h"

namespace {
// Runs a window manager and the saver on a private X server and polls the window's properties
// through shell tools until both states show. Command returns what a shell command prints,
// trailing newline included, or an empty string if the pipe cannot be opened. The manager is
// awaited before the saver starts, and is stopped after it.
std::string Command(const std::string& Cmd) {
  std::string out;
  if (FILE* f = popen(Cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) out += buf;
    pclose(f);
  }
  return out;
}
}  // namespace

TEST(AboveX11, SaverWindowStaysOnTop) {
  ASSERT_EQ(std::system("command -v openbox >/dev/null 2>&1"), 0)
      << "openbox is not installed (scripts/install-deps.sh installs it)";
  {
    TTempDir dir;
    TPrivateXServer x;
    dir.Write("home/.config/Plurix/PlurixSaver/PlurixSaver.ini",
              "[Global Options]\r\nShowSplashScreenWhenApplicationStarts=0\r\n");
    const int manager = SpawnProgramPath("openbox", {"--sm-disable"});
    EXPECT_TRUE(WaitFor([] { return Command("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
                                    std::string::npos; },
                        20));
    int pid = SpawnProgram({"/s"}, dir.File("out.txt"));
    std::string id;
    ASSERT_TRUE(WaitFor([&] {
      id = Command("xdotool search --name '^Plurix Saver$' 2>/dev/null | head -1");
      return !id.empty();
    }, 30));
    // head leaves a newline after the id; kept, it would end the xprop command below before its
    // property name.
    id.pop_back();
    std::string state;
    EXPECT_TRUE(WaitFor([&] {
      state = Command("xprop -id " + id + " _NET_WM_STATE");
      return state.find("_NET_WM_STATE_ABOVE") != std::string::npos &&
             state.find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
    }, 20)) << state;
    XdoTool("mousemove 600 300 key Escape");
    int rc = WaitProgram(pid, 30);
    if (rc == -999) kill(pid, SIGKILL);
    EXPECT_EQ(rc, 0) << ReadAll(dir.File("out.txt"));
    // A failed start gives -1, and kill(-1) would signal every process this user may signal.
    if (manager > 0) {
      kill(manager, SIGTERM);
      WaitProgram(manager, 10);
    }
  }
}
