// Shared by the Fader and Curves tests: a headless saver window under either presentation of
// the back bitmap, frames read back as pixels, and a desktop picture of known colours.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bitmap/dbitmap.h"
#include "host/mainwindow.h"
#include "options/inifile.h"
#include "options/paths.h"
#include "savers/displayoptions.h"
#include "saverwindow/runmode.h"
#include "testsupport.h"

// How the window shows its back bitmap: a plain copy (baUser) or glDrawPixels (baOpenGLBitmap).
enum TPresentation { prCopy, prOpenGL };

inline const char* PresentationName(const ::testing::TestParamInfo<TPresentation>& I) {
  return I.param == prCopy ? "Copy" : "OpenGL";
}

struct TRgb {
  int R, G, B;
  bool operator==(const TRgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const TRgb& c) { return o << "(" << c.R << ", " << c.G << ", " << c.B << ")"; }

struct TFrame {
  int W = 0, H = 0;
  std::vector<uint8_t> RGBA;
  TRgb At(int X, int Y) const {
    const uint8_t* p = &RGBA[(size_t(Y) * size_t(W) + size_t(X)) * 4];
    return {p[0], p[1], p[2]};
  }
};

// The desktop's colour at (X, Y): every pixel differs from its neighbours in every channel.
inline TRgb DesktopColor(int X, int Y) { return {(X * 7 + Y * 3) & 255, (Y * 11 + 40) & 255, (X * 5 + Y * 13 + 90) & 255}; }

// A stored pixel in a bitmap's byte order: B, G, R normally, R, G, B with ChangeRB.
inline uint32_t Stored(TRgb C, bool ChangeRB) {
  return ChangeRB ? uint32_t(C.R) | uint32_t(C.G) << 8 | uint32_t(C.B) << 16
                  : uint32_t(C.B) | uint32_t(C.G) << 8 | uint32_t(C.R) << 16;
}
inline TRgb Shown(uint32_t V, bool ChangeRB) {
  int b0 = V & 255, b1 = (V >> 8) & 255, b2 = (V >> 16) & 255;
  return ChangeRB ? TRgb{b0, b1, b2} : TRgb{b2, b1, b0};
}

struct BackBitmapTest : ::testing::TestWithParam<TPresentation> {
  TTempDir dir;
  std::unique_ptr<TfMain> window;

  void SetUp() override {
    RunMode = rmExecuteSaver;
    OpenTestSettings(dir);
  }
  void TearDown() override {
    window.reset();
    DesktopBitmap.reset();
    FreeMainIni();
    RunMode = rmNone;
  }
  bool OpenGL() const { return GetParam() == prOpenGL; }
  // The captured desktop, DW × DH at (DX, DY) of the screen, in the capture's own byte order.
  static void MakeDesktop(int DW, int DH, int DX = 0, int DY = 0) {
    auto d = std::make_unique<TDBitmap>();
    d->SetSize(DW, DH, clNone);
    for (int y = 0; y < DH; ++y)
      for (int x = 0; x < DW; ++x) d->GetPixelAddr(x, y)->Value = Stored(DesktopColor(x, y), false);
    DesktopBitmap = std::move(d);
    DesktopRect = {DX, DY, DX + DW, DY + DH};
  }
  // A W × H window at the screen's origin running Mode under the test's presentation.
  TSaver& Start(TSaverMode Mode, int W, int H) {
    // The window reads its display options when it is made (and converts the desktop then).
    for (const char* o : {"ViewFPS", "ViewDateAndTime", "ViewRunTime", "FullScreen"})
      MainIni->WriteNum(DisplayOptionsSection, o, int32_t(0));
    // The window starts with the stored mode (Blank), not a random saver of its own choice.
    MainIni->WriteNum(DisplayOptionsSection, "StartupSaver", int32_t(0));
    MainIni->WriteNum(DisplayOptionsSection, "DisableOpenGLForFaderAndCurves", int32_t(OpenGL() ? 0 : 1));
    window = std::make_unique<TfMain>(0);
    window->resize(0, 0, W, H);
    window->SwitchMode(Mode);
    if (Mode == smFader || Mode == smCurves) {
      EXPECT_EQ(window->Background(), OpenGL() ? baOpenGLBitmap : baUser);
    }
    return *window->Saver;
  }
  TFrame Frame() {
    TFrame f;
    f.W = window->ClientWidth();
    f.H = window->ClientHeight();
    EXPECT_TRUE(window->RenderFrame(f.RGBA));
    return f;
  }
};
