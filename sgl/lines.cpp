// Points and lines: clipping, 16.16 colour stepping and Bresenham with both ends drawn.
// Horizontal runs (every span of a filled area) take a straight loop the compiler vectorises.
#include <algorithm>
#include <cstdlib>

#include "sgl/clip.h"
#include "sgl/raster.h"

namespace sgl_detail {

namespace {

// Colour accumulators of a line: 16.16 per channel with the rounding half already added, so
// the pixel byte is the accumulator shifted down. They stay within 0 .. 256 * 65536.
struct TColorSteps {
  int32_t B, G, R;     // values at the first pixel
  int32_t SB, SG, SR;  // change per pixel
  uint32_t Alpha;      // byte 3 of every pixel, already in place
};

TColorSteps MakeSteps(TRGBA from, TRGBA to, int32_t n) {
  TColorSteps s;
  auto start = [&](int i) { return int32_t(Channel(from, i) << 16) + 32768; };
  auto step = [&](int i) { return (int32_t(Channel(to, i)) - int32_t(Channel(from, i))) * 65536 / n; };
  s.B = start(0);
  s.G = start(1);
  s.R = start(2);
  s.SB = step(0);
  s.SG = step(1);
  s.SR = step(2);
  s.Alpha = Channel(from, 3) << 24;
  return s;
}

inline uint32_t Word(int32_t b, int32_t g, int32_t r, uint32_t alpha) {
  return uint32_t(b >> 16) | (uint32_t(g >> 16) << 8) | (uint32_t(r >> 16) << 16) | alpha;
}

// Count pixels rightwards from p; the colour starts at (b, g, r) and changes by (sb, sg, sr).
void Run(uint8_t* p, int32_t count, int32_t b, int32_t g, int32_t r, int32_t sb, int32_t sg, int32_t sr,
         uint32_t alpha) {
  for (int32_t i = 0; i < count; ++i) {
    StorePixel(p + 4 * i, Word(b, g, r, alpha));
    b += sb;
    g += sg;
    r += sr;
  }
}

// A horizontal line of n + 1 pixels from L.X towards R.X on row y.
void HorizontalLine(const sglSDrawable& d, int32_t lx, int32_t rx, int32_t y, const TColorSteps& c,
                    int32_t n, bool checked) {
  int32_t b = c.B, g = c.G, r = c.R, sb = c.SB, sg = c.SG, sr = c.SR, x0 = lx;
  if (rx < lx) {
    // Walk the same pixels from the left: pixel i from L has the colour of step i.
    b += n * sb, g += n * sg, r += n * sr;
    sb = -sb, sg = -sg, sr = -sr;
    x0 = rx;
  }
  if (!checked) {
    Run(d._frameBuffer + PixelOffset(d, x0, y), n + 1, b, g, r, sb, sg, sr, c.Alpha);
    return;
  }
  for (int32_t i = 0; i <= n; ++i, b += sb, g += sg, r += sr) PutPixel(d, int64_t(x0) + i, y, Word(b, g, r, c.Alpha));
}

// Bresenham along the major axis. Checked: every pixel is tested against the pixel memory;
// otherwise the caller has shown that the line's bounding box lies inside it.
template <bool Checked, bool XMajor>
void Bresenham(const sglSDrawable& d, TGraphicPos a, TGraphicPos z, const TColorSteps& c) {
  int32_t dx = std::abs(z.X - a.X), dy = std::abs(z.Y - a.Y);
  int32_t sx = z.X >= a.X ? 1 : -1, sy = z.Y >= a.Y ? 1 : -1;
  int32_t major = XMajor ? dx : dy, minor = XMajor ? dy : dx;
  int64_t stepMajor = XMajor ? 4 * sx : int64_t(d._ByteX) * sy;
  int64_t stepMinor = XMajor ? int64_t(d._ByteX) * sy : 4 * sx;
  int32_t e = 2 * minor - major;
  int32_t b = c.B, g = c.G, r = c.R;
  int64_t x = a.X, y = a.Y;
  uint8_t* p = Checked ? nullptr : d._frameBuffer + PixelOffset(d, a.X, a.Y);
  for (int32_t i = 0;; ++i) {
    uint32_t v = Word(b, g, r, c.Alpha);
    if (Checked)
      PutPixel(d, x, y, v);
    else
      StorePixel(p, v);
    if (i == major) break;
    if (XMajor)
      x += sx;
    else
      y += sy;
    if (!Checked) p += stepMajor;
    b += c.SB;
    g += c.SG;
    r += c.SR;
    if (e < 0) {
      e += 2 * minor;
    } else {
      if (XMajor)
        y += sy;
      else
        x += sx;
      if (!Checked) p += stepMinor;
      e += 2 * minor - 2 * major;
    }
  }
}

}  // namespace

void PlotPoint(const TGraphicPoint& P) {
  const sglSDrawable& d = sglCurrent;
  if (InsideClip(d, P.Pos.X, P.Pos.Y)) PutPixel(d, P.Pos.X, P.Pos.Y, P.C.Value);
}

void DrawLine(TGraphicPoint L, TGraphicPoint R) {
  const sglSDrawable& d = sglCurrent;
  if (!ClipLine(L, R, d.MinB, d.MaxB)) return;
  int32_t dx = std::abs(R.Pos.X - L.Pos.X), dy = std::abs(R.Pos.Y - L.Pos.Y);
  int32_t n = dy < dx ? dx : dy;
  if (n == 0) {
    PutPixel(d, L.Pos.X, L.Pos.Y, AverageColor(L.C, R.C).Value);
    return;
  }
  TColorSteps c = MakeSteps(L.C, R.C, n);
  // Addresses grow with x and y, so the line's pixels lie in memory when the two corners of
  // its bounding box do; then the per-pixel test can go.
  bool checked = PixelOffset(d, std::min(L.Pos.X, R.Pos.X), std::min(L.Pos.Y, R.Pos.Y)) < 0 ||
                 PixelOffset(d, std::max(L.Pos.X, R.Pos.X), std::max(L.Pos.Y, R.Pos.Y)) < 0;
  if (dy == 0) {
    HorizontalLine(d, L.Pos.X, R.Pos.X, L.Pos.Y, c, n, checked);
  } else if (dy < dx) {
    if (checked)
      Bresenham<true, true>(d, L.Pos, R.Pos, c);
    else
      Bresenham<false, true>(d, L.Pos, R.Pos, c);
  } else {
    if (checked)
      Bresenham<true, false>(d, L.Pos, R.Pos, c);
    else
      Bresenham<false, false>(d, L.Pos, R.Pos, c);
  }
}

void DrawLineF(TScreenPos A, TScreenPos B, TRGBA CA, TRGBA CB) {
  TGraphicPoint L, R;
  if (!ToPixel(A, kInnerLimit, L.Pos) || !ToPixel(B, kInnerLimit, R.Pos)) return;
  L.C = CA;
  R.C = CB;
  DrawLine(L, R);
}

}  // namespace sgl_detail
