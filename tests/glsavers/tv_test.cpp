// TV: the noise chain and its draw bounds, the alternating rows, the camera, and the screen on
// real pixels (position, orientation, grey noise with both parities).
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "glsavers.h"
#include "savers/tv.h"

namespace {
const uint8_t* Pixel(const TTVSaver& s, int X, int Y) { return &s.Tex[(size_t(Y) * TVWidth + size_t(X)) * 4]; }

// Whether every row of one parity holds (g, g, g, 255) and every row of the other is as in Old.
void ExpectRows(const TTVSaver& s, int Parity, const std::vector<uint8_t>& Old, bool Changed) {
  for (int y = 0; y < TVHeight; ++y) {
    const size_t row = size_t(y) * TVWidth * 4;
    if (y % 2 == Parity) {
      for (int x = 0; x < TVWidth; ++x) {
        const uint8_t* p = Pixel(s, x, y);
        ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && p[3] == 255) << x << "," << y;
      }
      if (Changed) {
        EXPECT_NE(std::memcmp(&s.Tex[row], &Old[row], TVWidth * 4), 0) << y;
      }
    } else {
      ASSERT_EQ(std::memcmp(&s.Tex[row], &Old[row], TVWidth * 4), 0) << y;
    }
  }
}
}  // namespace

TEST_F(GLSaverTest, TVRefreshesTheRowsOfTheTimersParity) {
  auto& s = dynamic_cast<TTVSaver&>(Start(smTV));
  EXPECT_TRUE(s.Mode2D);
  std::vector<uint8_t> old(s.Tex, s.Tex + sizeof s.Tex);
  EXPECT_EQ(std::count(old.begin(), old.end(), 0), ptrdiff_t(old.size()));  // black until the first step
  struct {
    uint32_t timerCount;
    int parity;
  } steps[] = {{6, 0}, {7, 1}, {9, 1}, {10, 0}};
  for (auto& st : steps) {
    window->DTimer.TimerCount = st.timerCount;
    StepBy(Second / 25);
    ExpectRows(s, st.parity, old, true);
    old.assign(s.Tex, s.Tex + sizeof s.Tex);
  }
  s.Initialize();  // a restart keeps the picture
  EXPECT_EQ(std::memcmp(s.Tex, old.data(), old.size()), 0);
  s.SetCamera();
  EXPECT_EQ(s.UserX, 0);
  EXPECT_EQ(s.UserY, 0);
  EXPECT_EQ(s.UserZ, 2);
  EXPECT_EQ(s.UserAngleXZ, 0);
  EXPECT_EQ(s.UserAngleY, 0);
}

TEST_F(GLSaverTest, TVNoiseFlipsBitsBelowEachValueOr128) {
  auto& s = dynamic_cast<TTVSaver&>(Start(smTV));
  for (uint32_t parity : {0u, 1u}) {
    // The first value comes from a draw below 256; then each pixel is the one before it with
    // the bits of a draw below (previous or 128) flipped, along the rows in order.
    const uint32_t first = uint32_t(UpcomingDraws(40 + parity, 1, [] { return Random(256); })[0]);
    s.Noise(parity);
    uint32_t prev = first;
    int high = 0, crossings = 0;
    for (int y = int(parity); y < TVHeight; y += 2)
      for (int x = 0; x < TVWidth; ++x) {
        const uint32_t a = Pixel(s, x, y)[0];
        ASSERT_LT(a ^ prev, prev | 128) << x << "," << y;
        high += a >= 128;
        crossings += (a >= 128) != (prev >= 128);
        prev = a;
      }
    // Bounds above 128 let the values cross between the dark and the bright half.
    EXPECT_GT(high, TVWidth * TVHeight / 2 / 8);
    EXPECT_GT(crossings, 1000);
  }
}

TEST_F(GLSaverTest, TVFrameShowsGreyNoiseOnA4To3Screen) {
  auto& s = dynamic_cast<TTVSaver&>(Start(smTV, 640, 480));
  window->DTimer.TimerCount = 0;
  StepBy(Second / 25);
  window->DTimer.TimerCount = 1;
  StepBy(Second / 25);
  TFrame f = Frame();
  // The screen is 32 × 24 units, 22.7 units in front of the eye: 0.9156 of the half height.
  const double half = 12 / (22.7 * std::tan(M_PI / 6));
  const double top = f.H / 2.0 * (1 - half), bottom = f.H / 2.0 * (1 + half);
  const double left = f.W / 2.0 - half * f.H / 2.0 * 4 / 3, right = f.W - left;
  double sum = 0, sum2 = 0;
  int n = 0;
  double darkestRow = 255;
  for (int y = int(top) + 3; y < int(bottom) - 3; ++y) {
    double rowSum = 0;
    for (int x = int(left) + 3; x < int(right) - 3; ++x) {
      const uint8_t* p = f.At(x, y);
      ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
      sum += p[0], sum2 += double(p[0]) * p[0], rowSum += p[0], ++n;
    }
    darkestRow = std::min(darkestRow, rowSum / (int(right) - int(left) - 6));
  }
  const double mean = sum / n, sd = std::sqrt(sum2 / n - mean * mean);
  EXPECT_GT(mean, 40);
  EXPECT_GT(sd, 20);
  // Both parities are filled: no screen row falls on a black texture row.
  EXPECT_GT(darkestRow, mean * 0.6);
  for (int y : {int(top) - 3, int(bottom) + 3})
    for (int x = 0; x < f.W; x += 7) ASSERT_TRUE(f.Black(x, y)) << x << "," << y;
  for (int x : {int(left) - 3, int(right) + 3})
    for (int y = 0; y < f.H; y += 7) ASSERT_TRUE(f.Black(x, y)) << x << "," << y;

  // Row 0 of the picture is at the bottom: a picture bright below and dark above.
  for (int y = 0; y < TVHeight; ++y)
    std::memset(&s.Tex[size_t(y) * TVWidth * 4], y < TVHeight / 2 ? 255 : 0, TVWidth * 4);
  TFrame g = Frame();
  EXPECT_GT(g.At(f.W / 2, int(bottom) - 20)[0], 200);
  EXPECT_LT(g.At(f.W / 2, int(top) + 20)[0], 30);
}

TEST_F(GLSaverTest, TVPictureReachesWhicheverTextureIsBoundWhateverItsSize) {
  // A texture of another size bound before a frame takes the picture whole; the frames after it
  // (which only replace its pixels) still show each new picture.
  auto& s = dynamic_cast<TTVSaver&>(Start(smTV, 320, 240));
  ASSERT_TRUE(window->MakeCurrent());
  GLuint other = 0;
  glGenTextures(1, &other);
  glBindTexture(GL_TEXTURE_2D, other);
  const std::vector<uint8_t> small(16 * 16 * 4, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, small.data());
  for (int value : {255, 0, 160}) {
    std::memset(s.Tex, value, sizeof s.Tex);
    TFrame f = Frame();
    EXPECT_NEAR(f.At(f.W / 2, f.H / 2)[0], value, 2) << value;
  }
  glDeleteTextures(1, &other);
}
