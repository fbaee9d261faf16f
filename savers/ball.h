// The Ball saver: a glowing ball bouncing in a closed grey room, lighting it with a spot light
// in its own cycling colour; the viewer at the room's centre turns to follow it.
#pragma once
#include <cstdint>

#include "savers/saver.h"

class TBallSaver : public TSaver {
 public:
  TBallSaver();
  void Initialize() override;
  void Step() override;
  void SetCamera() override;
  void Draw() override;
  // The room is never cleared: the ball leaves its trail.
  bool KeepsFrame() const override { return true; }

  // Slices and stacks of the ball's sphere at distance D from the viewer: 64 close up, fewer
  // with distance (640 / D rounded, ties to even), never below 4.
  static int32_t SliceCount(float D);

  float Ball[3] = {};   // centre; the room spans -10..10 on each axis
  float BallD[3] = {};  // velocity, units per second
  int32_t BallColor = 0;  // hue index, 0..1532 in steps of 4
};

// The ball's radius, and where its centre is put back when its surface passes a wall.
inline constexpr float BallRadius = 0.7f;
inline constexpr float BallLimit = 9.3f;
