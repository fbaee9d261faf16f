// A program colour (system colours resolved) as an FLTK colour.
#pragma once
#include <FL/Enumerations.H>

#include "core/types.h"

inline Fl_Color ToFl(TColor c) {
  const TRGBA v = ColorToRGBA(c);
  return fl_rgb_color(v.R, v.G, v.B);
}
