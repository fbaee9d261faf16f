// Elements: placement, the spring step (each element moved before the next feels it), the
// facing angles, the limits that keep the swarm together, and the cubes on real pixels.
#include <cmath>
#include <cstring>

#include "core/colors.h"
#include "glsavers.h"
#include "savers/elements.h"

namespace {
// The spring force on element I from the positions P, as the step defines it.
void SpringForce(const TElement (&P)[ElementCount], int I, double (&F)[3]) {
  for (int k = 0; k < 3; ++k) {
    F[k] = 0;
    for (int j = 0; j < ElementCount; ++j)
      if (j != I) F[k] -= double(P[I].Pos[k]) - P[j].Pos[k];
    F[k] -= P[I].Pos[k] / 5.0;
  }
}
}  // namespace

TEST(ElementsAngles, FaceTheDirectionOfMotion) {
  struct {
    float speed[3];
    float a1, a2;
  } cases[] = {
      {{0, 0, 0}, 0, 0},     {{0, -1, 0}, 180, 270}, {{0, 1, 0}, 0, 90},   {{0, 0, 1}, 90, 0},
      {{0, 0, -1}, 270, 0},  {{-1, 0, 0}, 0, 180},   {{1, 1, 1}, 45, 45}, {{-1, -1, -1}, 225, 225},
  };
  for (auto& c : cases) {
    float a1, a2;
    TElementsSaver::FacingAngles(c.speed, a1, a2);
    EXPECT_FLOAT_EQ(a1, c.a1) << c.speed[0] << "," << c.speed[1] << "," << c.speed[2];
    EXPECT_FLOAT_EQ(a2, c.a2) << c.speed[0] << "," << c.speed[1] << "," << c.speed[2];
  }
}

TEST_F(GLSaverTest, ElementsStartInPairsAroundTheirCloudCentre) {
  auto& s = dynamic_cast<TElementsSaver&>(Start(smElements));
  EXPECT_FALSE(s.Mode2D);
  // Six draws for an even element, three for an odd one: 9 per pair.
  const std::vector<int32_t> r = UpcomingDraws(21, 9 * ElementCount / 2, [] { return RandomM(10); });
  s.Initialize();
  for (int pair = 0; pair < ElementCount / 2; ++pair) {
    const int32_t* d = &r[size_t(9 * pair)];
    const TElement &e = s.Elements[2 * pair], &o = s.Elements[2 * pair + 1];
    EXPECT_EQ(e.Pos[0], float(d[0] / 100.0L));
    EXPECT_EQ(e.Pos[1], float(d[1] / 100.0L));
    EXPECT_EQ(e.Pos[2], float(d[2] / 100.0L - 3));
    EXPECT_EQ(e.Speed[0], float(d[3] / 100.0L));
    EXPECT_EQ(e.Speed[1], float(d[4] / 100.0L));
    EXPECT_EQ(e.Speed[2], float(d[5] / 1000.0L));
    EXPECT_EQ(o.Pos[0], float(d[6] / 100.0L));
    EXPECT_EQ(o.Pos[2], float(d[8] / 100.0L - 3));
    EXPECT_EQ(std::memcmp(o.Speed, e.Speed, sizeof e.Speed), 0);
    EXPECT_EQ(e.Mass, 0);  // set by the first step
  }
}

TEST_F(GLSaverTest, ElementsZeroFrameTimeChangesOnlyTheSpeeds) {
  auto& s = dynamic_cast<TElementsSaver&>(Start(smElements));
  TElement before[ElementCount];
  std::memcpy(before, s.Elements, sizeof before);
  StepBy(0);
  for (int i = 0; i < ElementCount; ++i) {
    const TElement& e = s.Elements[i];
    EXPECT_EQ(e.Mass, 10);
    double F[3];
    SpringForce(before, i, F);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(e.Pos[k], before[i].Pos[k]);
      EXPECT_EQ(e.OldPos[k], before[i].Pos[k]);
      EXPECT_NEAR(e.Force[k], F[k], 1e-4);
      EXPECT_EQ(e.Speed[k], float(before[i].Speed[k] + static_cast<long double>(float(0.04L * e.Force[k] / 10))));
    }
  }
}

TEST_F(GLSaverTest, ElementsFeelTheNewPositionsOfEarlierOnes) {
  auto& s = dynamic_cast<TElementsSaver&>(Start(smElements));
  TElement before[ElementCount];
  std::memcpy(before, s.Elements, sizeof before);
  StepBy(Second / 4);
  // Element 1's force comes from element 0 where it has just moved and the rest unmoved.
  TElement mixed[ElementCount];
  std::memcpy(mixed, before, sizeof mixed);
  std::memcpy(mixed[0].Pos, s.Elements[0].Pos, sizeof mixed[0].Pos);
  double F[3], stale[3];
  SpringForce(mixed, 1, F);
  SpringForce(before, 1, stale);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(s.Elements[1].Force[k], F[k], 1e-4) << k;
    EXPECT_EQ(s.Elements[1].OldPos[k], before[1].Pos[k]);
  }
  EXPECT_GT(std::fabs(F[0] - stale[0]) + std::fabs(F[1] - stale[1]) + std::fabs(F[2] - stale[2]), 1e-3);
}

TEST_F(GLSaverTest, ElementsSwarmStaysTogetherForTenMinutes) {
  // Unchecked, the step adds energy every frame: at 25 frames per second the cloud spreads
  // e-fold in about 20 s and is off every screen within two minutes.
  auto& s = dynamic_cast<TElementsSaver&>(Start(smElements));
  SetRandSeed(8);
  s.Initialize();
  for (int n = 0; n < 25 * 600; ++n) StepBy(Second / 25);
  float mean[3] = {0, 0, 0};
  for (auto& e : s.Elements)
    for (int k = 0; k < 3; ++k) mean[k] += e.Pos[k] / ElementCount;
  for (auto& e : s.Elements) {
    EXPECT_LE(std::hypot(e.Speed[0], e.Speed[1], e.Speed[2]), ElementMaxSpeed * 1.000001f);
    EXPECT_LT(std::hypot(e.Pos[0] - mean[0], e.Pos[1] - mean[1], e.Pos[2] - mean[2]), 3.0f);
  }
  // The camera follows the swarm's mean from the origin.
  s.SetCamera();
  EXPECT_EQ(s.UserX, 0);
  EXPECT_EQ(s.UserZ, 0);
  EXPECT_NEAR(s.UserAngleXZ, std::atan2(mean[0], -mean[2]), 1e-3);
}

TEST_F(GLSaverTest, ElementsFrameShowsRedToYellowCubesAroundTheCentre) {
  auto& s = dynamic_cast<TElementsSaver&>(Start(smElements, 320, 240));
  for (int n = 0; n < 25; ++n) StepBy(Second / 25);
  s.SetCamera();
  TFrame f = Frame();
  int drawn = 0, offHue = 0;
  for (int y = 0; y < f.H; ++y)
    for (int x = 0; x < f.W; ++x) {
      if (f.Black(x, y)) continue;
      ++drawn;
      const uint8_t* p = f.At(x, y);
      // Hues 0..188: red with up to three quarters as much green, no blue; where the light
      // saturates red, green may catch up with it (yellow) but never pass it.
      if (p[2] > 8 || p[1] > p[0] + 8) ++offHue;
    }
  // A second into the run the swarm is still a small cloud about 30 units ahead.
  EXPECT_GT(drawn, 40);
  EXPECT_LT(drawn, f.W * f.H / 2);
  EXPECT_EQ(offHue, 0);
  // Around the middle of the picture, where the camera looks.
  int nearMiddle = 0;
  for (int y = f.H / 4; y < 3 * f.H / 4; ++y)
    for (int x = f.W / 4; x < 3 * f.W / 4; ++x) nearMiddle += !f.Black(x, y);
  EXPECT_GT(nearMiddle, drawn / 2);
}
