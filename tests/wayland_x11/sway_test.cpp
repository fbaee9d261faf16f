// The idle watcher in a real Wayland session: Debian's sway, headless, with XWayland, two outputs
// and a panel (swaybar). This sway offers org_kde_kwin_idle: after the idle time the watcher
// starts the saver, one full-screen window covers each output (the panel too), and a cursor move
// ends it. sway refuses to run as root, so a root test runs it as the user nobody.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "testsupport.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {
std::string ReadAll(const std::string& Name) {
  std::ifstream f(Name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool WaitFor(const std::function<bool()>& Done, double Seconds) {
  for (int i = 0; i < int(Seconds * 10); ++i) {
    if (Done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return Done();
}

std::string Quote(const std::string& S) {
  std::string r = "'";
  for (char c : S) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// Output of a shell command line.
std::string Capture(const std::string& Command) {
  std::string out;
  if (FILE* f = popen(Command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
  }
  return out;
}

// A headless sway session of its own: runtime folder, configuration, and the session's user.
class TSwaySession {
 public:
  bool Start(std::string& Why) {
    char name[] = "/tmp/plurix-sway-XXXXXX";
    if (!mkdtemp(name)) return (Why = "no temporary folder", false);
    FDir = name;
    FAsUser = getuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
    if (getuid() == 0) {
      if (chown(FDir.c_str(), 65534, 65534) != 0) return (Why = "cannot hand the folder to nobody", false);
      // XWayland's sockets go to /tmp/.X11-unix, which every user must be able to write to.
      mkdir("/tmp/.X11-unix", 01777);
      chmod("/tmp/.X11-unix", 01777);
    }
    chmod(FDir.c_str(), 0700);
    // A panel in a colour no saver draws in quantity, and XWayland opened to root's clients.
    std::ofstream(FDir + "/config") << "xwayland enable\n"
                                       "bar {\n  position top\n  colors {\n    background #ff00ff\n  }\n}\n"
                                       "exec sh -c 'xhost +si:localuser:root >/dev/null 2>&1; echo \"$DISPLAY\" >"
                                       " \"$XDG_RUNTIME_DIR/display\"'\n";
    FEnv = "env -i HOME=" + FDir + " XDG_RUNTIME_DIR=" + FDir +
           " PATH=/usr/bin:/bin WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman ";
    std::string command = FAsUser + FEnv + "sway -c " + FDir + "/config >" + FDir + "/sway.log 2>&1";
    if (getuid() == 0 && system(("chown nobody:nogroup " + FDir + "/config").c_str()) != 0)
      return (Why = "cannot hand the configuration to nobody", false);
    const char* argv[] = {"/bin/sh", "-c", nullptr, nullptr};
    std::string exec = "exec " + command;
    argv[2] = exec.c_str();
    if (posix_spawn(&FPid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
      return (Why = "cannot start sway", false);
    if (!WaitFor([&] { return !Display().empty() && !IpcSocket().empty() && !WaylandSocket().empty(); }, 30))
      return (Why = "sway did not come up: " + ReadAll(FDir + "/sway.log").substr(0, 4000), false);
    return true;
  }
  ~TSwaySession() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
    }
    if (!FDir.empty()) fs::remove_all(FDir);
  }
  std::string Display() const {
    std::string d = ReadAll(FDir + "/display");
    while (!d.empty() && (d.back() == '\n' || d.back() == ' ')) d.pop_back();
    return d;
  }
  std::string WaylandSocket() const { return Find("wayland-"); }
  std::string IpcSocket() const { return Find("sway-ipc."); }
  // The socket in the runtime folder whose name starts with Prefix.
  std::string Find(const std::string& Prefix) const {
    for (const auto& e : fs::directory_iterator(FDir))
      if (e.path().filename().string().rfind(Prefix, 0) == 0 && e.is_socket()) return e.path().string();
    return "";
  }
  std::string Msg(const std::string& Args) const {
    return Capture("SWAYSOCK=" + IpcSocket() + " swaymsg " + Args + " 2>&1");
  }
  // The outputs and the windows on them, one line each: "output NAME x y w h", and "fullscreen"
  // or "window", then "OUTPUT TITLE x y w h".
  std::string Layout() const {
    const char* script =
        "import json,sys\n"
        "def walk(n,out):\n"
        "  if n.get('type')=='output': out=n['name']; r=n['rect']; print('output',out,r['x'],r['y'],r['width'],r['height'])\n"
        "  if n.get('type') in ('con','floating_con') and n.get('name'):\n"
        "    r=n['rect']; print('fullscreen' if n.get('fullscreen_mode')==1 else 'window',out,n.get('name'),r['x'],r['y'],r['width'],r['height'])\n"
        "  for c in n.get('nodes',[])+n.get('floating_nodes',[]): walk(c,out)\n"
        "walk(json.load(sys.stdin),'')\n";
    return Capture("SWAYSOCK=" + IpcSocket() + " swaymsg -r -t get_tree | python3 -c " + Quote(script));
  }
  // Pixels of the panel's colour in the top rows of an output's screenshot (-1 without one).
  int PanelPixels(const std::string& Output) const {
    const std::string file = FDir + "/shot.ppm";
    std::remove(file.c_str());
    if (system((FAsUser + FEnv + "WAYLAND_DISPLAY=" + WaylandSocket() + " grim -t ppm -o " + Output + " " + file).c_str()) != 0)
      return -1;
    std::string ppm = ReadAll(file);
    int w = 0, h = 0, max = 0, used = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255) return -1;
    const size_t start = size_t(used) + 1;
    if (ppm.size() < start + size_t(w) * h * 3) return -1;
    int n = 0;
    for (int y = 0; y < std::min(h, 40); ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(ppm.data()) + start + (size_t(y) * w + x) * 3;
        if (p[0] > 200 && p[1] < 60 && p[2] > 200) ++n;
      }
    return n;
  }

 private:
  std::string FDir, FAsUser, FEnv;
  pid_t FPid = -1;
};

int Count(const std::string& Text, const std::string& Part) {
  int n = 0;
  for (size_t p = Text.find(Part); p != std::string::npos; p = Text.find(Part, p + 1)) ++n;
  return n;
}
}  // namespace

TEST(IdleWatcherSway, StartsOneFullScreenSaverPerOutputAndACursorMoveEndsIt) {
  for (const char* tool : {"/usr/bin/sway", "/usr/bin/swaybar", "/usr/bin/Xwayland", "/usr/bin/grim", "/usr/bin/swaymsg"})
    if (!fs::exists(tool)) GTEST_SKIP() << tool << " is missing: the sway, xwayland and grim packages are needed";
  if (getuid() == 0 && system("id nobody >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "sway refuses to run as root and there is no user nobody to run it as";
  TTempDir dir;
  TSwaySession sway;
  std::string why;
  ASSERT_TRUE(sway.Start(why)) << why;
  sway.Msg("create_output");
  ASSERT_TRUE(WaitFor([&] { return Count(sway.Layout(), "output HEADLESS-") == 2; }, 20)) << sway.Layout();
  // The panel shows on both outputs before the saver comes.
  EXPECT_TRUE(WaitFor([&] { return sway.PanelPixels("HEADLESS-1") > 5000 && sway.PanelPixels("HEADLESS-2") > 5000; }, 20));

  dir.Write("home/.config/Plurix/PlurixSaver/PlurixSaver.ini",
            "\r\n[Daemon Options]\r\nIdleTime=0:00:02\r\n\r\n[Global Options]\r\n"
            "ShowSplashScreenWhenApplicationStarts=0\r\n\r\n[Display Options]\r\nOnAllMonitors=1\r\nFullScreen=1\r\n"
            "StartupSaver=Same As Last Time\r\n\r\n[fMain]\r\nSaverMode=smBlank\r\n");
  const std::string log = dir.File("home/.config/Plurix/PlurixSaver/Log/PlurixSaver.log");
  for (auto [name, value] : {std::pair<const char*, std::string>{"WAYLAND_DISPLAY", sway.WaylandSocket()},
                             {"DISPLAY", sway.Display()},
                             {"SWAYSOCK", sway.IpcSocket()},
                             {"XDG_SESSION_TYPE", "wayland"}})
    setenv(name, value.c_str(), 1);
  const int watcher = SpawnProgram({"-Daemon"}, dir.File("watcher.txt"));
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY", "SWAYSOCK", "XDG_SESSION_TYPE"}) unsetenv(name);
  ASSERT_GT(watcher, 0);

  EXPECT_TRUE(WaitFor([&] { return ReadAll(log).find("the saver started") != std::string::npos; }, 30))
      << ReadAll(log) << ReadAll(dir.File("watcher.txt"));
  EXPECT_NE(ReadAll(log).find("following the Wayland compositor's idle notifications (org_kde_kwin_idle)"),
            std::string::npos)
      << ReadAll(log);
  // One full-screen saver window on each output, exactly its size.
  auto covered = [&] {
    const std::string l = sway.Layout();
    return l.find("fullscreen HEADLESS-1 Plurix Saver [1] 0 0 1280 720") != std::string::npos &&
           l.find("fullscreen HEADLESS-2 Plurix Saver [2] 1280 0 1920 1080") != std::string::npos &&
           Count(l, "fullscreen ") == 2;
  };
  EXPECT_TRUE(WaitFor(covered, 30)) << sway.Layout() << ReadAll(dir.File("watcher.txt")) << ReadAll(log);
  // The panel is hidden under the saver on both outputs.
  EXPECT_TRUE(WaitFor([&] { return sway.PanelPixels("HEADLESS-1") == 0 && sway.PanelPixels("HEADLESS-2") == 0; }, 30))
      << sway.PanelPixels("HEADLESS-1") << " " << sway.PanelPixels("HEADLESS-2");

  // The user moves the pointer: sway says "resumed" and the watcher ends the saver.
  sway.Msg("seat seat0 cursor move 10 10");
  EXPECT_TRUE(WaitFor([&] { return ReadAll(log).find("the user is back; the saver ends") != std::string::npos; }, 20))
      << ReadAll(log);
  EXPECT_TRUE(WaitFor([&] { return ReadAll(log).find("the saver ended") != std::string::npos; }, 20)) << ReadAll(log);
  EXPECT_TRUE(WaitFor([&] { return Count(sway.Layout(), "Plurix Saver") == 0; }, 20)) << sway.Layout();

  kill(watcher, SIGTERM);
  EXPECT_EQ(WaitProgram(watcher, 30), 0) << ReadAll(log);
  EXPECT_NE(ReadAll(log).find("Idle watcher ended"), std::string::npos);
}
