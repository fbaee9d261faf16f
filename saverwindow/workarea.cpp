// Placement arithmetic.
#include "saverwindow/workarea.h"

// Computes window positions by integer arithmetic without changing the size: a 300-wide window at
// Left 900 in an area from 0 to 1000 moves to 700.
TRect FitIntoWorkArea(TRect r, const TRect& W) {
  int32_t w = r.Width(), h = r.Height();
  if (r.Left + w > W.Right) r.Left = W.Right - w;
  if (r.Top + h > W.Bottom) r.Top = W.Bottom - h;
  if (r.Left < W.Left) r.Left = W.Left;
  if (r.Top < W.Top) r.Top = W.Top;
  r.Right = r.Left + w;
  r.Bottom = r.Top + h;
  return r;
}

TPoint CenterPoint(int32_t W, int32_t H, const TRect& Over) {
  return {Over.Left + (Over.Width() - W) / 2, Over.Top + (Over.Height() - H) / 2};
}
