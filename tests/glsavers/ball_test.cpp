// Ball: start, motion with its wall bounds, colour cycle, slice counts, camera, and the lit
// room on real pixels.
#include <cmath>
#include <limits>

#include "core/colors.h"
#include "glsavers.h"
#include "savers/ball.h"

TEST_F(GLSaverTest, BallStartsAtTheCentreWithRandomSpeedsAndFacesIt) {
  auto& s = dynamic_cast<TBallSaver&>(Start(smBall));
  EXPECT_FALSE(s.Mode2D);
  const std::vector<int32_t> r = UpcomingDraws(11, 3, [] { return RandomM(10); });
  s.BallColor = 99;
  s.Initialize();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.Ball[i], 0);
    EXPECT_EQ(s.BallD[i], float(r[size_t(i)]));
  }
  EXPECT_EQ(s.BallColor, 0);
  s.Ball[0] = 3, s.Ball[1] = 4, s.Ball[2] = 0;
  s.SetCamera();
  EXPECT_EQ(s.UserX, 0);
  EXPECT_EQ(s.UserY, 0);
  EXPECT_EQ(s.UserZ, 0);
  EXPECT_FLOAT_EQ(s.UserAngleXZ, std::atan2(3.0f, 0.0f));
  EXPECT_FLOAT_EQ(s.UserAngleY, std::sin(4.0f / 5.0f));
}

TEST_F(GLSaverTest, BallBouncesWhereItsSurfacePassesAWall) {
  auto& s = dynamic_cast<TBallSaver&>(Start(smBall));
  const float limit = 9.3f, inside = std::nextafter(9.3f, 0.0f);
  struct {
    float pos, speed;
    int64_t elapsed;
    float newPos;
    bool reversed;
  } cases[] = {
      // 9.3 as a float is a little above 9.3: plus 0.7 it passes 10.
      {limit, 3, 0, limit, true},
      {-limit, -3, 0, -limit, true},
      {inside, 3, 0, inside, false},
      {-inside, -3, 0, -inside, false},
      {9.0f, 10, Second / 10, limit, true},  // would reach 10
      {-9.0f, -10, Second / 10, -limit, true},
      {0.0f, 10, Second / 10, 1.0f, false},
  };
  for (auto& c : cases) {
    for (int i = 0; i < 3; ++i) s.Ball[i] = c.pos, s.BallD[i] = c.speed;
    StepBy(c.elapsed);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(s.Ball[i], c.newPos) << c.pos << " " << c.elapsed;
      // The speed first drifts by at most 0.2, then its sign tells whether it was reversed.
      EXPECT_NEAR(std::fabs(s.BallD[i]), std::fabs(c.speed), 0.2f + 1e-5f);
      EXPECT_EQ((s.BallD[i] > 0) != (c.speed > 0), c.reversed) << c.pos << " " << c.elapsed;
    }
  }
}

TEST_F(GLSaverTest, BallSpeedDriftsByAFiftiethOfEachDrawPerFrame) {
  auto& s = dynamic_cast<TBallSaver&>(Start(smBall));
  for (int i = 0; i < 3; ++i) s.Ball[i] = 0, s.BallD[i] = 1;
  const std::vector<int32_t> r = UpcomingDraws(3, 3, [] { return RandomM(10); });
  StepBy(Second / 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.Ball[i], 0.5f);
    EXPECT_EQ(s.BallD[i], float(1 + r[size_t(i)] / 50.0L));
  }
}

TEST_F(GLSaverTest, BallColourRunsInStepsOfFourThrough1532) {
  auto& s = dynamic_cast<TBallSaver&>(Start(smBall));
  std::vector<int32_t> seen{s.BallColor};
  for (int i = 0; i < 385; ++i) {
    StepBy(Second / 25);
    seen.push_back(s.BallColor);
  }
  for (size_t k = 0; k <= 383; ++k) EXPECT_EQ(seen[k], int32_t(4 * k));
  EXPECT_EQ(seen[383], 1532);
  EXPECT_EQ(seen[384], 0);
  EXPECT_EQ(seen[385], 4);
  EXPECT_EQ(SpectrumColor(1532), SpectrumColor(2));
}

TEST(BallSlices, FollowTheDistance) {
  const float inf = std::numeric_limits<float>::infinity();
  struct {
    float d;
    int32_t n;
  } cases[] = {
      {0, 64}, {0.09f, 64}, {0.1f, 64}, {10, 64}, {10.2f, 63}, {12.8f, 50}, {20, 32},
      {139, 5}, {150, 4}, {160, 4}, {161, 4}, {1e30f, 4}, {inf, 4}, {std::nanf(""), 4},
  };
  for (auto& c : cases) EXPECT_EQ(TBallSaver::SliceCount(c.d), c.n) << c.d;
}

TEST_F(GLSaverTest, BallFrameShowsTheLitRoomAndTheBall) {
  // The light sits inside the ball and everything is lit per vertex: the ball glows on the side
  // it flies towards, and a wall brightens from the corners the spot reaches.
  auto& s = dynamic_cast<TBallSaver&>(Start(smBall, 320, 240));
  s.Ball[0] = 0, s.Ball[1] = 0, s.Ball[2] = -5;
  s.BallD[0] = 0, s.BallD[1] = 0, s.BallD[2] = 4;  // flying at the viewer
  s.BallColor = 510;                                // green
  s.SetCamera();
  TFrame f = Frame();
  const uint8_t* mid = f.At(f.W / 2, f.H / 2);
  EXPECT_GT(mid[1], 200);
  EXPECT_LT(mid[0], 8);
  EXPECT_LT(mid[2], 8);
  // Around it the far wall, out of the spot's cone, shows only the scene's ambient light.
  const uint8_t* wall = f.At(f.W / 2, 10);
  EXPECT_NEAR(wall[0], 26, 4);
  EXPECT_EQ(wall[0], wall[1]);
  EXPECT_EQ(wall[1], wall[2]);

  // Flying away from the viewer into the corner (10, 10, -10): the ball shows its dark back,
  // the three walls meeting there turn green towards the corner.
  s.Ball[0] = 5, s.Ball[1] = 5, s.Ball[2] = -5;
  s.BallD[0] = 4, s.BallD[1] = 4, s.BallD[2] = -4;
  s.SetCamera();
  TFrame g = Frame();
  // (The camera's tilt is not an exact direction, so the ball sits a little above the middle.)
  const int backOfBall = g.Count(0, 51, 0, 3);
  EXPECT_GT(backOfBall, 500);
  EXPECT_LT(backOfBall, 1500);
  auto greenish = [](const TFrame& F) {
    int n = 0;
    for (int y = 0; y < F.H; ++y)
      for (int x = 0; x < F.W; ++x) {
        const uint8_t* p = F.At(x, y);
        n += p[1] > 60 && p[0] < p[1] / 2 && p[2] < p[1] / 2;
      }
    return n;
  };
  EXPECT_GT(greenish(g), g.W * g.H / 4);
  // Blue light when the colour cycle reaches blue: the walls follow it.
  s.BallColor = 1020;
  TFrame b = Frame();
  EXPECT_EQ(greenish(b), 0);
  int bluish = 0;
  for (int y = 0; y < b.H; ++y)
    for (int x = 0; x < b.W; ++x) {
      const uint8_t* p = b.At(x, y);
      bluish += p[2] > 60 && p[0] < p[2] / 2 && p[1] < p[2] / 2;
    }
  EXPECT_GT(bluish, b.W * b.H / 4);
}
