// Helpers of the OpenGL saver tests: a headless saver window per test, frames read back as
// pixels, and a record of the random draws a step is going to make.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "host/mainwindow.h"
#include "options/inifile.h"
#include "options/paths.h"
#include "savers/displayoptions.h"
#include "saverwindow/runmode.h"
#include "testsupport.h"

// Counter ticks per second (the platform's nanoseconds).
inline constexpr int64_t Second = 1000000000;

struct TFrame {
  int W = 0, H = 0;
  std::vector<uint8_t> RGBA;  // rows top-down
  const uint8_t* At(int X, int Y) const { return &RGBA[(size_t(Y) * size_t(W) + size_t(X)) * 4]; }
  bool Black(int X, int Y) const {
    const uint8_t* p = At(X, Y);
    return p[0] < 8 && p[1] < 8 && p[2] < 8;
  }
  // Pixels whose R, G, B lie within Tolerance of (R, G, B).
  int Count(int R, int G, int B, int Tolerance) const {
    int n = 0;
    for (size_t i = 0; i < RGBA.size(); i += 4)
      if (std::abs(RGBA[i] - R) <= Tolerance && std::abs(RGBA[i + 1] - G) <= Tolerance &&
          std::abs(RGBA[i + 2] - B) <= Tolerance)
        ++n;
    return n;
  }
  int NonBlack() const { return W * H - Count(0, 0, 0, 7); }
  // Centre of the pixels near a colour (X, Y), or (-1, -1) when there is none.
  std::pair<double, double> Centre(int R, int G, int B, int Tolerance) const {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const uint8_t* p = At(x, y);
        if (std::abs(p[0] - R) <= Tolerance && std::abs(p[1] - G) <= Tolerance && std::abs(p[2] - B) <= Tolerance) {
          sx += x, sy += y, ++n;
        }
      }
    return n ? std::make_pair(sx / n, sy / n) : std::make_pair(-1.0, -1.0);
  }
};

struct GLSaverTest : ::testing::Test {
  TTempDir dir;
  std::unique_ptr<TfMain> window;

  void SetUp() override {
    RunMode = rmExecuteSaver;
    OpenTestSettings(dir);
  }
  void TearDown() override {
    window.reset();
    FreeMainIni();
    RunMode = rmNone;
  }
  // A headless window of W × H running the saver of Mode, without the overlay.
  TSaver& Start(TSaverMode Mode, int W = 320, int H = 240) {
    window = std::make_unique<TfMain>(0);
    window->resize(0, 0, W, H);
    for (auto o : {doViewFPS, doViewDateAndTime, doViewRunTime}) DisplayParams[o].Num = 0;
    window->SwitchMode(Mode);
    return *window->Saver;
  }
  template <class T>
  T& Saver() {
    return dynamic_cast<T&>(*window->Saver);
  }
  // One step of the window's saver with the frame time Elapsed, as a timer tick would make it.
  void StepBy(int64_t Elapsed) {
    TSaver& s = *window->Saver;
    s.ElapsedTime = Elapsed;
    s.Clock += Elapsed;
    s.Step();
  }
  TFrame Frame() {
    TFrame f;
    f.W = window->ClientWidth();
    f.H = window->ClientHeight();
    EXPECT_TRUE(window->RenderFrame(f.RGBA));
    EXPECT_EQ(f.RGBA.size(), size_t(f.W) * size_t(f.H) * 4);
    if (f.RGBA.size() != size_t(f.W) * size_t(f.H) * 4) f.RGBA.assign(size_t(f.W) * size_t(f.H) * 4, 0);
    return f;
  }
};

// The next N values Draw will return from a generator seeded with Seed; the generator is then
// seeded again, so the code under test makes the same draws.
inline std::vector<int32_t> UpcomingDraws(uint64_t Seed, int N, const std::function<int32_t()>& Draw) {
  SetRandSeed(Seed);
  std::vector<int32_t> v(size_t(N), 0);
  for (auto& d : v) d = Draw();
  SetRandSeed(Seed);
  return v;
}
