// Per-frame time of the Fader and Curves savers at 1920 × 1080 in a headless saver window,
// under both presentations of the back bitmap: a plain copy (baUser) and glDrawPixels
// (baOpenGLBitmap). "Frame" is the saver's Step and the window's paint (with glFinish for the
// OpenGL presentation); "Read back" adds reading the frame as RGBA (what a blit to the screen
// costs at least). The peer is memcpy of the frame's 8 MB; the goal is under 15 ms per frame.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/mainwindow.h"
#include "options/inifile.h"
#include "options/paths.h"
#include "platform/platform.h"
#include "savers/curves.h"
#include "savers/displayoptions.h"
#include "savers/fader.h"
#include "saverwindow/runmode.h"

namespace {
constexpr int kW = 1920, kH = 1080;

// The heap set up as the program sets it up at start.
const bool heapKept = (KeepFrameSizedMemory(), true);

enum TPresent { prCopy, prOpenGL };

// A headless saver window of 1920 × 1080 running Mode, the settings in a file of its own.
struct TBenchWindow {
  std::string Dir;
  std::unique_ptr<TfMain> Window;
  TBenchWindow(TSaverMode Mode, TPresent Present) {
    char tmpl[] = "/tmp/plurix-bench-XXXXXX";
    Dir = mkdtemp(tmpl);
    setenv("HOME", Dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Dir + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Dir + "/.local/share").c_str(), 1);
    std::string err;
    InitializePaths(err);
    MainIniFileName = Dir + "/bench.ini";
    CreateMainIni();
    for (const char* o : {"ViewFPS", "ViewDateAndTime", "ViewRunTime", "FullScreen"})
      MainIni->WriteNum(DisplayOptionsSection, o, int32_t(0));
    // The window starts with the stored mode (Blank), not a random saver of its own choice.
    MainIni->WriteNum(DisplayOptionsSection, "StartupSaver", int32_t(0));
    MainIni->WriteNum(DisplayOptionsSection, "DisableOpenGLForFaderAndCurves", int32_t(Present == prCopy));
    RunMode = rmExecuteSaver;
    if (Mode == smFader) ProvideRenderDesktop(kW, kH);
    Window = std::make_unique<TfMain>(0);
    Window->resize(0, 0, kW, kH);
    Window->SwitchMode(Mode);
  }
  ~TBenchWindow() {
    Window->Closing = true;
    Window.reset();
    FreeMainIni();
    std::string cmd = "rm -rf '" + Dir + "'";
    if (std::system(cmd.c_str()) != 0) {
    }
  }
  // One frame: the saver's step and the paint of the window.
  void Frame() {
    Window->Saver->ElapsedTime = 25000000;  // 40 frames a second
    Window->Saver->Step();
    if (Window->Background() == baOpenGLBitmap) {
      Window->MakeCurrent();
      Window->ResizeScene();
      Window->Paint();
      glFinish();
    } else {
      Window->Paint();
    }
  }
};

void Report(benchmark::State& State) {
  State.SetBytesProcessed(int64_t(State.iterations()) * kW * kH * 4);
  State.SetLabel("goal < 15 ms");
}

// The Fader through whole cycles of 32 frames: the mean frame, with one new pattern per cycle.
void BM_FaderFrame(benchmark::State& State) {
  TBenchWindow w(smFader, TPresent(State.range(0)));
  for (auto _ : State) w.Frame();
  Report(State);
}
BENCHMARK(BM_FaderFrame)->ArgName("opengl")->Arg(prCopy)->Arg(prOpenGL)->Unit(benchmark::kMillisecond)->Iterations(320);

// The frame that starts a cycle with pattern N (0 … 16), the pattern made on its own thread while
// the cycle's last frame (the desktop alone) was shown, one frame interval at 25 frames a second
// before (slept here; a pattern that takes longer is waited for in the measured frame),
// alternating with its peer: the same frame when nothing was made ahead and the frame makes the
// pattern itself (a jump to another cycle). The reported time is the frame with the pattern made
// ahead; in_frame_ms the peer's, ratio ahead / in frame.
void BM_FaderNewPatternFrame(benchmark::State& State) {
  TBenchWindow w(smFader, prCopy);
  auto& f = static_cast<TFaderSaver&>(*w.Window->Saver);
  const int32_t pattern = int32_t(State.range(0));
  w.Frame();
  double ahead = 0, inFrame = 0;
  int n = 0;
  for (auto _ : State) {
    // The peer first.
    f.Initialize();  // drops what was made ahead
    f.BmpX = pattern - 1;
    f.BmpI = 31;
    auto t0 = std::chrono::steady_clock::now();
    w.Frame();
    const double peer = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    f.BmpX = pattern - 1;
    f.BmpI = 31;
    f.PrepareNextPattern();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    t0 = std::chrono::steady_clock::now();
    w.Frame();
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    State.SetIterationTime(ours);
    ahead += ours, inFrame += peer, ++n;
  }
  State.counters["in_frame_ms"] = 1000 * inFrame / n;
  State.counters["ratio"] = ahead / inFrame;
  Report(State);
}
BENCHMARK(BM_FaderNewPatternFrame)->ArgName("pattern")->DenseRange(0, 16)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// The Fader's frames including reading the frame back as RGBA.
void BM_FaderFrameReadBack(benchmark::State& State) {
  TBenchWindow w(smFader, TPresent(State.range(0)));
  std::vector<uint8_t> rgba;
  for (auto _ : State) {
    w.Window->Saver->Step();
    w.Window->RenderFrame(rgba);
  }
  Report(State);
}
BENCHMARK(BM_FaderFrameReadBack)->ArgName("opengl")->Arg(prCopy)->Arg(prOpenGL)->Unit(benchmark::kMillisecond)->Iterations(64);

// The Curves saver, for each curve kind (0 Bezier, 1 Coons spline, 2 Ferguson curve).
void BM_CurvesFrame(benchmark::State& State) {
  TBenchWindow w(smCurves, TPresent(State.range(0)));
  auto& c = static_cast<TCurvesSaver&>(*w.Window->Saver);
  c.Element = int32_t(State.range(1));
  for (auto _ : State) w.Frame();
  Report(State);
}
BENCHMARK(BM_CurvesFrame)
    ->ArgNames({"opengl", "kind"})
    ->ArgsProduct({{prCopy, prOpenGL}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

void BM_CurvesFrameReadBack(benchmark::State& State) {
  TBenchWindow w(smCurves, TPresent(State.range(0)));
  std::vector<uint8_t> rgba;
  for (auto _ : State) {
    w.Window->Saver->ElapsedTime = 25000000;
    w.Window->Saver->Step();
    w.Window->RenderFrame(rgba);
  }
  Report(State);
}
BENCHMARK(BM_CurvesFrameReadBack)->ArgName("opengl")->Arg(prCopy)->Arg(prOpenGL)->Unit(benchmark::kMillisecond)->Iterations(64);

// Peer: copying the frame's bytes once.
void BM_MemcpyFrame(benchmark::State& State) {
  std::vector<uint32_t> a(size_t(kW) * kH, 0x123456), b(size_t(kW) * kH);
  for (auto _ : State) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  Report(State);
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

// Peer of the OpenGL presentation: the raw library call alone, glDrawPixels of a 1920 × 1080
// picture into the same headless context, with glFinish; as RGBA (what the window draws) and,
// for comparison, as BGRA.
void BM_GLDrawPixelsFrame(benchmark::State& State) {
  TBenchWindow w(smCurves, prOpenGL);
  std::vector<uint32_t> px(size_t(kW) * kH, 0x00336699);
  w.Window->MakeCurrent();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRasterPos2f(-1, -1);
  for (auto _ : State) {
    glDrawPixels(kW, kH, State.range(0) ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glFinish();
  }
  Report(State);
}
BENCHMARK(BM_GLDrawPixelsFrame)->ArgName("bgra")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(100);
}  // namespace

BENCHMARK_MAIN();
