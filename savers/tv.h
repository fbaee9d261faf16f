// The TV saver: the snow of a television without a signal, half of its lines (even and odd in
// turn) regenerated every frame and stretched over a 4:3 screen in front of the viewer.
#pragma once
#include <cstdint>

#include "savers/saver.h"

inline constexpr int TVWidth = 512;
inline constexpr int TVHeight = 256;

class TTVSaver : public TSaver {
 public:
  TTVSaver();
  void Step() override;
  void SetCamera() override;
  void Draw() override;

  // Regenerates the rows of one parity (0: even rows, 1: odd rows) of the noise.
  void Noise(uint32_t Parity);

  // R, G, B, A per pixel, row 0 first; black and transparent until a row is first regenerated.
  uint8_t Tex[TVWidth * TVHeight * 4] = {};
};
