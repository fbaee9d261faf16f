// A million steps of each moving saver with frame times from 0 to 10 s: every position, speed
// and angle stays finite and within the saver's own bounds.
#include <cmath>
#include <random>

#include "glsavers.h"
#include "savers/ball.h"
#include "savers/elements.h"
#include "savers/lines.h"

namespace {
constexpr int Steps = 1000000;

// Frame times from 0 to 10 s, the ends included now and then.
struct TFrameTimes {
  std::mt19937_64 Gen{12345};
  int64_t Next() {
    const uint64_t r = Gen();
    if (r % 64 == 0) return 0;
    if (r % 64 == 1) return 10 * Second;
    return int64_t((r >> 8) % uint64_t(10 * Second + 1));
  }
};

bool Finite(const float* V, int N) {
  for (int i = 0; i < N; ++i)
    if (!std::isfinite(V[i])) return false;
  return true;
}

bool CameraFinite(const TSaver& s) {
  return std::isfinite(s.UserX) && std::isfinite(s.UserY) && std::isfinite(s.UserZ) &&
         std::isfinite(s.UserAngleXZ) && std::isfinite(s.UserAngleY);
}

template <class T>
void CheckCurves(const T& s) {
  ASSERT_TRUE(std::isfinite(s.LookAngleX) && std::isfinite(s.LookAngleY));
  for (auto& c : s.Curves)
    for (auto& p : c.Points) {
      ASSERT_TRUE(Finite(p.Speed, 3));
      for (float v : p.Pos) ASSERT_TRUE(v >= -LineBound && v <= LineBound) << v;
    }
}
}  // namespace

TEST_F(GLSaverTest, LineSaversStayFiniteForAMillionSteps) {
  for (TSaverMode m : {smLines, smCube, smTriangle}) {
    Start(m);
    TFrameTimes t;
    for (int n = 0; n < Steps; ++n) StepBy(t.Next());
    if (m == smLines) CheckCurves(Saver<TLinesSaver>());
    if (m == smCube) CheckCurves(Saver<TCubeSaver>());
    if (m == smTriangle) CheckCurves(Saver<TTriangleSaver>());
  }
}

TEST_F(GLSaverTest, BallStaysFiniteAndInsideTheRoomForAMillionSteps) {
  auto& s = dynamic_cast<TBallSaver&>(Start(smBall));
  TFrameTimes t;
  for (int n = 0; n < Steps; ++n) {
    StepBy(t.Next());
    if (n % 1000 == 0) {
      ASSERT_TRUE(Finite(s.BallD, 3)) << n;
      for (float b : s.Ball) ASSERT_TRUE(b >= -BallLimit && b <= BallLimit) << n << " " << b;
      s.SetCamera();
      ASSERT_TRUE(CameraFinite(s)) << n;
    }
  }
  ASSERT_TRUE(Finite(s.BallD, 3));
}

TEST_F(GLSaverTest, ElementsStayFiniteForAMillionSteps) {
  auto& s = dynamic_cast<TElementsSaver&>(Start(smElements));
  TFrameTimes t;
  for (int n = 0; n < Steps; ++n) {
    StepBy(t.Next());
    if (n % 1000 == 0) {
      for (auto& e : s.Elements) {
        ASSERT_TRUE(Finite(e.Pos, 3) && Finite(e.Speed, 3) && Finite(e.Force, 3)) << n;
        ASSERT_LE(std::hypot(e.Speed[0], e.Speed[1], e.Speed[2]), ElementMaxSpeed * 1.000001f) << n;
      }
      s.SetCamera();
      ASSERT_TRUE(CameraFinite(s)) << n;
    }
  }
}

TEST_F(GLSaverTest, ElementsStayFiniteAfterFramesOfMinutes) {
  // A machine waking from sleep hands over one long frame; a few in a row must not blow up.
  auto& s = dynamic_cast<TElementsSaver&>(Start(smElements));
  for (int n = 0; n < 200; ++n) StepBy(n % 2 ? 600 * Second : Second / 25);
  for (auto& e : s.Elements) {
    ASSERT_TRUE(Finite(e.Pos, 3) && Finite(e.Speed, 3) && Finite(e.Force, 3));
    for (float p : e.Pos) ASSERT_LE(std::fabs(p), ElementMaxPos);
  }
}
