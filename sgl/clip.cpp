// Cohen-Sutherland line clipping with integer cuts: the end outside is moved onto the
// violated edge (y above the top row, y below row 0, x right, x left: in that order) until the
// line is inside or gone.
#include "sgl/clip.h"

#include <cstdlib>

#include "core/mathutil.h"

namespace sgl_detail {

namespace {

// Division rounded to the nearest, halves away from zero, for either sign of the divisor.
int64_t RoundDivSigned(int64_t n, int64_t d) { return d < 0 ? RoundDiv(-n, -d) : RoundDiv(n, d); }

}  // namespace

bool ClipLine(TLineEnd& L, TLineEnd& R, TGraphicPos Min, TGraphicPos Max) {
  int32_t codeL = Outcode(L.X, L.Y, Min, Max), codeR = Outcode(R.X, R.Y, Min, Max);
  // Each cut moves one end onto an edge and never away from the other end, so a line settles
  // within a few cuts; the bound only guards the loop.
  for (int guard = 0; guard < 16; ++guard) {
    if ((codeL | codeR) == 0) return true;
    if (codeL & codeR) return false;
    bool cutL = codeL != 0;
    TLineEnd& p = cutL ? L : R;
    const TLineEnd& other = cutL ? R : L;
    int32_t code = cutL ? codeL : codeR;
    int64_t x0 = L.X, y0 = L.Y, x1 = R.X, y1 = R.Y;
    int64_t nx, ny, remaining, whole;
    if (code & (2 | 1)) {
      ny = (code & 2) ? Max.Y : Min.Y;
      // The cut onto row Min.Y rounds to the nearest; the other three truncate.
      nx = (code & 2) ? x0 + (ny - y0) * (x1 - x0) / (y1 - y0) : x0 + RoundDivSigned((ny - y0) * (x1 - x0), y1 - y0);
      remaining = std::llabs(other.Y - ny);
      whole = std::llabs(int64_t(other.Y) - p.Y);
    } else {
      nx = (code & 8) ? Max.X : Min.X;
      ny = y0 + (nx - x0) * (y1 - y0) / (x1 - x0);
      remaining = std::llabs(other.X - nx);
      whole = std::llabs(int64_t(other.X) - p.X);
    }
    // The two ends lie on opposite sides of the cut edge, so whole > 0 and remaining <= whole.
    uint32_t w = uint32_t(remaining * 65536 / whole);
    p.C = MixColor(p.C, other.C, w);
    p.X = int32_t(nx);
    p.Y = int32_t(ny);
    (cutL ? codeL : codeR) = Outcode(p.X, p.Y, Min, Max);
  }
  return false;
}

}  // namespace sgl_detail
