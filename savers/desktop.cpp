// The desktop copy: taken from the screen at once, or ahead on a thread of its own.
#include "savers/desktop.h"

#include <thread>

#include "platform/platform.h"

std::unique_ptr<TDBitmap> DesktopBitmap;
TRect DesktopRect;

namespace {
// The screen copied into a new bitmap; null when there is no display or the copy failed.
std::unique_ptr<TDBitmap> CaptureScreenBitmap(TRect& Rect) {
  auto bmp = std::make_unique<TDBitmap>();
  // 0x00RRGGBB words are B, G, R, 0 bytes: the bitmap's own order, so the rows go straight in.
  auto size = [&bmp](int Width, int Height) {
    bmp->SetSize(Width, Height, clNone);
    return bmp->Width() == Width && bmp->Height() == Height;
  };
  auto row = [&bmp](int Y) { return reinterpret_cast<uint32_t*>(bmp->GetPixelAddr(0, Y)); };
  if (!HasDisplay() || !CaptureScreen(Rect, size, row) || Rect.Width() <= 0 || Rect.Height() <= 0) return nullptr;
  return bmp;
}

// A copy taken ahead, while the program waits at start.
std::thread earlyCapture;
std::unique_ptr<TDBitmap> earlyBitmap;
TRect earlyRect;
}  // namespace

void StartEarlyDesktopCapture() {
  if (earlyCapture.joinable() || earlyBitmap) return;
  earlyCapture = std::thread([] { earlyBitmap = CaptureScreenBitmap(earlyRect); });
}

void FinishEarlyDesktopCapture() {
  if (earlyCapture.joinable()) earlyCapture.join();
}

bool CaptureDesktopBitmap() {
  FinishEarlyDesktopCapture();
  TRect r;
  std::unique_ptr<TDBitmap> bmp;
  if (earlyBitmap) {
    bmp = std::move(earlyBitmap);
    r = earlyRect;
  } else {
    bmp = CaptureScreenBitmap(r);
  }
  if (!bmp) return false;
  DesktopBitmap = std::move(bmp);
  DesktopRect = r;
  return true;
}
