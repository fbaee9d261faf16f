// Cohen-Sutherland clipping of a pixel line to the clipping rectangle, mixing the colour of
// every cut end by the share of the line that remains.
#pragma once
#include "sgl/raster.h"

namespace sgl_detail {

// Outcode bits: 1 for y < Min.Y, 2 for y > Max.Y, 4 for x < Min.X, 8 for x > Max.X.
inline int32_t Outcode(int32_t X, int32_t Y, TGraphicPos Min, TGraphicPos Max) {
  return (Y < Min.Y ? 1 : 0) | (Y > Max.Y ? 2 : 0) | (X < Min.X ? 4 : 0) | (X > Max.X ? 8 : 0);
}

// Clips L-R to the rectangle Min..Max (inclusive). Answers false when nothing remains.
// Coordinates must lie within +-2^30 so that the cut products fit 64 bits.
bool ClipLine(TLineEnd& L, TLineEnd& R, TGraphicPos Min, TGraphicPos Max);

}  // namespace sgl_detail
