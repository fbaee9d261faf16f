// Rendering savers to files: the same settings give the same frames whenever they are rendered
// (the date and time are simulated too), and a GIF frame shows what the PNG of that frame shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "bitmap/dbitmap.h"
#include "options/inifile.h"
#include "savers/savermode.h"
#include "savers/savers.h"
#include "shell/render.h"
#include "testsupport.h"

namespace {
struct RenderTest : ::testing::Test {
  TTempDir dir;
  void SetUp() override { OpenTestSettings(dir, tgBuilt); }
  void TearDown() override { FreeMainIni(); }
  int Render(const std::string& Settings) {
    TRenderRequest r;
    std::string error;
    if (!ParseRenderRequest(Settings, r, error)) {
      ADD_FAILURE() << Settings << ": " << error;
      return -1;
    }
    return RunRender(r);
  }
};

// The mean of each channel over a block of the picture, as B, G, R.
struct TMeans {
  double C[3] = {0, 0, 0};
};
TMeans BlockMeans(const TDBitmap& B, int X0, int Y0, int Size) {
  TMeans m;
  int n = 0;
  for (int y = Y0; y < std::min(Y0 + Size, B.Height()); ++y)
    for (int x = X0; x < std::min(X0 + Size, B.Width()); ++x, ++n) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(B.GetPixelAddr(x, y));
      for (int c = 0; c < 3; ++c) m.C[c] += p[c];
    }
  for (double& c : m.C) c /= std::max(n, 1);
  return m;
}
}  // namespace

TEST_F(RenderTest, TheSameSettingsGiveTheSameFramesAtAnyTime) {
  // Run as a user runs it, one program per render. The overlay shows the date and the time of
  // day, the Clock its hands: both simulated; its frame rate and processor lines are measured
  // once a simulated second has passed (frame 26 on), also on the simulated clock.
  const std::string settings = "-Render=Clock,frames=30,size=240x180,overlay=1,out=";
  ASSERT_EQ(RunProgramWith({settings + dir.File("a/c.png")}), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the wall clock's second turns
  ASSERT_EQ(RunProgramWith({settings + dir.File("b/c.png")}), 0);
  for (const char* frame : {"c_00001.png", "c_00002.png", "c_00030.png"}) {
    const std::string a = dir.Read(std::string("a/") + frame), b = dir.Read(std::string("b/") + frame);
    ASSERT_GT(a.size(), 100u);
    EXPECT_TRUE(a == b) << frame << " differs between two renders";
  }
  // Another date is another frame; a date that does not exist is refused.
  ASSERT_EQ(RunProgramWith({settings + dir.File("d/c.png") + ",date=2024-02-29,time=12:00"}), 0);
  EXPECT_FALSE(dir.Read("d/c_00001.png") == dir.Read("a/c_00001.png"));
  TRenderRequest r;
  std::string error;
  EXPECT_FALSE(ParseRenderRequest("Clock,date=2023-02-29", r, error));
  EXPECT_FALSE(ParseRenderRequest("Clock,date=2024-13-01", r, error));
  EXPECT_FALSE(ParseRenderRequest("Clock,date=24-1-1x", r, error));
  ASSERT_TRUE(ParseRenderRequest("Clock,date=2024-02-29,time=23:59:59", r, error)) << error;
  EXPECT_EQ(r.Year, 2024);
  EXPECT_EQ(r.Day, 29);
  EXPECT_EQ(r.Second, 59);
  // In this process: the render leaves the real clock behind it.
  ASSERT_EQ(Render("Clock,frames=1,size=32x24,out=" + dir.File("e/c.png")), 0);
  EXPECT_FALSE(SaverDateTimeSimulated());
}

TEST_F(RenderTest, EverySaversGifFrameShowsWhatItsPngShows) {
  const int W = 96, H = 72, Block = 8;
  for (int m = 0; m < SaverModeCount; ++m) {
    const std::string name = SaverModeNames[m];
    SCOPED_TRACE(name);
    const std::string settings = name + ",frames=1,size=96x72,overlay=0,out=" + dir.File(name);
    ASSERT_EQ(Render(settings + ".png"), 0);
    ASSERT_EQ(Render(settings + ".gif"), 0);
    TDBitmap png, gif;
    ASSERT_TRUE(png.LoadFromFileEx(dir.File(name + "_00001.png")));
    ASSERT_TRUE(gif.LoadFromFileEx(dir.File(name + ".gif")));
    ASSERT_EQ(gif.Width(), W);
    ASSERT_EQ(gif.Height(), H);
    // Dithering moves single pixels; the colours of every 8 x 8 block must stay.
    double worst = 0, total = 0;
    int blocks = 0;
    for (int y = 0; y < H; y += Block)
      for (int x = 0; x < W; x += Block, ++blocks) {
        const TMeans a = BlockMeans(png, x, y, Block), b = BlockMeans(gif, x, y, Block);
        for (int c = 0; c < 3; ++c) {
          const double d = std::abs(a.C[c] - b.C[c]);
          worst = std::max(worst, d);
          total += d;
        }
      }
    EXPECT_LE(worst, 16.0) << "a block's colour changed";
    EXPECT_LE(total / (3 * blocks), 3.0) << "the frame's colours changed";
  }
}
