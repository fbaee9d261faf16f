// The savers beside XScreenSaver's hacks on one X server of 1920 x 1080 (Xvfb of its own): each
// pairing runs our program as a hack ("--root --saver <name> --speed 25", 25 frames a second) and
// the peer hack
// ("--root --delay 40000", 25 frames a second) in turn, several times, and reports
//   cpu_ratio   processor of the process plus the X server's, ours over the peer's,
//   rss_ratio   resident size of the process at the end of the run, ours over the peer's,
// with both sides' figures. The first-frame pairings start each program into a fresh window and
// time it from the start to the first frame that shows on the screen (read back from the
// server, so a frame still on its way does not count).
// The peers come from Debian's xscreensaver-data, -data-extra, -gl and -gl-extra packages in
// /usr/libexec/xscreensaver; a pairing whose hack is missing is skipped with a message.
// PLURIX_PEER_SECONDS (default 6) is how long each run is measured after 2 s of settling,
// PLURIX_PEER_RUNS (default 3) how many runs each side gets.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/procstat.h"
// Xlib last: its macros clash with names in other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;
namespace fs = std::filesystem;

namespace {
const std::string kHacks = "/usr/libexec/xscreensaver/";
constexpr int kW = 1920, kH = 1080;

double EnvNumber(const char* Name, double Default) {
  const char* v = std::getenv(Name);
  return v && *v ? std::atof(v) : Default;
}

// A private X server and a home with settings for our program (not a first run, no splash, no
// overlay lines).
struct TServer {
  pid_t Pid = -1;
  std::string DisplayName, Home;
  ::Display* Conn = nullptr;
  TServer() {
    Home = fs::temp_directory_path().string() + "/plurix-peers-" + std::to_string(getpid());
    fs::remove_all(Home);
    fs::create_directories(Home + "/.config/Plurix/PlurixSaver");
    fs::create_directories(Home + "/run");
    fs::permissions(Home + "/run", fs::perms::owner_all);
    DisplayName = ":" + std::to_string(260 + getpid() % 60);
    Pid = fork();
    if (Pid == 0) {
      // A black root: a frame shows as soon as anything but black is on the screen.
      execlp("Xvfb", "Xvfb", DisplayName.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset", "-br",
             (char*)nullptr);
      _exit(127);
    }
    for (int i = 0; i < 100 && !Conn; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Conn = XOpenDisplay(DisplayName.c_str());
    }
    setenv("HOME", Home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Home + "/.local/share").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (Home + "/run").c_str(), 1);
    setenv("DISPLAY", DisplayName.c_str(), 1);
  }
  ~TServer() {
    if (Conn) XCloseDisplay(Conn);
    kill(Pid, SIGTERM);
    waitpid(Pid, nullptr, 0);
    fs::remove_all(Home);
  }
  void Settings(const std::string& Mode) {
    std::ofstream(Home + "/.config/Plurix/PlurixSaver/PlurixSaver.ini")
        << "[fMain]\r\nSaverMode=" << Mode
        << "\r\n\r\n[Display Options]\r\nStartupSaver=Same As Last Time\r\nViewFPS=0\r\nViewDateAndTime=0\r\n"
           "ViewRunTime=0\r\n\r\n[Global Options]\r\nShowSplashScreenWhenApplicationStarts=0\r\n";
  }
};

pid_t Spawn(std::vector<std::string> Args) {
  std::vector<char*> argv;
  for (auto& a : Args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

void Stop(pid_t Pid) {
  kill(Pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(Pid, nullptr, WNOHANG) == Pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(Pid, SIGKILL);
  waitpid(Pid, nullptr, 0);
}

struct TRun {
  double CpuPct = 0, ServerPct = 0, RssMb = 0;
};

// Runs Args on the root window: settles, then measures the process and the server together.
TRun Measure(TServer& X, const std::vector<std::string>& Args) {
  XClearWindow(X.Conn, DefaultRootWindow(X.Conn));
  XSync(X.Conn, False);
  TRun r;
  pid_t pid = Spawn(Args);
  if (pid < 0) return r;
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  const double seconds = EnvNumber("PLURIX_PEER_SECONDS", 6);
  const double p0 = CpuSeconds(pid), s0 = CpuSeconds(X.Pid);
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double p1 = CpuSeconds(pid), s1 = CpuSeconds(X.Pid);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.RssMb = RssMb(pid);
  r.CpuPct = 100 * (p1 - p0) / wall;
  r.ServerPct = 100 * (s1 - s0) / wall;
  Stop(pid);
  return r;
}

std::vector<std::string> Ours(const std::string& Saver, const std::vector<std::string>& Extra = {}) {
  std::vector<std::string> a{PLURIX_EXE, "--root", "--saver", Saver, "--speed", "25", "--no-fps", "--no-date-time",
                             "--no-run-time"};
  a.insert(a.end(), Extra.begin(), Extra.end());
  return a;
}

std::vector<std::string> Peer(const std::string& Hack, const std::vector<std::string>& Options) {
  std::vector<std::string> a{kHacks + Hack, "--root", "--delay", "40000"};
  a.insert(a.end(), Options.begin(), Options.end());
  return a;
}

TServer& Server() {
  static TServer x;
  return x;
}

// One pairing: ours and the peer in turn, the order swapped every iteration.
void Pair(benchmark::State& State, const std::string& Saver, const std::string& Hack,
          const std::vector<std::string>& Options) {
  if (!fs::exists(kHacks + Hack)) {
    State.SkipWithError((kHacks + Hack + " is missing (Debian's xscreensaver-gl, -gl-extra, -data-extra)").c_str());
    return;
  }
  TServer& x = Server();
  if (!x.Conn) {
    State.SkipWithError("no X server");
    return;
  }
  x.Settings("smBlank");
  TRun ours, peer;
  int n = 0;
  for (auto _ : State) {
    const auto t0 = std::chrono::steady_clock::now();
    TRun a, b;
    if (n % 2 == 0) {
      a = Measure(x, Ours(Saver));
      b = Measure(x, Peer(Hack, Options));
    } else {
      b = Measure(x, Peer(Hack, Options));
      a = Measure(x, Ours(Saver));
    }
    ours.CpuPct += a.CpuPct, ours.ServerPct += a.ServerPct, ours.RssMb += a.RssMb;
    peer.CpuPct += b.CpuPct, peer.ServerPct += b.ServerPct, peer.RssMb += b.RssMb;
    ++n;
    State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  if (!n) return;
  auto& c = State.counters;
  c["ours_cpu_pct"] = ours.CpuPct / n;
  c["ours_x_pct"] = ours.ServerPct / n;
  c["peer_cpu_pct"] = peer.CpuPct / n;
  c["peer_x_pct"] = peer.ServerPct / n;
  c["cpu_ratio"] = (ours.CpuPct + ours.ServerPct) / std::max(1e-9, peer.CpuPct + peer.ServerPct);
  c["ours_rss_mb"] = ours.RssMb / n;
  c["peer_rss_mb"] = peer.RssMb / n;
  c["rss_ratio"] = ours.RssMb / std::max(1e-9, peer.RssMb);
  State.SetLabel(Saver + " vs " + Hack);
}

// Whether the window shows anything but one colour: rows across it, read back from the server.
bool ShowsPicture(Display* D, Window W) {
  unsigned long first = 0;
  bool have = false;
  for (int y = 4; y < kH; y += 24) {
    XImage* im = XGetImage(D, W, 0, y, kW, 1, AllPlanes, ZPixmap);
    if (!im) return false;
    for (int x = 0; x < kW; x += 2) {
      unsigned long p = XGetPixel(im, x, 0) & 0xFFFFFF;
      if (!have) first = p, have = true;
      if (p != first) {
        XDestroyImage(im);
        return true;
      }
    }
    XDestroyImage(im);
  }
  return false;
}

// Milliseconds from the start of Args (with the window's id appended by Place) to the first
// frame in a fresh window; -1 when none came within ten seconds.
double FirstFrameMs(TServer& X, const std::vector<std::string>& Args, bool OwnWindow) {
  Display* d = X.Conn;
  Window w = DefaultRootWindow(d);
  if (OwnWindow) {
    w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, kW, kH, 0, 0, 0);
    XMapWindow(d, w);
  } else {
    XClearWindow(d, w);
  }
  XSync(d, False);
  std::vector<std::string> a = Args;
  if (OwnWindow) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", w);
    a.push_back("--window-id");
    a.push_back(id);
  }
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = Spawn(a);
  double ms = -1;
  while (pid > 0) {
    const double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (t > 10000) break;
    if (ShowsPicture(d, w)) {
      ms = t;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (pid > 0) Stop(pid);
  if (OwnWindow) XDestroyWindow(d, w);
  XSync(d, False);
  return ms;
}

// Our hack (Clock, in a window of its own) and our full-screen "/s" (Clock) against a GL hack's
// first frame, in turn.
void FirstFrame(benchmark::State& State, const std::string& Hack, const std::vector<std::string>& Options) {
  if (!fs::exists(kHacks + Hack)) {
    State.SkipWithError((kHacks + Hack + " is missing").c_str());
    return;
  }
  TServer& x = Server();
  x.Settings("smClock");
  double hack = 0, full = 0, peer = 0;
  int n = 0;
  for (auto _ : State) {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::string> peerArgs{kHacks + Hack};
    peerArgs.insert(peerArgs.end(), Options.begin(), Options.end());
    double a = FirstFrameMs(x, Ours("Clock"), true);
    double b = FirstFrameMs(x, peerArgs, true);
    double c = FirstFrameMs(x, {PLURIX_EXE, "/s"}, false);
    if (a < 0 || b < 0 || c < 0) {
      State.SkipWithError("no first frame within 10 s");
      return;
    }
    hack += a, peer += b, full += c;
    ++n;
    State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  if (!n) return;
  auto& c = State.counters;
  c["ours_hack_ms"] = hack / n;
  c["ours_s_ms"] = full / n;
  c["peer_ms"] = peer / n;
  c["hack_ratio"] = hack / peer;
  c["s_minus_pause_ratio"] = (full / n - 100) / (peer / n);
  State.SetLabel("Clock vs " + Hack);
}

// qix draws more than two corners only hollow and without its size limit: otherwise it says so
// and falls back to two corners, which is not the picture it is paired for.
struct TPairing {
  const char* Saver;
  const char* Hack;
  std::vector<std::string> Options;
};
}  // namespace

int main(int argc, char** argv) {
  const std::vector<TPairing> pairings = {
      {"Curves", "qix", {"--poly", "4", "--hollow", "--size", "0"}},
      {"Lines", "qix", {"--poly", "5", "--segments", "8", "--hollow", "--size", "0"}},
      {"Fader", "decayscreen", {}},
      {"Stars", "rocks", {}},
      {"TV", "xanalogtv", {}},
      {"Blank", "gltext", {}},
      {"Clock", "gltext", {}},
      {"Planets", "glplanet", {}},
      {"Labirinth", "maze3d", {}},
      {"Ball", "boing", {}},
      {"Elements", "glschool", {}},
      {"Cube", "polyhedra", {}},
      {"Triangle", "polyhedra", {}},
      {"Pictures", "glslideshow", {}},
  };
  const int runs = int(EnvNumber("PLURIX_PEER_RUNS", 3));
  for (const TPairing& p : pairings) {
    std::string name = std::string("Peer/") + p.Saver + "/" + p.Hack;
    benchmark::RegisterBenchmark(name.c_str(), [p](benchmark::State& S) { Pair(S, p.Saver, p.Hack, p.Options); })
        ->UseManualTime()
        ->Iterations(runs)
        ->Unit(benchmark::kSecond);
  }
  for (const char* hack : {"polyhedra", "maze3d", "boing"}) {
    std::string name = std::string("FirstFrame/") + hack;
    benchmark::RegisterBenchmark(name.c_str(), [hack](benchmark::State& S) { FirstFrame(S, hack, {}); })
        ->UseManualTime()
        ->Iterations(std::max(3, runs))
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
