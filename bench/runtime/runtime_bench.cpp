// Saver runtime figures (the Time column of the frame benchmarks is the wall time of one frame):
// per-frame time of Blank and Clock at 1920 × 1080 through the render
// path (headless EGL), the time from process start to the first frame of "/s" under Xvfb, and
// the processor share of "/s" with the Blank saver at the default 25 ticks per second.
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
#include <thread>

#include "bench/support/procstat.h"
#include "core/programtime.h"
#include "host/mainwindow.h"
#include "platform/platform.h"
#include "savers/displayoptions.h"
#include "savers/savers.h"
#include "saverwindow/runmode.h"
// Xlib last: its macros clash with names in our headers.
#include <X11/Xlib.h>

extern char** environ;
namespace fs = std::filesystem;

namespace {
// The heap set up as the program sets it up at start.
const bool heapKept = (KeepFrameSizedMemory(), true);

void FrameTime(benchmark::State& state, TSaverMode mode) {
  int64_t ns = 1000000000;
  SetPerformanceCounterSource([&] { return ns; }, 1000000000);
  RunMode = rmExecuteSaver;
  TfMain w(0);
  DisplayParams[doFullScreen].Num = 0;
  w.resize(0, 0, 1920, 1080);
  w.SwitchMode(mode);
  std::vector<uint8_t> rgba;
  for (auto _ : state) {
    ns += 40000000;
    w.Saver->ElapsedTime = 40000000;
    w.Saver->Clock += 80000000;
    w.Saver->Step();
    if (!w.RenderFrame(rgba)) state.SkipWithError("no OpenGL");
    benchmark::DoNotOptimize(rgba.data());
  }
  w.Closing = true;
  SetPerformanceCounterSource(nullptr, 0);
}

// A private X server and a home with settings for the Blank saver (not a first run, no splash).
struct TXSession {
  pid_t Xvfb = -1;
  std::string Home;
  std::string Display;
  TXSession() {
    Home = fs::temp_directory_path().string() + "/plurix-bench-" + std::to_string(getpid());
    fs::remove_all(Home);
    fs::create_directories(Home + "/.config/Plurix/PlurixSaver");
    fs::create_directories(Home + "/run");
    fs::permissions(Home + "/run", fs::perms::owner_all);
    std::ofstream(Home + "/.config/Plurix/PlurixSaver/PlurixSaver.ini")
        << "[fMain]\r\nSaverMode=smBlank\r\n\r\n[Display Options]\r\nStartupSaver=Same As Last Time\r\n\r\n"
           "[Global Options]\r\nShowSplashScreenWhenApplicationStarts=0\r\n";
    int n = 200 + getpid() % 50;
    Display = ":" + std::to_string(n);
    Xvfb = fork();
    if (Xvfb == 0) {
      // As a desktop session's server, which other clients keep from resetting: without
      // -noreset Xvfb starts over whenever its last client leaves, and the next program's first
      // connection then waits about 100 ms for that.
      execlp("Xvfb", "Xvfb", Display.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset",
             (char*)nullptr);
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  }
  ~TXSession() {
    kill(Xvfb, SIGTERM);
    waitpid(Xvfb, nullptr, 0);
    fs::remove_all(Home);
  }
  pid_t Start(const std::vector<std::string>& Args) {
    setenv("HOME", Home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Home + "/.local/share").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (Home + "/run").c_str(), 1);
    setenv("DISPLAY", Display.c_str(), 1);
    std::vector<std::string> all{PLURIX_EXE};
    all.insert(all.end(), Args.begin(), Args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn(&pid, PLURIX_EXE, nullptr, nullptr, argv.data(), environ);
    return pid;
  }
  std::string Log() {
    std::ifstream f(Home + "/.config/Plurix/PlurixSaver/Log/PlurixSaver.log");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

// The first frame's time from process start, as the program logs it at debug level; -1 when
// none came within ten seconds.
int FirstFrameMs(TXSession& X) {
  for (int i = 0; i < 1000; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string log = X.Log();
    size_t p = log.find("First frame after ");
    if (p != std::string::npos) return std::atoi(log.c_str() + p + 18);
  }
  return -1;
}

void Stop(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Starts the program with Args once per iteration and times it to its first frame.
void MeasureFirstFrames(benchmark::State& state, TXSession& x, const std::vector<std::string>& Args) {
  double sum = 0;
  int runs = 0;
  for (auto _ : state) {
    fs::remove_all(x.Home + "/.config/Plurix/PlurixSaver/Log");
    pid_t pid = x.Start(Args);
    int ms = FirstFrameMs(x);
    Stop(pid);
    if (ms < 0) {
      state.SkipWithError("no first frame");
      break;
    }
    state.SetIterationTime(ms / 1000.0);
    sum += ms;
    ++runs;
  }
  if (runs) state.counters["first_frame_ms"] = sum / runs;
}
}  // namespace

static void BM_FrameBlank1080p(benchmark::State& s) { FrameTime(s, smBlank); }
static void BM_FrameClock1080p(benchmark::State& s) { FrameTime(s, smClock); }
BENCHMARK(BM_FrameBlank1080p)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FrameClock1080p)->Unit(benchmark::kMillisecond)->MinTime(2);

// Process start to the first frame painted on the window (the program logs it at debug level).
static void BM_StartToFirstFrame(benchmark::State& state) {
  TXSession x;
  MeasureFirstFrames(state, x, {"/s", "/Log=Debug"});
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A screen-saver daemon starting the program as a hack in its window, to the first frame in
// that window (the program logs it at debug level), with the Clock saver.
static void BM_HackStartToFirstFrame(benchmark::State& state) {
  TXSession x;
  Display* d = XOpenDisplay(x.Display.c_str());
  if (!d) {
    state.SkipWithError("no X server");
    return;
  }
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1920, 1080, 0, 0, 0);
  XMapWindow(d, w);
  XSync(d, False);
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", w);
  MeasureFirstFrames(state, x, {"--root", "--window-id", id, "--saver", "Clock", "/Log=Debug"});
  XDestroyWindow(d, w);
  XCloseDisplay(d);
}
BENCHMARK(BM_HackStartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Processor time of "/s" with the Blank saver over 10 s, in percent of one core.
static void BM_BlankCpuShare(benchmark::State& state) {
  TXSession x;
  for (auto _ : state) {
    pid_t pid = x.Start({"/s"});
    std::this_thread::sleep_for(std::chrono::seconds(3));
    double c0 = CpuSeconds(pid);
    auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    double c1 = CpuSeconds(pid);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    Stop(pid);
    state.counters["cpu_percent_of_one_core"] = 100.0 * (c1 - c0) / wall;
    state.SetIterationTime(wall);
  }
}
BENCHMARK(BM_BlankCpuShare)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
