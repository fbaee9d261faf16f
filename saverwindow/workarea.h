// Window placement arithmetic shared by every form: keeping a window inside the work area and
// centring it.
#pragma once
#include "core/types.h"

// Right and bottom edges first, then left and top (a window larger than the area ends at its
// left and top edges).
TRect FitIntoWorkArea(TRect Window, const TRect& WorkArea);
// The top-left corner that centres a W × H window over Over; halving truncates toward zero.
TPoint CenterPoint(int32_t W, int32_t H, const TRect& Over);
