// Cohen-Sutherland line clipping with integer cuts: the end outside is moved onto the
// violated edge (bottom, top, right, left in that order) until the line is inside or gone.
#include "sgl/clip.h"

#include <cstdlib>

#include "core/mathutil.h"
#include "sgl/raster.h"

namespace sgl_detail {

int32_t Outcode(TGraphicPos P, TGraphicPos Min, TGraphicPos Max) {
  int32_t code = 0;
  if (P.Y < Min.Y) code |= 1;
  if (P.Y > Max.Y) code |= 2;
  if (P.X < Min.X) code |= 4;
  if (P.X > Max.X) code |= 8;
  return code;
}

namespace {

// Division rounded to the nearest, halves away from zero, for either sign of the divisor.
int64_t RoundDivSigned(int64_t n, int64_t d) { return d < 0 ? RoundDiv(-n, -d) : RoundDiv(n, d); }

}  // namespace

bool ClipLine(TGraphicPoint& L, TGraphicPoint& R, TGraphicPos Min, TGraphicPos Max) {
  int32_t codeL = Outcode(L.Pos, Min, Max), codeR = Outcode(R.Pos, Min, Max);
  // Each cut moves one end onto an edge and never away from the other end, so a line settles
  // within a few cuts; the bound only guards the loop.
  for (int guard = 0; guard < 16; ++guard) {
    if ((codeL | codeR) == 0) return true;
    if (codeL & codeR) return false;
    bool cutL = codeL != 0;
    TGraphicPoint& p = cutL ? L : R;
    const TGraphicPoint& other = cutL ? R : L;
    int32_t code = cutL ? codeL : codeR;
    int64_t x0 = L.Pos.X, y0 = L.Pos.Y, x1 = R.Pos.X, y1 = R.Pos.Y;
    int64_t nx, ny, remaining, whole;
    if (code & (2 | 1)) {
      ny = (code & 2) ? Max.Y : Min.Y;
      // The cut on the top edge rounds; the others truncate.
      nx = (code & 2) ? x0 + (ny - y0) * (x1 - x0) / (y1 - y0) : x0 + RoundDivSigned((ny - y0) * (x1 - x0), y1 - y0);
      remaining = std::llabs(other.Pos.Y - ny);
      whole = std::llabs(int64_t(other.Pos.Y) - p.Pos.Y);
    } else {
      nx = (code & 8) ? Max.X : Min.X;
      ny = y0 + (nx - x0) * (y1 - y0) / (x1 - x0);
      remaining = std::llabs(other.Pos.X - nx);
      whole = std::llabs(int64_t(other.Pos.X) - p.Pos.X);
    }
    // The two ends lie on opposite sides of the cut edge, so whole > 0 and remaining <= whole.
    uint32_t w = uint32_t(remaining * 65536 / whole);
    p.C = MixColor(p.C, other.C, w);
    p.Pos = TGraphicPos{int32_t(nx), int32_t(ny)};
    (cutL ? codeL : codeR) = Outcode(p.Pos, Min, Max);
  }
  return false;
}

}  // namespace sgl_detail
