// The Elements saver: 48 small coloured cubes tied to each other and to the origin by springs,
// each turned towards its direction of motion; the viewer at the origin follows the swarm.
#pragma once
#include <cstdint>

#include "savers/saver.h"

struct TElement {
  int32_t Mass;      // 10 from the first step on
  float Pos[3];      // model units; drawn ten times larger
  float OldPos[3];   // the position before the last step
  float Speed[3];
  float Force[3];    // spring force of the last step
};

inline constexpr int ElementCount = 48;
// Limits that keep the swarm finite. The springs' step feeds energy into the swarm (each step
// adds more than it takes back), so unchecked it flies apart within minutes and overflows.
// An element's speed is held to this length (its direction kept)...
inline constexpr float ElementMaxSpeed = 2.0f;
// ...and each coordinate to this size, which only frame times beyond ten seconds can reach.
inline constexpr float ElementMaxPos = 1000.0f;

class TElementsSaver : public TSaver {
 public:
  TElementsSaver();
  void Initialize() override;
  void Step() override;
  void SetCamera() override;
  void Draw() override;

  // The two turns that face a cube along its speed, in degrees: about X by the angle of
  // (Y, Z), then about Z by the angle of (X, Y), each in [0, 360).
  static void FacingAngles(const float (&Speed)[3], float& A1, float& A2);

  TElement Elements[ElementCount] = {};
};
