// The base form without a display: every background paints through the same sequence into a
// headless OpenGL context or the back-buffer bitmap, and the frame can be read back.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include "platform/glyphfont.h"
#include "saverwindow/form.h"
#include "saverwindow/workarea.h"

namespace {
class TTestForm : public TDForm {
 public:
  TTestForm() : TDForm(64, 48, "fTest") { end(); }
  int paints = 0;
  std::function<void(TTestForm&)> OnPaint;
  void FormPaint() override {
    ++paints;
    if (OnPaint) OnPaint(*this);
  }
};

uint32_t PixelAt(const std::vector<uint8_t>& rgba, int w, int x, int y) {
  const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}
}  // namespace

TEST(FormHeadless, OpenGLBackgroundPaintsIntoTheHeadlessContext) {
  TTestForm f;
  f.SetBackground(baOpenGL);
  EXPECT_NE(f.FontBase(), 0u);
  EXPECT_TRUE(f.BackBitmap().Empty());  // no back buffer for plain OpenGL
  f.OnPaint = [](TTestForm&) {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  std::vector<uint8_t> px;
  ASSERT_TRUE(f.RenderFrame(px));
  ASSERT_EQ(px.size(), size_t(64 * 48 * 4));
  EXPECT_EQ(PixelAt(px, 64, 0, 0), 0xFF0000u);
  EXPECT_EQ(PixelAt(px, 64, 63, 47), 0xFF0000u);
}

TEST(FormHeadless, OpenGLBitmapShowsTheBackBufferTheRightWayUp) {
  TTestForm f;
  f.SetBackground(baOpenGLBitmap);
  ASSERT_EQ(f.BackBitmap().Width(), 64);
  EXPECT_TRUE(f.BackBitmap().ChangeRB);
  f.OnPaint = [](TTestForm& t) {
    t.BackBitmap().Bar(0, 0, 63, 47, 0x00FF00, ef16);
    t.BackBitmap().Bar(0, 0, 63, 9, 0x0000FF, ef16);  // top ten rows red
  };
  std::vector<uint8_t> px;
  ASSERT_TRUE(f.RenderFrame(px));
  EXPECT_EQ(PixelAt(px, 64, 5, 2), 0xFF0000u);
  EXPECT_EQ(PixelAt(px, 64, 5, 40), 0x00FF00u);
}

TEST(FormHeadless, BitmapBackgroundsAndSwitchingBack) {
  TTestForm f;
  f.SetBackground(baUser);
  EXPECT_FALSE(f.BackBitmap().ChangeRB);
  f.OnPaint = [](TTestForm& t) { t.BackBitmap().Bar(0, 0, 63, 47, 0xFF0000, ef16); };  // blue
  std::vector<uint8_t> px;
  ASSERT_TRUE(f.RenderFrame(px));
  EXPECT_EQ(PixelAt(px, 64, 10, 10), 0x0000FFu);
  f.SetBackground(baOpenGL);
  uint32_t lists = f.FontBase();
  EXPECT_NE(lists, 0u);
  f.SetBackground(baUser);
  EXPECT_EQ(f.FontBase(), 0u);
  f.SetBackground(baOpenGL);
  EXPECT_NE(f.FontBase(), 0u);  // context and lists made again
  f.SetBackground(baStandard);
  f.OnPaint = nullptr;
  ASSERT_TRUE(f.RenderFrame(px));
  EXPECT_EQ(PixelAt(px, 64, 1, 1), 0xF0F0F0u);  // the form colour
}

TEST(FormHeadless, ResizeFollowsInTheContextAndBitmap) {
  TTestForm f;
  f.SetBackground(baOpenGL);
  f.resize(0, 0, 100, 30);
  f.OnPaint = [](TTestForm&) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  std::vector<uint8_t> px;
  ASSERT_TRUE(f.RenderFrame(px));
  EXPECT_EQ(px.size(), size_t(100 * 30 * 4));
  EXPECT_EQ(PixelAt(px, 100, 99, 29), 0x0000FFu);
  f.resize(0, 0, 0, 30);
  EXPECT_FALSE(f.RenderFrame(px));  // a zero client size draws nothing
}

// The window-pixel reading gives the same frame as the RGBA one: the same rows top-down (an odd
// height keeps a middle row that is turned over onto itself), opaque whatever the frame's alpha,
// from the OpenGL frame and from both bitmap backgrounds.
TEST(FormHeadless, WindowPixelsAreTheFrameAsOpaqueWords) {
  for (TBackground b : {baOpenGL, baOpenGLBitmap, baUser}) {
    SCOPED_TRACE(int(b));
    TTestForm f;
    f.resize(0, 0, 37, 23);
    f.SetBackground(b);
    f.OnPaint = [b](TTestForm& t) {
      if (b == baOpenGL) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 37, 23);
        glClearColor(0.2f, 0.4f, 0.6f, 0.5f);  // half transparent
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, 20, 37, 3);  // the top three rows
        glClearColor(1, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(30, 11, 7, 1);  // the right end of the middle row
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
      } else {
        TDBitmap& m = t.BackBitmap();
        m.Bar(0, 0, 36, 22, 0x996633, ef16);
        m.Bar(0, 0, 36, 2, 0x0000FF, ef16);    // top three rows red
        m.Bar(30, 11, 36, 11, 0x00FF00, ef16);  // the right end of the middle row green
      }
    };
    std::vector<uint8_t> rgba;
    std::vector<uint32_t> words;
    ASSERT_TRUE(f.RenderFrame(rgba));
    ASSERT_TRUE(f.RenderWindowPixels(words));
    ASSERT_EQ(words.size(), size_t(37 * 23));
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x)
        ASSERT_EQ(words[size_t(y) * 37 + size_t(x)], 0xFF000000u | PixelAt(rgba, 37, x, y)) << x << ", " << y;
    EXPECT_EQ(words[0], 0xFFFF0000u);
    EXPECT_EQ(words[11 * 37 + 36], 0xFF00FF00u);
    EXPECT_EQ(words[11 * 37 + 29], words[22 * 37]);
    EXPECT_NE(words[22 * 37], 0xFFFF0000u);
  }
}

// An OpenGL frame read a band of rows at a time (as the hack sends it) is the whole frame, each
// row in its place, whatever the band's height: one row, a height that does not divide the
// frame's (the last band then repeats rows), the whole frame; after a resize too. A band that
// is not sent stops the frame there.
TEST(FormHeadless, OpenGLFrameReadInBandsIsTheWholeFrame) {
  TTestForm f;
  f.SetBackground(baOpenGL);
  // Each row its own colour, each column its own shade of blue.
  f.OnPaint = [](TTestForm& t) {
    glEnable(GL_SCISSOR_TEST);
    for (int y = 0; y < t.h(); ++y)
      for (int x = 0; x < t.w(); x += 8) {
        glScissor(x, y, 8, 1);
        glClearColor(float(y) / 255.0f, float((y * 7) % 256) / 255.0f, float(x) / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
      }
    glDisable(GL_SCISSOR_TEST);
  };
  for (auto [w, h] : {std::pair{37, 23}, std::pair{64, 90}}) {
    f.resize(0, 0, w, h);
    std::vector<uint32_t> whole;
    ASSERT_TRUE(f.RenderWindowPixels(whole));
    for (int rows : {1, 5, 7, h}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " in bands of " + std::to_string(rows));
      const ptrdiff_t stride = (w + 3) * 4;  // rows wider than the frame
      std::vector<uint32_t> band(size_t(stride / 4) * size_t(rows), 0xDEADBEEFu);
      std::vector<uint32_t> got(whole.size(), 0);
      std::vector<int> tops;
      bool sent = false;
      ASSERT_TRUE(f.PaintWindowInBands(band.data(), stride, rows, [&](int Top) {
        tops.push_back(Top);
        for (int y = 0; y < rows; ++y)
          for (int x = 0; x < w; ++x)
            got[size_t(Top + y) * size_t(w) + size_t(x)] = band[size_t(y) * size_t(stride / 4) + size_t(x)] | 0xFF000000u;
        // The columns beyond the frame's width are not written.
        EXPECT_EQ(band[size_t(stride / 4) - 1], 0xDEADBEEFu);
        return true;
      }, sent));
      EXPECT_TRUE(sent);
      ASSERT_EQ(int(tops.size()), (h + rows - 1) / rows);
      EXPECT_EQ(tops.front(), 0);
      EXPECT_EQ(tops.back(), h - rows);  // the last band ends at the bottom
      for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(got[i], whole[i]) << "pixel " << i % size_t(w) << ", " << i / size_t(w);
    }
    std::vector<uint32_t> band(size_t(w) * size_t(h));
    bool sent = true;
    int calls = 0;
    EXPECT_FALSE(f.PaintWindowInBands(band.data(), w * 4, 3, [&](int) { return ++calls < 2; }, sent));
    EXPECT_FALSE(sent);
    EXPECT_EQ(calls, 2);
    for (int rows : {0, h + 1}) {
      EXPECT_FALSE(f.PaintWindowInBands(band.data(), w * 4, rows, [&](int) { return true; }, sent)) << rows;
      EXPECT_TRUE(sent);
    }
    EXPECT_FALSE(f.PaintWindowInBands(band.data(), (w - 1) * 4, 1, [&](int) { return true; }, sent));  // rows too narrow
  }
}

// The glyph lists are made when a frame first asks for them, after frames without text, and
// made again in a new context (the background switched away and back) and kept through a resize.
TEST(FormHeadless, GLTextDrawsWithTheFontLists) {
  if (!TGlyphFont::FormFont().Loaded()) GTEST_SKIP() << "no system font";
  TTestForm f;
  f.resize(0, 0, 200, 40);
  f.SetBackground(baOpenGL);
  bool text = false;
  f.OnPaint = [&text](TTestForm& t) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!text) return;
    glListBase(t.FontBase());
    DrawGLText(8, 8, "Frame Rate", 0xC0C0C0, clNone);
  };
  std::vector<uint8_t> px;
  ASSERT_TRUE(f.RenderFrame(px));
  text = true;
  for (const char* when : {"first text", "in a new context", "after a resize"}) {
    SCOPED_TRACE(when);
    if (std::string(when) == "in a new context") {
      f.SetBackground(baUser);
      f.SetBackground(baOpenGL);
    } else if (std::string(when) == "after a resize") {
      f.resize(0, 0, 200, 41);
    }
    ASSERT_TRUE(f.RenderFrame(px));
    int lit = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x)
        if (PixelAt(px, 200, x, y) == 0xC0C0C0u) {
          ++lit;
          EXPECT_GE(y, 6);   // below the top margin
          EXPECT_LE(y, 25);  // within one text line
        }
    EXPECT_GT(lit, 30);
  }
}

TEST(Placement, FitIntoWorkAreaAndCentre) {
  TRect work{0, 30, 1280, 1024};
  struct Case {
    TRect in, out;
  } cases[] = {
      {{100, 100, 300, 200}, {100, 100, 300, 200}},
      {{1200, 1000, 1400, 1100}, {1080, 924, 1280, 1024}},  // right and bottom first
      {{-50, 0, 150, 100}, {0, 30, 200, 130}},
      {{0, 0, 2000, 2000}, {0, 30, 2000, 2030}},  // larger than the area: left and top win
  };
  for (auto& c : cases) EXPECT_EQ(FitIntoWorkArea(c.in, work), c.out);
  EXPECT_EQ(CenterPoint(101, 51, {0, 0, 1000, 500}), (TPoint{449, 224}));
  EXPECT_EQ(TaskbarPositionOf({0, 0, 1280, 1024}, {0, 30, 1280, 1024}), 2);
  EXPECT_EQ(TaskbarPositionOf({0, 0, 1280, 1024}, {0, 0, 1280, 990}), 3);
  EXPECT_EQ(TaskbarPositionOf({0, 0, 1280, 1024}, {0, 0, 1280, 1024}), -1);
}
