// Preview loop: 40 ms steps of the bouncing icon drawn into the given X window.
#include "shell/preview.h"

#include <string>

#include "core/appicon.h"
#include "services/messages.h"

TPreviewBounce::TPreviewBounce(int32_t WindowWidth, int32_t WindowHeight)
    : W(WindowWidth + 1), H(WindowHeight + 1), X(W / 2 - 16), Y(H / 2 - 16) {
  // A picture too small for the icon to travel keeps it where it started.
  if (W - 33 <= 0) DX = 0;
  if (H - 33 <= 0) DY = 0;
}

void TPreviewBounce::Step() {
  if (X == 0 || X == W - 33) DX = -DX;
  if (Y == 0 || Y == H - 33) DY = -DY;
  X += DX;
  Y += DY;
}

void DrawPreviewFrame(const TPreviewBounce& B, const std::vector<uint32_t>& Icon, std::vector<uint32_t>& Pixels) {
  Pixels.assign(size_t(B.W) * size_t(B.H), 0);
  for (int iy = 0; iy < 32; ++iy) {
    int y = B.Y + iy;
    if (y < 0 || y >= B.H) continue;
    for (int ix = 0; ix < 32; ++ix) {
      int x = B.X + ix;
      if (x < 0 || x >= B.W) continue;
      uint32_t s = Icon[size_t(iy) * 32 + size_t(ix)];
      uint32_t a = s >> 24;
      // Over black: each channel scaled by alpha.
      uint32_t r = ((s >> 16) & 0xFF) * a / 255, g = ((s >> 8) & 0xFF) * a / 255, b = (s & 0xFF) * a / 255;
      Pixels[size_t(y) * size_t(B.W) + size_t(x)] = (r << 16) | (g << 8) | b;
    }
  }
}

void RunPreview(TWindowHandle Window, uint32_t WaitMs) {
  if (!Window) return;
  // The window may not exist yet, or not be shown yet (the settings dialog creates it and shows
  // it later): wait for it, but not for ever, so that a wrong id leaves no process behind.
  const int64_t start = PerformanceCounter();
  while (!IsWindowVisible(Window)) {
    if ((PerformanceCounter() - start) * 1000 / PerformanceFrequency() >= int64_t(WaitMs)) {
      LogAdd("The preview window " + std::to_string(Window) + " did not " +
                 (WindowExists(Window) ? "become visible" : "appear") + " within " + std::to_string(WaitMs / 1000) +
                 " seconds; the preview ends.",
             mlWarning);
      return;
    }
    ProcessPendingEvents();
    SleepMs(40);
  }
  TRect r;
  if (!GetWindowRect(Window, r)) return;
  TPreviewBounce b(r.Width(), r.Height());
  std::vector<uint32_t> icon = DrawApplicationIcon(32);
  std::vector<uint32_t> pixels;
  while (IsWindowVisible(Window)) {
    DrawPreviewFrame(b, icon, pixels);
    if (!PutWindowPixels(Window, 0, 0, b.W, b.H, pixels.data(), b.W * 4)) break;
    SleepMs(40);
    ProcessPendingEvents();
    b.Step();
  }
}
