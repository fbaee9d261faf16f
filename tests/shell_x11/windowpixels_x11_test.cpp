// Pictures put into a window land pixel for pixel, sent through the connection or through the
// shared-memory picture kept between calls, at any stride, after a change of size too, and so do
// pictures sent as the part that changed. One test, one server: the platform keeps one
// connection for the whole process.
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

  // A picture that differs from the last one only inside a part is sent as that part and the
  // window shows the new picture whole; where the window cannot hold the last picture (a new shared
  // picture after a change of size) the whole picture goes whatever part is named.
  {
    const struct {
      const char* What;
      int W, H;
      bool Shared;
      std::vector<TRect> Parts;  // what changed from the last picture; none for a whole picture
      uint32_t Seed;    // the changed pixels' seed (0: the last picture as it was)
    } puts[] = {
        {"shared, whole", 160, 120, true, {}, 1},
        {"shared, a part in the middle", 160, 120, true, {{30, 20, 90, 70}}, 2},
        {"shared, two parts, one reaching past the corner", 160, 120, true, {{0, 0, 20, 10}, {140, 100, 400, 300}}, 3},
        {"shared, an empty part", 160, 120, true, {{50, 50, 50, 80}}, 0},
        {"shared, another size: whole although a part is named", 100, 80, true, {{10, 10, 20, 20}}, 4},
        {"sent, two parts", 100, 80, false, {{0, 40, 100, 60}, {5, 70, 30, 80}}, 5},
    };
    std::vector<uint32_t> shown;  // the picture the window must show, 0xRRGGBB, W x H
    int sw = 0, sh = 0;
    for (const auto& p : puts) {
      // Parts are named for every put but the first.
      const bool named = !p.Parts.empty();
      const bool whole = !named || p.W != sw || p.H != sh;
      std::vector<uint32_t> pic(size_t(p.W) * size_t(p.H));
      uint32_t s = p.Seed;
      for (int y = 0; y < p.H; ++y)
        for (int x = 0; x < p.W; ++x) {
          bool inside = false;
          for (const TRect& r : p.Parts) inside = inside || (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom);
          uint32_t& v = pic[size_t(y) * p.W + x];
          v = (s = s * 1664525u + 1013904223u) >> 8;
          // Outside the part the picture is the last one (where there was one of this size).
          if (!whole && (!inside || p.Seed == 0)) v = shown[size_t(y) * p.W + x];
        }
      ASSERT_TRUE(PutWindowPixels(w, 0, 0, p.W, p.H, pic.data(), p.W * 4, p.Shared, named ? &p.Parts : nullptr))
          << p.What;
      XSync(d, False);
      shown = pic;
      sw = p.W, sh = p.H;
      const std::vector<uint32_t> got = Read(d, w, p.W, p.H);
      ASSERT_EQ(got.size(), pic.size()) << p.What;
      int wrong = 0;
      for (size_t i = 0; i < pic.size(); ++i) wrong += got[i] != (pic[i] & 0xFFFFFF);
      EXPECT_EQ(wrong, 0) << p.What;
    }
  }
  // A picture made in the shared picture itself goes without a copy and lands as it is.
  {
    int stride = 0;
    uint32_t* rows = SharedWindowPicture(w, 90, 60, stride);
    ASSERT_NE(rows, nullptr) << "the local server shares memory";
    ASSERT_GE(stride, 90 * 4);
    std::vector<uint32_t> want;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 90; ++x) {
        const uint32_t v = uint32_t(x * 2) << 16 | uint32_t(y * 4) << 8 | uint32_t((x + y) & 0xFF);
        reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(rows) + ptrdiff_t(y) * stride)[x] = v;
        want.push_back(v);
      }
    ASSERT_TRUE(PutWindowPixels(w, 0, 0, 90, 60, rows, stride, true));
    XSync(d, False);
    EXPECT_EQ(Read(d, w, 90, 60), want);
  }
  // A band of rows made in a shared picture of one band lands at the row it is sent to, and the
  // picture takes the next band as soon as the call returns; the rows below stay as they were.
  {
    int stride = 0;
    uint32_t* band = SharedWindowPicture(w, 200, 20, stride);
    ASSERT_NE(band, nullptr);
    std::vector<uint32_t> want = Read(d, w, 200, 150);
    for (int top : {0, 20, 40, 45}) {
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x) {
          const uint32_t v = uint32_t(top + y) << 16 | uint32_t(x) << 8 | 0x5A;
          reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(band) + ptrdiff_t(y) * stride)[x] = v;
          want[size_t(top + y) * 200 + size_t(x)] = v;
        }
      ASSERT_TRUE(PutSharedWindowRows(w, top, 20)) << top;
    }
    EXPECT_EQ(Read(d, w, 200, 150), want);
    EXPECT_FALSE(PutSharedWindowRows(w, 0, 21));  // more rows than the picture holds
    EXPECT_FALSE(PutSharedWindowRows(w, 0, 0));
    Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(d, gone);
    XSync(d, False);
    EXPECT_FALSE(PutSharedWindowRows(gone, 0, 20));
  }
  XDestroyWindow(d, w);
  XCloseDisplay(d);
}
