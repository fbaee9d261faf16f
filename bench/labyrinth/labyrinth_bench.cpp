// Labyrinth frame time at 1920 × 1080 through the render path (headless EGL, frame read back),
// with the cells drawn from the cached scene and block by block, beside a plain OpenGL loop that
// draws the same 26 × 26 blocks in the same context and reads the frame back the same way.
#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/random.h"
#include "host/mainwindow.h"
#include "options/paths.h"
#include "platform/platform.h"
#include "savers/displayoptions.h"
#include "savers/labyrinth.h"
#include "savers/labyrinth_scene.h"
#include "saverwindow/runmode.h"

namespace {
constexpr int Width = 1920, Height = 1080;
constexpr int64_t FrameNs = 40000000;  // 25 frames per second

// One saver window at 1920 × 1080 with the Labyrinth, its wall pictures from the build folder,
// a fixed maze and no overlay (the overlay's cost is measured with the runtime figures).
struct TLabWindow {
  int64_t Ns = 1000000000;
  std::unique_ptr<TfMain> W;
  TLabWindow() {
    SetPerformanceCounterSource([this] { return Ns; }, 1000000000);
    RunMode = rmExecuteSaver;
    GraphDir = (std::filesystem::path(PLURIX_EXE).parent_path() / "Graphics").string() + "/";
    LockRandomSeed(true, 2024);
    W = std::make_unique<TfMain>(0);
    DisplayParams[doFullScreen].Num = 0;
    for (auto o : {doViewFPS, doViewDateAndTime, doViewRunTime}) DisplayParams[o].Num = 0;
    W->resize(0, 0, Width, Height);
    W->SwitchMode(smLabirinth);
  }
  ~TLabWindow() {
    W->Closing = true;
    W.reset();
    LockRandomSeed(false, 0);
    SetPerformanceCounterSource(nullptr, 0);
  }
  TLabirinthSaver& Saver() { return static_cast<TLabirinthSaver&>(*W->Saver); }
  // What the window does on a timer tick: the clock moves on, the walker steps, the camera turns.
  void Tick() {
    Ns += FrameNs;
    Saver().ElapsedTime = FrameNs;
    Saver().Clock += FrameNs;
    Saver().Step();
    Saver().SetCamera();
  }
};

// The share of pixels that differ by more than Tolerance steps between the two ways of drawing
// the cells, over a few frames along the camera's circle.
double DifferingShare(TLabWindow& L, int Tolerance) {
  std::vector<uint8_t> a, b;
  size_t n = 0, all = 0;
  for (int f = 0; f < 8; ++f) {
    for (int i = 0; i < 25; ++i) L.Tick();
    L.Saver().CellDrawing = cdImmediate;
    L.W->RenderFrame(a);
    L.Saver().CellDrawing = cdCached;
    L.W->RenderFrame(b);
    for (size_t p = 0; p < a.size(); p += 4) {
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[p + c]) - int(b[p + c])));
      n += d > Tolerance;
    }
    all += a.size() / 4;
  }
  return all ? double(n) / double(all) : 0;
}

void SaverFrame(benchmark::State& state, TCellDrawing Drawing) {
  TLabWindow L;
  std::vector<uint8_t> rgba;
  if (Drawing == cdCached) {
    // The picture check beside the timing: unlit the frames agree but for edge pixels; lit,
    // the driver splits quads differently for the two ways, which moves shades a few steps.
    DisplayParams[doLights].Num = 0;
    state.counters["unlit_differing_pct"] = 100 * DifferingShare(L, 2);
    DisplayParams[doLights].Num = 1;
    state.counters["lit_differing_over_12_pct"] = 100 * DifferingShare(L, 12);
  }
  L.Saver().CellDrawing = Drawing;
  for (auto _ : state) {
    L.Tick();
    if (!L.W->RenderFrame(rgba)) {
      state.SkipWithError("no OpenGL");
      break;
    }
    benchmark::DoNotOptimize(rgba.data());
  }
  if (Drawing == cdCached) {
    // Quads of the last frame, against 5 per wall block and 1 per floor cell block by block.
    const TMazeScene::TStats& sent = L.Saver().Scene().LastStats();
    state.counters["quads_sent"] = sent.Floors + sent.Sides + sent.Tops;
  }
}

// Reads the frame as the render path does: finish, read, turn the rows top-down.
void ReadBack(std::vector<uint8_t>& Up, std::vector<uint8_t>& RGBA) {
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Up.data());
  RGBA.resize(Up.size());
  for (int y = 0; y < Height; ++y)
    std::copy_n(&Up[size_t(Height - 1 - y) * Width * 4], size_t(Width) * 4, &RGBA[size_t(y) * Width * 4]);
  benchmark::DoNotOptimize(RGBA.data());
}

// The floor under every figure here: clearing the frame and reading it back.
void ClearAndReadBack(benchmark::State& state) {
  TLabWindow L;
  std::vector<uint8_t> up(size_t(Width) * Height * 4), rgba;
  for (auto _ : state) {
    if (!L.W->MakeCurrent()) {
      state.SkipWithError("no OpenGL");
      break;
    }
    glClearColor(0.2f, 0.2f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ReadBack(up, rgba);
  }
}

// The peer: the plain loop an OpenGL program would write for the same blocks, with the same
// projection, camera, lamp, textures and colours, one glBegin/glEnd per face, no saver around it.
void PlainBlocks(benchmark::State& state) {
  TLabWindow L;
  std::vector<uint8_t> rgba;
  L.W->RenderFrame(rgba);  // uploads the saver's textures, which the loop borrows
  const TLab& lab = L.Saver().Lab;
  const GLuint brick = L.Saver().TexLab[0];
  std::vector<uint8_t> up(size_t(Width) * Height * 4);
  for (auto _ : state) {
    L.Tick();
    TLabirinthSaver& s = L.Saver();
    if (!L.W->MakeCurrent()) {
      state.SkipWithError("no OpenGL");
      break;
    }
    glViewport(0, 0, Width, Height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, double(Width) / Height, 0.1, 100000);
    gluLookAt(s.UserX, s.UserY, s.UserZ, s.UserX + std::sin(s.UserAngleXZ), s.UserY + s.UserAngleY,
              s.UserZ - std::cos(s.UserAngleXZ), 0, 1, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.2f, 0.2f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_COLOR_MATERIAL);
    const float lamp[4] = {s.UserX - std::sin(s.UserAngleXZ), s.UserY, s.UserZ + std::cos(s.UserAngleXZ), 1};
    const float spot[4] = {std::sin(s.UserAngleXZ) / 10, 0, -std::cos(s.UserAngleXZ) / 10, 0};
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, lamp);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 40);
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 8);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, spot);
    glColor3ub(200, 120, 120);
    for (int c = 0; c < LabSize; ++c)
      for (int r = 0; r < LabSize; ++r) {
        const float x = 2.0f * r, z = 2.0f * c;
        if (LabCell(lab, r, c) == lfFloor) {
          glBegin(GL_QUADS);
          glNormal3f(0, -1, 0);
          glVertex3f(x + 1, 0, z - 1);
          glVertex3f(x - 1, 0, z - 1);
          glVertex3f(x - 1, 0, z + 1);
          glVertex3f(x + 1, 0, z + 1);
          glEnd();
          continue;
        }
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, brick);
        glBegin(GL_QUADS);
        glNormal3f(0, 0, 1);
        glTexCoord2f(0, 0), glVertex3f(x + 1, 2, z + 1);
        glTexCoord2f(1, 0), glVertex3f(x - 1, 2, z + 1);
        glTexCoord2f(1, 1), glVertex3f(x - 1, 0, z + 1);
        glTexCoord2f(0, 1), glVertex3f(x + 1, 0, z + 1);
        glNormal3f(0, 0, -1);
        glTexCoord2f(0, 0), glVertex3f(x + 1, 2, z - 1);
        glTexCoord2f(1, 0), glVertex3f(x + 1, 0, z - 1);
        glTexCoord2f(1, 1), glVertex3f(x - 1, 0, z - 1);
        glTexCoord2f(0, 1), glVertex3f(x - 1, 2, z - 1);
        glNormal3f(-1, 0, 0);
        glTexCoord2f(0, 0), glVertex3f(x - 1, 2, z + 1);
        glTexCoord2f(1, 0), glVertex3f(x - 1, 2, z - 1);
        glTexCoord2f(1, 1), glVertex3f(x - 1, 0, z - 1);
        glTexCoord2f(0, 1), glVertex3f(x - 1, 0, z + 1);
        glNormal3f(1, 0, 0);
        glTexCoord2f(0, 0), glVertex3f(x + 1, 2, z + 1);
        glTexCoord2f(1, 0), glVertex3f(x + 1, 0, z + 1);
        glTexCoord2f(1, 1), glVertex3f(x + 1, 0, z - 1);
        glTexCoord2f(0, 1), glVertex3f(x + 1, 2, z - 1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        glBegin(GL_QUADS);
        glNormal3f(0, 1, 0);
        glVertex3f(x - 1, 2, z - 1);
        glVertex3f(x - 1, 2, z + 1);
        glVertex3f(x + 1, 2, z + 1);
        glVertex3f(x + 1, 2, z - 1);
        glEnd();
      }
    ReadBack(up, rgba);
  }
}
}  // namespace

static void BM_LabyrinthFrameCached1080p(benchmark::State& s) { SaverFrame(s, cdCached); }
static void BM_LabyrinthFrameBlockByBlock1080p(benchmark::State& s) { SaverFrame(s, cdImmediate); }
static void BM_PlainGLBlocks1080p(benchmark::State& s) { PlainBlocks(s); }
static void BM_ClearAndReadBack1080p(benchmark::State& s) { ClearAndReadBack(s); }
// The drawing runs on the renderer's threads: wall-clock time is the figure; the CPU column is
// the whole process's processor time per frame, which other load on the machine moves less.
BENCHMARK(BM_LabyrinthFrameCached1080p)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_LabyrinthFrameBlockByBlock1080p)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_PlainGLBlocks1080p)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_ClearAndReadBack1080p)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime()->MeasureProcessCPUTime();

BENCHMARK_MAIN();
