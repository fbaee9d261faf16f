// The Pictures saver's change to a 24-megapixel JPEG (6000 × 4000) in a headless 1920 × 1080
// saver window with the frame period kept (25 ms, 40 frames a second): from the end of the
// shown picture's display time to the new picture fully on screen. Reported per change: the
// longest frame (Step and paint with glFinish; goal under 60 ms), the change's duration and its
// frame count. The peer is the same change with the picture read on the main thread at the
// moment the change needs it (load, reduce and convert in one frame, as a slideshow without a
// worker would), and the bare decode of the whole picture by the bitmap layer. Run without
// DISPLAY.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bitmap/dbitmap.h"
#include "core/programtime.h"
#include "host/mainwindow.h"
#include "options/inifile.h"
#include "options/paths.h"
#include "savers/displayoptions.h"
#include "savers/pictures.h"
#include "saverwindow/runmode.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kPeriod = std::chrono::milliseconds(25);

struct TPictureFolder {
  std::string Dir, Folder;
  TPictureFolder() {
    char tmpl[] = "/tmp/plurix-picbench-XXXXXX";
    Dir = mkdtemp(tmpl);
    Folder = Dir + "/pics/";
    std::string cmd = "mkdir -p '" + Folder + "'";
    if (std::system(cmd.c_str()) != 0) std::abort();
    // A photograph's worth of detail: smooth colour fields with noise, 6000 × 4000.
    TDBitmap b;
    b.SetSize(6000, 4000, clNone);
    TColor c[4] = {0x3060C0, 0xC08020, 0x20A040, clBlack};
    b.GenerateRGB(gfFade2x, c, ef16);
    b.Rand(0, 0, 5999, 3999, 24);
    std::string big = Folder + "b_big.jpg";
    int32_t q = -90;
    if (!b.SaveToFileEx(big, q)) std::abort();
    TDBitmap s;
    s.SetSize(640, 480, 0x808080);
    std::string small = Folder + "a_small.png";
    q = 0;
    if (!s.SaveToFileEx(small, q)) std::abort();
  }
  ~TPictureFolder() {
    std::string cmd = "rm -rf '" + Dir + "'";
    if (std::system(cmd.c_str()) != 0) {
    }
  }
  static TPictureFolder& Get() {
    static TPictureFolder f;
    return f;
  }
};

struct TChangeFigures {
  double MaxFrameMs = 0, ChangeMs = 0;
  int Frames = 0;
  // The longest frame while the shown picture stays (the next one being read) and while the new
  // one moves in.
  double MaxShowFrameMs = 0, MaxMoveFrameMs = 0;
  // Every frame's time, and the longest frame's processor time on the saver's own thread (what
  // the saver itself spent, without waiting for the renderer's threads or for other processes).
  std::vector<double> FrameMs;
  double MaxThreadCpuMs = 0;
};

double ThreadCpuMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// One saver window showing the small picture; RunChange waits out its display time and runs
// frames until the big picture has moved in completely.
struct TPicturesBench {
  std::unique_ptr<TfMain> Window;
  TPicturesSaver* Saver = nullptr;
  int DisplayTime;
  TPicturesBench(TPictureLoading Loading, int DisplayTime) : DisplayTime(DisplayTime) {
    TPictureFolder& f = TPictureFolder::Get();
    setenv("HOME", f.Dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (f.Dir + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (f.Dir + "/.local/share").c_str(), 1);
    std::string err;
    InitializePaths(err);
    MainIniFileName = f.Dir + "/bench.ini";
    CreateMainIni();
    for (const char* o : {"ViewFPS", "ViewDateAndTime", "ViewRunTime", "FullScreen"})
      MainIni->WriteNum(DisplayOptionsSection, o, int32_t(0));
    // The window starts with the stored mode (Blank), not a random saver of its own choice.
    MainIni->WriteNum(DisplayOptionsSection, "StartupSaver", int32_t(0));
    MainIni->WriteString(PicturesOptionsSection, "PicturesDirectory", f.Folder);
    MainIni->WriteString(PicturesOptionsSection, "ChangeType", "Ascending");
    MainIni->WriteNum(PicturesOptionsSection, "DisplayTime", int32_t(DisplayTime));
    MainIni->WriteNum(PicturesOptionsSection, "ChangeTime", int32_t(500));
    RunMode = rmExecuteSaver;
    SetPictureLoading(Loading);
    Window = std::make_unique<TfMain>(0);
    Window->resize(0, 0, 1920, 1080);
    Window->SwitchMode(smPictures);
    Saver = static_cast<TPicturesSaver*>(Window->Saver.get());
    Saver->FinishLoading();
  }
  ~TPicturesBench() {
    Window->Closing = true;
    Window.reset();
    FreePicturesFileList();
    FreeMainIni();
    SetPictureLoading(plBackground);
  }
  void Paint() {
    Window->MakeCurrent();
    Window->ResizeScene();
    Window->Paint();
    glFinish();
  }
  // Frames at the kept period until the phase is Phase.
  void FramesUntil(int Phase, TChangeFigures* Figures) {
    auto next = Clock::now();
    while (Saver->PictType != Phase) {
      std::this_thread::sleep_until(next);
      next += kPeriod;
      auto t0 = Clock::now();
      const double c0 = ThreadCpuMs();
      Saver->Step();
      Paint();
      double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      if (Figures) {
        Figures->FrameMs.push_back(ms);
        Figures->MaxThreadCpuMs = std::max(Figures->MaxThreadCpuMs, ThreadCpuMs() - c0);
        Figures->MaxFrameMs = std::max(Figures->MaxFrameMs, ms);
        double& phaseMax = Phase == 1 ? Figures->MaxMoveFrameMs : Figures->MaxShowFrameMs;
        phaseMax = std::max(phaseMax, ms);
        ++Figures->Frames;
      }
    }
  }
  // Brings the small picture on and measures the change to the big one: the longest frame from
  // the end of the move-in (where the big picture is asked for) on, and the time from the end of
  // the display time until the big picture has moved in to full size.
  TChangeFigures RunChange() {
    // Start over at the small picture so that each change goes to the big one.
    PicturesFileList()->SetFileNames({"a_small.png"});
    Saver->Initialize();
    Saver->FinishLoading();
    FramesUntil(1, nullptr);  // the small picture moves in
    TChangeFigures f;
    FramesUntil(2, &f);       // it settles; the frame that ends this asks for the big one
    auto shown = Clock::now();
    FramesUntil(0, &f);       // the display time, and the big picture's arrival
    FramesUntil(1, &f);       // the big picture moves in to full size
    f.ChangeMs = std::chrono::duration<double, std::milli>(Clock::now() - shown).count() - DisplayTime;
    return f;
  }
};

void RunChanges(benchmark::State& State, TPictureLoading Loading, int DisplayTime) {
  TPicturesBench b(Loading, DisplayTime);
  double worst = 0, change = 0, worstShow = 0, worstMove = 0, worstCpu = 0;
  int frames = 0, n = 0;
  std::vector<double> all;
  for (auto _ : State) {
    TChangeFigures f = b.RunChange();
    State.SetIterationTime(f.ChangeMs / 1000);
    worst = std::max(worst, f.MaxFrameMs);
    worstShow = std::max(worstShow, f.MaxShowFrameMs);
    worstMove = std::max(worstMove, f.MaxMoveFrameMs);
    worstCpu = std::max(worstCpu, f.MaxThreadCpuMs);
    all.insert(all.end(), f.FrameMs.begin(), f.FrameMs.end());
    change += f.ChangeMs;
    frames += f.Frames;
    ++n;
  }
  State.counters["max_frame_ms"] = worst;
  State.counters["max_show_ms"] = worstShow;
  State.counters["max_movein_ms"] = worstMove;
  State.counters["max_thread_cpu_ms"] = worstCpu;
  std::sort(all.begin(), all.end());
  State.counters["p95_frame_ms"] = all.empty() ? 0 : all[all.size() * 95 / 100];
  State.counters["frames_over_60ms"] = double(std::count_if(all.begin(), all.end(), [](double v) { return v > 60; }));
  State.counters["change_ms"] = change / std::max(n, 1);
  State.counters["frames"] = double(frames) / std::max(n, 1);
  State.SetLabel(Loading == plBackground ? "worker; goal: no frame > 60 ms" : "peer: read in the frame");
}

// Display time 0: the decode runs during the change itself (the hardest case for the worker).
void BM_ChangeTo24MPJpeg_Worker_Display0(benchmark::State& State) { RunChanges(State, plBackground, 0); }
// The default display time of 2 s: the decode is done while the previous picture shows.
void BM_ChangeTo24MPJpeg_Worker_Display2000(benchmark::State& State) { RunChanges(State, plBackground, 2000); }
void BM_ChangeTo24MPJpeg_ReadInFrame_Display0(benchmark::State& State) { RunChanges(State, plWait, 0); }
BENCHMARK(BM_ChangeTo24MPJpeg_Worker_Display0)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeTo24MPJpeg_Worker_Display2000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeTo24MPJpeg_ReadInFrame_Display0)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The reading alone: the saver's (scaled decode, reduction, byte order) and the bitmap layer's
// whole-picture load followed by GLSetSize.
void BM_Read24MPJpeg_Saver(benchmark::State& State) {
  const std::string name = TPictureFolder::Get().Folder + "b_big.jpg";
  for (auto _ : State) benchmark::DoNotOptimize(ReadPictureForGL(name));
}
void BM_Read24MPJpeg_WholeLoadAndGLSetSize(benchmark::State& State) {
  const std::string name = TPictureFolder::Get().Folder + "b_big.jpg";
  for (auto _ : State) {
    TDBitmap b;
    b.LoadFromFileEx(name);
    b.GLSetSize();
    benchmark::DoNotOptimize(b.Data());
  }
}
// What the frame that picks the next picture spends on the usage file (written by the file
// class's protected rewrite), for a folder of Files pictures.
void BM_SelectNextAndSaveUsage(benchmark::State& State) {
  TPicturesBench b(plWait, 2000);
  TFileList& l = *PicturesFileList();
  for (auto _ : State) l.SelectNewFileNames(1);
  State.SetLabel(std::to_string(l.Count()) + " files, " + std::to_string(l.WDCount()) + " records");
}
BENCHMARK(BM_SelectNextAndSaveUsage)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK(BM_Read24MPJpeg_Saver)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Read24MPJpeg_WholeLoadAndGLSetSize)->Unit(benchmark::kMillisecond)->Iterations(5);
}  // namespace

BENCHMARK_MAIN();
