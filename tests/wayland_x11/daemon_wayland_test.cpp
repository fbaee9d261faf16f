// The idle watcher in a Wayland session, with the stand-in compositor and a private X server
// for the saver windows: the compositor's "idled" starts the saver, "resumed" ends it (End On
// Input), and a compositor that offers nothing, refuses, breaks off or goes away leaves the
// watcher on the X server's idle time, without spinning and without a saver of its own left over.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "standin.h"
#include "testsupport.h"

namespace {
std::string ReadAll(const std::string& Name) {
  std::ifstream f(Name);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool WaitFor(const std::function<bool()>& Done, double Seconds) {
  for (int i = 0; i < int(Seconds * 20); ++i) {
    if (Done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return Done();
}

int Count(const std::string& Text, const std::string& Part) {
  int n = 0;
  for (size_t p = Text.find(Part); p != std::string::npos; p = Text.find(Part, p + 1)) ++n;
  return n;
}

// The process id in the log's n-th "(process N)" (0 when there is none).
pid_t SaverPid(const std::string& Log, int N) {
  size_t at = std::string::npos;
  for (int i = 0; i <= N; ++i) {
    at = Log.find("(process ", at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos) return 0;
  }
  return pid_t(std::atoi(Log.c_str() + at + 9));
}

bool Alive(pid_t Pid) {
  if (Pid <= 0 || kill(Pid, 0) != 0) return false;
  // A zombie is gone for the user.
  std::string stat = ReadAll("/proc/" + std::to_string(Pid) + "/stat");
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Processor time a process has used, in clock ticks.
long CpuTicks(pid_t Pid) {
  std::string stat = ReadAll("/proc/" + std::to_string(Pid) + "/stat");
  std::istringstream in(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

// A watcher with a one-second idle time, its settings and log in Dir, its compositor named by
// Wayland (WAYLAND_DISPLAY).
struct TWatcher {
  const TTempDir& Dir;
  pid_t Pid = -1;
  TWatcher(const TTempDir& D, const std::string& Wayland, const std::string& Extra = "") : Dir(D) {
    Dir.Write("home/.config/Plurix/PlurixSaver/PlurixSaver.ini",
              "\r\n[Daemon Options]\r\nIdleTime=0:00:01\r\n" + Extra + "\r\n[Global Options]\r\n"
              "ShowSplashScreenWhenApplicationStarts=0\r\n");
    setenv("WAYLAND_DISPLAY", Wayland.c_str(), 1);
    Pid = SpawnProgram({"-Daemon"});
    unsetenv("WAYLAND_DISPLAY");
  }
  std::string Log() const { return ReadAll(Dir.File("home/.config/Plurix/PlurixSaver/Log/PlurixSaver.log")); }
  bool LogHas(const std::string& Part, double Seconds = 20) const {
    return WaitFor([&] { return Log().find(Part) != std::string::npos; }, Seconds);
  }
  // Ends the watcher; true when it ended cleanly and no saver it started is left.
  bool Stop() {
    kill(Pid, SIGTERM);
    if (WaitProgram(Pid, 30) != 0) return false;
    const std::string log = Log();
    for (int i = 0; SaverPid(log, i) > 0; ++i)
      if (Alive(SaverPid(log, i))) return false;
    return true;
  }
};
}  // namespace

TEST(IdleWatcherWayland, CompositorStartsTheSaverAndInputEndsIt) {
  TTempDir dir;
  TPrivateXServer x;
  TStandInCompositor comp(dir.File("wl"), {true, true, true});
  TWatcher w(dir, comp.Socket());
  ASSERT_GT(w.Pid, 0);
  ASSERT_TRUE(w.LogHas("the saver started")) << w.Log();
  EXPECT_NE(w.Log().find("following the Wayland compositor's idle notifications (ext_idle_notifier_v1)"),
            std::string::npos)
      << w.Log();
  EXPECT_EQ(comp.Requests(), (std::vector<std::pair<std::string, uint32_t>>{{"ext", 1000}}));
  const pid_t first = SaverPid(w.Log(), 0);
  EXPECT_TRUE(Alive(first));
  // The user touches the seat: the compositor says "resumed", the watcher ends its saver.
  comp.Input();
  EXPECT_TRUE(w.LogHas("the user is back; the saver ends")) << w.Log();
  EXPECT_TRUE(w.LogHas("the saver ended")) << w.Log();
  EXPECT_TRUE(WaitFor([&] { return !Alive(first); }, 20));
  // Quiet again for the idle time: the next saver.
  EXPECT_TRUE(WaitFor([&] { return Count(w.Log(), "the saver started") == 2; }, 20)) << w.Log();
  EXPECT_TRUE(Alive(SaverPid(w.Log(), 1)));
  // The compositor goes away: the watcher says so, goes on with the X server's idle time, and
  // does not spin while it waits.
  comp.Stop();
  EXPECT_TRUE(w.LogHas("the compositor closed the connection")) << w.Log();
  EXPECT_TRUE(w.LogHas("which only sees input to X11 programs")) << w.Log();
  const long before = CpuTicks(w.Pid);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_LT(CpuTicks(w.Pid) - before, sysconf(_SC_CLK_TCK) / 2) << "the watcher keeps the processor busy";
  EXPECT_TRUE(w.Stop()) << w.Log();
  EXPECT_NE(w.Log().find("Idle watcher ended"), std::string::npos);
}

TEST(IdleWatcherWayland, WithoutEndOnInputTheSaverStays) {
  TTempDir dir;
  TPrivateXServer x;
  TStandInCompositor comp(dir.File("wl"), {false, true, true});
  TWatcher w(dir, comp.Socket(), "EndOnInput=0\r\n");
  ASSERT_TRUE(w.LogHas("the saver started")) << w.Log();
  EXPECT_NE(w.Log().find("(org_kde_kwin_idle)"), std::string::npos) << w.Log();
  comp.Input();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(Alive(SaverPid(w.Log(), 0))) << w.Log();
  EXPECT_EQ(w.Log().find("the user is back"), std::string::npos) << w.Log();
  EXPECT_TRUE(w.Stop()) << w.Log();
}

TEST(IdleWatcherWayland, CompositorsWithoutAnIdleProtocolOrThatFailLeaveTheXServersIdleTime) {
  TTempDir dir;
  TPrivateXServer x;
  TStandInCompositor nothing(dir.File("wl-nothing"), {false, false, true});
  TStandInCompositor strict(dir.File("wl-strict"), {true, false, true});
  struct TCase {
    std::string Socket, Says;
    bool ErrorAfterRequest;
  } cases[] = {
      {nothing.Socket(), "offers no idle notification (neither ext_idle_notifier_v1 nor org_kde_kwin_idle)", false},
      {dir.File("wl-missing"), "cannot be reached", false},
      {strict.Socket(), "protocol error (ext_idle_notification_v1, code 3)", true},
  };
  for (const TCase& c : cases) {
    std::remove(dir.File("home/.config/Plurix/PlurixSaver/Log/PlurixSaver.log").c_str());
    TWatcher w(dir, c.Socket);
    if (c.ErrorAfterRequest) {
      ASSERT_TRUE(WaitFor([&] { return strict.LiveRequests() == 1; }, 20)) << w.Log();
      strict.ProtocolError();
    }
    EXPECT_TRUE(w.LogHas(c.Says)) << w.Log();
    // Said once, with the warning; the X server (which has seen no input) starts the saver.
    EXPECT_TRUE(w.LogHas("the saver started")) << w.Log();
    EXPECT_EQ(Count(w.Log(), c.Says), 1) << w.Log();
    EXPECT_EQ(Count(w.Log(), "which only sees input to X11 programs"), 1) << w.Log();
    EXPECT_TRUE(w.Stop()) << w.Log();
  }
}

TEST(IdleWatcherWayland, AKilledWatcherTakesItsSaverWithIt) {
  TTempDir dir;
  TPrivateXServer x;
  TStandInCompositor comp(dir.File("wl"), {true, false, true});
  TWatcher w(dir, comp.Socket());
  ASSERT_TRUE(w.LogHas("the saver started")) << w.Log();
  const pid_t saver = SaverPid(w.Log(), 0);
  ASSERT_TRUE(Alive(saver));
  kill(w.Pid, SIGKILL);
  EXPECT_EQ(WaitProgram(w.Pid, 20), -SIGKILL);
  EXPECT_TRUE(WaitFor([&] { return !Alive(saver); }, 20)) << "the saver outlived its killed watcher";
  EXPECT_TRUE(WaitFor([&] { return w.Log().find("Closing on a signal") != std::string::npos; }, 20)) << w.Log();
}
