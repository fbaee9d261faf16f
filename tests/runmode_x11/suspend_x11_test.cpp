// The system's suspend notice on a private system bus: logind's PrepareForSleep(true) closes the
// saver as Escape does; the same signal from another sender, the wake-up notice, a bus that is
// missing, talks nonsense or never answers leave it running and responsive.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "runmode_x11.h"
#include "testsupport.h"

namespace {
const char* const kIni =
    "[Global Options]\r\nShowSplashScreenWhenApplicationStarts=0\r\n\r\n[fMain]\r\nSaverMode=smClock\r\n";

// A dbus-daemon of the test's own with a system bus's rules: signals go to everyone, only this
// user may own logind's name.
class TPrivateSystemBus {
 public:
  explicit TPrivateSystemBus(const TTempDir& Dir) : FSocket(Dir.File("system_bus")) {
    const passwd* pw = getpwuid(getuid());
    Dir.Write("bus.conf",
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig>\n  <type>system</type>\n  <listen>unix:path=" +
                  FSocket +
                  "</listen>\n  <auth>EXTERNAL</auth>\n"
                  "  <policy context=\"default\">\n    <allow user=\"*\"/>\n    <deny own=\"*\"/>\n"
                  "    <deny send_type=\"method_call\"/>\n    <allow send_type=\"signal\"/>\n"
                  "    <allow send_requested_reply=\"true\" send_type=\"method_return\"/>\n"
                  "    <allow send_requested_reply=\"true\" send_type=\"error\"/>\n"
                  "    <allow receive_type=\"signal\"/>\n    <allow receive_type=\"method_return\"/>\n"
                  "    <allow receive_type=\"error\"/>\n"
                  "    <allow send_destination=\"org.freedesktop.DBus\" send_interface=\"org.freedesktop.DBus\"/>\n"
                  "  </policy>\n  <policy user=\"" +
                  std::string(pw ? pw->pw_name : "root") +
                  "\">\n    <allow own=\"org.freedesktop.login1\"/>\n  </policy>\n</busconfig>\n");
    FPid = SpawnProgramPath("dbus-daemon", {"--nofork", "--config-file=" + Dir.File("bus.conf")});
    WaitFor([&] { return access(FSocket.c_str(), F_OK) == 0; }, 20);
  }
  ~TPrivateSystemBus() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      WaitProgram(FPid, 10);
    }
  }
  std::string Address() const { return "unix:path=" + FSocket; }

 private:
  std::string FSocket;
  int FPid = -1;
};

// logind as far as the saver sees it: the owner of its name, sending PrepareForSleep.
bool SendAsLogind(const std::string& Address, bool Sleeping) {
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0) return false;
  sd_bus_set_address(bus, Address.c_str());
  sd_bus_set_bus_client(bus, 1);
  bool ok = sd_bus_start(bus) >= 0 && sd_bus_request_name(bus, "org.freedesktop.login1", 0) >= 0 &&
            sd_bus_emit_signal(bus, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                               "b", int(Sleeping)) >= 0 &&
            sd_bus_flush(bus) >= 0;
  sd_bus_flush_close_unref(bus);
  return ok;
}

// A listening socket that answers every connection with nonsense, or not at all.
class TBadBus {
 public:
  TBadBus(const std::string& Path, bool Garbage) : FPath(Path) {
    FFd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", Path.c_str());
    bind(FFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(FFd, 4);
    FThread = std::thread([this, Garbage] {
      for (;;) {
        int c = accept(FFd, nullptr, nullptr);
        if (c < 0 || FStop) {
          if (c >= 0) close(c);
          return;
        }
        if (Garbage) {
          const char junk[] = "\x01\xff NOT A BUS \r\nREJECTED\r\n\x00\x00garbage";
          for (int i = 0; i < 50; ++i)
            if (write(c, junk, sizeof junk) < 0) break;
        }
        FOpen.push_back(c);  // a silent bus keeps the connection open and says nothing
      }
    });
  }
  ~TBadBus() {
    FStop = true;
    shutdown(FFd, SHUT_RDWR);
    // Wake the accept() with a connection of our own.
    int c = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", FPath.c_str());
    connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
    close(c);
    FThread.join();
    for (int o : FOpen) close(o);
    close(FFd);
  }

 private:
  std::string FPath;
  int FFd = -1;
  std::atomic<bool> FStop{false};
  std::vector<int> FOpen;
  std::thread FThread;
};

struct TSaver {
  int Pid = -1;
  std::string Log;
};

TSaver StartSaver(const TTempDir& Dir, const std::string& BusAddress) {
  setenv("DBUS_SYSTEM_BUS_ADDRESS", BusAddress.c_str(), 1);
  TSaver s{SpawnProgram({"/s", "/Log=Debug"}, Dir.File("out.txt")),
           Dir.File("home/.config/Plurix/PlurixSaver/Log/PlurixSaver.log")};
  unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  WaitFor([] { return CountWindows("1280x720+0+0") == 1; }, 30);
  return s;
}

int Count(const std::string& Text, const std::string& What) {
  int n = 0;
  for (size_t p = Text.find(What); p != std::string::npos; p = Text.find(What, p + 1)) ++n;
  return n;
}
}  // namespace

TEST(SuspendX11, LogindsSleepNoticeClosesTheSaver) {
  TTempDir dir;
  TPrivateXServer x;
  dir.Write("home/.config/Plurix/PlurixSaver/PlurixSaver.ini", kIni);
  TPrivateSystemBus bus(dir);
  TSaver s = StartSaver(dir, bus.Address());
  ASSERT_TRUE(WaitFor([&] { return ReadAll(s.Log).find("watched on the system bus") != std::string::npos; }, 30))
      << ReadAll(s.Log);
  // Anyone on the bus can send the same signal; it is not logind's.
  EXPECT_EQ(std::system(("dbus-send --bus=" + bus.Address() +
                         " --type=signal /org/freedesktop/login1 org.freedesktop.login1.Manager.PrepareForSleep "
                         "boolean:true")
                            .c_str()),
            0);
  // Waking up is not going to sleep.
  EXPECT_TRUE(SendAsLogind(bus.Address(), false));
  SleepSeconds(1.5);
  EXPECT_EQ(kill(s.Pid, 0), 0) << "the saver closed on a notice that was not a suspend";
  EXPECT_TRUE(SendAsLogind(bus.Address(), true));
  int rc = WaitProgram(s.Pid, 20);
  if (rc == -999) kill(s.Pid, SIGKILL);
  EXPECT_EQ(rc, 0) << ReadAll(dir.File("out.txt"));
  EXPECT_NE(ReadAll(s.Log).find("going to sleep"), std::string::npos) << ReadAll(s.Log);
  // Closed as Escape closes: the window's settings were saved.
  EXPECT_NE(ReadAll(dir.File("home/.config/Plurix/PlurixSaver/PlurixSaver.ini")).find("[Display Options]"),
            std::string::npos);
}

TEST(SuspendX11, NoBusABrokenOrASilentOneLeaveTheSaverRunning) {
  TTempDir dir;
  TPrivateXServer x;
  dir.Write("home/.config/Plurix/PlurixSaver/PlurixSaver.ini", kIni);
  struct TCase {
    const char* what;
    std::string path;
    int bad;  // 0 none listens, 1 nonsense, 2 silence
    bool logged;  // the silent bus is still being waited for: nothing to say yet
  } cases[] = {
      {"nobody listens", dir.File("none"), 0, true},
      {"nonsense", dir.File("garbage"), 1, true},
      {"silence", dir.File("silent"), 2, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TBadBus> bad;
    if (c.bad) bad = std::make_unique<TBadBus>(c.path, c.bad == 1);
    std::remove(dir.File("home/.config/Plurix/PlurixSaver/Log/PlurixSaver.log").c_str());
    TSaver s = StartSaver(dir, "unix:path=" + c.path);
    SleepSeconds(1.5);
    ASSERT_EQ(kill(s.Pid, 0), 0) << ReadAll(dir.File("out.txt"));
    // Still answering: Escape closes it at once.
    XdoTool("mousemove 600 300 key Escape");
    int rc = WaitProgram(s.Pid, 20);
    if (rc == -999) kill(s.Pid, SIGKILL);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Count(ReadAll(s.Log), "Suspend notice:"), c.logged ? 1 : 0) << ReadAll(s.Log);
  }
}
