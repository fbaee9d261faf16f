// Colour helpers shared by the savers and the bitmap: hue wheel and lightness changes.
#pragma once
#include "core/types.h"

// Colour of a hue wheel of 1530 steps (A = 0); indexes outside 0..1529 are reduced modulo 1530.
TRGBA SpectrumColor(int64_t index);

// The same hue and saturation with the HLS lightness (0..255 scale) raised or lowered by 64.
TColor LighterColor(TColor c);
TColor DarkerColor(TColor c);
// Lightness changed by any amount, limited to 0..255.
TColor ChangeLightness(TColor c, int delta);
