// The Curves saver: one curve through four wandering spectrum-coloured points, drawn with the
// software renderer into the saver window's back bitmap.
#pragma once
#include <cstdint>
#include <vector>

#include "core/types.h"
#include "savers/saver.h"

class TCurvesSaver : public TSaver {
 public:
  struct TCurvePoint {
    float X = 0, Y = 0;    // pixels, from the top left
    float VX = 0, VY = 0;  // units of 25 pixels per second
    TColor Color = 0;
  };

  TCurvesSaver();
  ~TCurvesSaver() override;
  void Initialize() override;
  void Step() override;
  void Draw() override;

  TCurvePoint CurvePoints[4];
  int32_t Id = -1;       // the renderer drawable, -1 for none
  int32_t Element = 0;   // 0 Bezier, 1 Coons spline, 2 Ferguson curve (element type Element + 10)

 private:
  // The back bitmap's pixel store the drawable was made over: when the window replaces the store
  // at the same size, the drawable is made again over the new one.
  const void* FBuffer = nullptr;
  // The boxes of the curve drawn last, one per band of rows of the renderer (top left origin,
  // exclusive ends; empty where the curve is not): the rest of the bitmap is black while
  // FBlackVersion is the bitmap's version, so the next frame clears only these. FChanged are the
  // parts the last Draw changed.
  std::vector<TRect> FDrawn, FChanged;
  uint32_t FBlackVersion = 0;
  bool FBlack = false;
  void NewDrawable();

 public:
  bool ChangedAreas(std::vector<TRect>& Areas) const override;
};
