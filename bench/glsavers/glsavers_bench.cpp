// Per-frame cost of the Lines, Cube, Triangle, Stars, Planets, Ball, Elements and TV savers at
// 1920 x 1080 in a headless saver window on Mesa: one Step plus one painted frame (DrawAll, then glFinish so the
// frame is really drawn), and the same with the frame read back as the -Render path does. The
// Blank saver (a clear only) is the floor of both. A frame must stay under 40 ms for 25 Hz.
#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "host/mainwindow.h"
#include "options/paths.h"
#include "savers/displayoptions.h"
#include "savers/savermode.h"
#include "saverwindow/runmode.h"

namespace {
constexpr int kW = 1920, kH = 1080;

// A private home for the run: the saver window writes its settings and policy values there.
struct TPrivateHome {
  std::string Dir;
  TPrivateHome() {
    char tmpl[] = "/tmp/plurix-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    Dir = tmpl;
    for (const char* sub : {"/home", "/run", "/tmp"}) std::filesystem::create_directories(Dir + sub);
    std::filesystem::permissions(Dir + "/run", std::filesystem::perms::owner_all);
    setenv("HOME", (Dir + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Dir + "/home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Dir + "/home/.local/share").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (Dir + "/run").c_str(), 1);
    setenv("TMPDIR", (Dir + "/tmp").c_str(), 1);
    unsetenv("DISPLAY");
  }
  ~TPrivateHome() {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
};

enum TFramePath { fpPaint, fpReadBack };

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void Frame(benchmark::State& State, TSaverMode Mode, TFramePath Path) {
  RunMode = rmExecuteSaver;
  TfMain window(0);
  window.resize(0, 0, kW, kH);
  for (auto o : {doViewFPS, doViewDateAndTime, doViewRunTime}) DisplayParams[o].Num = 0;
  SetRandSeed(1);
  window.SwitchMode(Mode);
  window.DTimer.SetEnabled(false);
  TSaver& s = *window.Saver;
  std::vector<uint8_t> rgba;
  if (!window.RenderFrame(rgba)) {
    State.SkipWithError("no headless OpenGL context");
    return;
  }
  // Settle past the first frames (textures, lists and the driver's shader variants).
  for (int i = 0; i < 10; ++i) {
    s.ElapsedTime = 1000000000 / 25;
    s.Step();
    window.RenderFrame(rgba);
  }
  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : State) {
    s.ElapsedTime = 1000000000 / 25;
    s.Clock += s.ElapsedTime;
    ++window.DTimer.TimerCount;
    s.Step();
    s.SetCamera();
    if (Path == fpPaint) {
      window.Paint();
      glFinish();
    } else {
      window.RenderFrame(rgba);
      benchmark::DoNotOptimize(rgba.data());
    }
  }
  State.counters["fps"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
  // Processor of every thread of the process (the driver draws on threads of its own) per frame.
  State.counters["process_cpu_ms"] = 1000 * (ProcessCpuSeconds() - cpu0) / double(std::max<int64_t>(1, State.iterations()));
}

}  // namespace

int main(int argc, char** argv) {
  TPrivateHome home;
  std::string err;
  InitializePaths(err);
  // The planet pictures are generated beside the program.
  GraphDir = (std::filesystem::path(PLURIX_EXE).parent_path() / "Graphics").string() + "/";
  for (TFramePath path : {fpPaint, fpReadBack})
    for (TSaverMode m : {smBlank, smLines, smCube, smTriangle, smStars, smPlanets, smBall, smElements, smTV}) {
      std::string name = std::string(path == fpPaint ? "Frame/" : "FrameReadBack/") + SaverModeCaption(m);
      benchmark::RegisterBenchmark(name.c_str(), [m, path](benchmark::State& S) { Frame(S, m, path); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(2.0);
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
