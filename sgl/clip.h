// Cohen-Sutherland clipping of a pixel line to the clipping rectangle, mixing the colour of
// every cut end by the share of the line that remains.
#pragma once
#include "sgl/sgl.h"

namespace sgl_detail {

// Outcode bits: 1 above MinB.Y (y smaller), 2 below MaxB.Y, 4 left of MinB.X, 8 right of MaxB.X.
int32_t Outcode(TGraphicPos P, TGraphicPos Min, TGraphicPos Max);

// Clips L-R to the rectangle Min..Max (inclusive). Answers false when nothing remains.
// Coordinates must lie within +-2^30 so that the cut products fit 64 bits.
bool ClipLine(TGraphicPoint& L, TGraphicPoint& R, TGraphicPos Min, TGraphicPos Max);

}  // namespace sgl_detail
