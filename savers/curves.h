// The Curves saver: one curve through four wandering spectrum-coloured points, drawn with the
// software renderer into the saver window's back bitmap.
#pragma once
#include <cstdint>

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
  // The box of the curve drawn last (top left origin, exclusive ends; empty when none): the rest
  // of the bitmap is black while FBlackVersion is the bitmap's version, so the next frame clears
  // only this box. FChanged is the part the last Draw changed.
  TRect FDrawn, FChanged;
  uint32_t FBlackVersion = 0;
  bool FBlack = false;
  void NewDrawable();

 public:
  bool ChangedArea(TRect& Area) const override;
};
