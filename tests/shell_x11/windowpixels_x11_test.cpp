// Pictures put into a window land pixel for pixel, sent through the connection or through the
// shared-memory picture kept between calls, at any stride, after a change of size too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "platform/platform.h"
#include "testsupport.h"
// Xlib last: its macros (None, Bool, Status) clash with names in gtest and in our headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
// Pixels of a rectangle of a window as 0xRRGGBB; empty when it cannot be read.
std::vector<uint32_t> Read(Display* D, Window W, int Width, int Height) {
  std::vector<uint32_t> px;
  XImage* img = XGetImage(D, W, 0, 0, unsigned(Width), unsigned(Height), AllPlanes, ZPixmap);
  if (!img) return px;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) px.push_back(uint32_t(XGetPixel(img, x, y) & 0xFFFFFF));
  XDestroyImage(img);
  return px;
}
}  // namespace

TEST(WindowPixelsX11, SentAndSharedPicturesLandPixelForPixel) {
  // A server of its own: another test's window on a shared server could cover this one.
  TPrivateXServer server;
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "needs a display (run under Xvfb)";
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 150, 0, 0, 0x000000);
  XMapWindow(d, w);
  XSync(d, False);
  XEvent e;
  XSelectInput(d, w, ExposureMask);
  for (int i = 0; i < 100 && !XCheckWindowEvent(d, w, ExposureMask, &e); ++i) usleep(10000);

  const struct {
    const char* What;
    int W, H, Extra;  // picture size and the stride's words beyond the width
    bool Shared;
    uint32_t Seed;
    bool BottomUp = false;  // rows lie bottom-up in memory: the top row last, a negative stride
  } puts[] = {
      {"sent", 200, 150, 0, false, 1},
      {"shared, first", 200, 150, 0, true, 2},
      {"shared again, the same picture reused", 200, 150, 0, true, 3},
      {"shared, another size and a wider stride", 120, 90, 7, true, 4},
      {"sent after shared", 200, 150, 3, false, 5},
      {"shared, bottom-up", 200, 150, 0, true, 6, true},
      {"sent, bottom-up with a wider stride", 120, 90, 5, false, 7, true},
  };
  for (const auto& p : puts) {
    const int stride = p.W + p.Extra;
    std::vector<uint32_t> pic(size_t(stride) * size_t(p.H));
    uint32_t s = p.Seed;
    for (auto& v : pic) v = (s = s * 1664525u + 1013904223u) >> 8;
    // Row y of the picture as the window must show it.
    auto row = [&](int y) { return &pic[size_t(p.BottomUp ? p.H - 1 - y : y) * stride]; };
    ASSERT_TRUE(PutWindowPixels(w, 0, 0, p.W, p.H, row(0), (p.BottomUp ? -stride : stride) * 4, p.Shared)) << p.What;
    XSync(d, False);
    const std::vector<uint32_t> got = Read(d, w, p.W, p.H);
    ASSERT_EQ(got.size(), size_t(p.W) * size_t(p.H)) << p.What;
    int wrong = 0;
    for (int y = 0; y < p.H; ++y)
      for (int x = 0; x < p.W; ++x) wrong += got[size_t(y) * p.W + x] != (row(y)[x] & 0xFFFFFF);
    EXPECT_EQ(wrong, 0) << p.What;
  }
  XDestroyWindow(d, w);
  XCloseDisplay(d);
}
