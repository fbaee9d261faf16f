// Points and lines: clipping, 16.16 colour stepping and Bresenham with both ends drawn.
// Horizontal runs (every span of a filled area) take a straight loop the compiler vectorises.
#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// (to - from) * 65536 div n. The quotient of two doubles is exact here (the dividend is below
// 2^24 and n below 2^28), so truncating it gives the integer division at a fraction of its cost.
inline int32_t StepOf(uint32_t from, uint32_t to, int32_t n) {
  if (from == to) return 0;
  return int32_t(double((int32_t(to) - int32_t(from)) * 65536) / double(n));
}

TColorSteps MakeSteps(TRGBA from, TRGBA to, int32_t n) {
  TColorSteps s;
  s.B = int32_t(Channel(from, 0) << 16) + 32768;
  s.G = int32_t(Channel(from, 1) << 16) + 32768;
  s.R = int32_t(Channel(from, 2) << 16) + 32768;
  s.SB = StepOf(Channel(from, 0), Channel(to, 0), n);
  s.SG = StepOf(Channel(from, 1), Channel(to, 1), n);
  s.SR = StepOf(Channel(from, 2), Channel(to, 2), n);
  s.Alpha = Channel(from, 3) << 24;
  return s;
}

inline uint32_t Word(int32_t b, int32_t g, int32_t r, uint32_t alpha) {
  return uint32_t(b >> 16) | (uint32_t(g >> 16) << 8) | (uint32_t(r >> 16) << 16) | alpha;
}

// The colour of a line being stepped: the three accumulators and the alpha byte. On x86-64
// the four channels sit in one SSE2 register (alpha as a channel that never steps), so a pixel
// costs an add and a pack instead of a dozen scalar operations.
#if defined(__SSE2__)
class TColorAcc {
 public:
  explicit TColorAcc(const TColorSteps& c)
      : FV(_mm_setr_epi32(c.B, c.G, c.R, int32_t(c.Alpha >> 8) + 32768)), FS(_mm_setr_epi32(c.SB, c.SG, c.SR, 0)) {}
  uint32_t Word() const {
    __m128i v = _mm_srli_epi32(FV, 16);
    v = _mm_packs_epi32(v, v);
    v = _mm_packus_epi16(v, v);
    return uint32_t(_mm_cvtsi128_si32(v));
  }
  void Step() { FV = _mm_add_epi32(FV, FS); }

 private:
  __m128i FV, FS;
};
#else
class TColorAcc {
 public:
  explicit TColorAcc(const TColorSteps& c) : F(c) {}
  uint32_t Word() const { return sgl_detail::Word(F.B, F.G, F.R, F.Alpha); }
  void Step() { F.B += F.SB, F.G += F.SG, F.R += F.SR; }

 private:
  TColorSteps F;
};
#endif

// The row loops, built for plain x86-64 and again for AVX2 (twice the pixels per step); the
// better one is picked when the program loads.
#if defined(__x86_64__)
#define SGL_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SGL_ROW_CLONES
#endif

// Count pixels rightwards from p; the colour starts at (b, g, r) and changes by (sb, sg, sr).
SGL_ROW_CLONES void Run(uint8_t* p, int32_t count, int32_t b, int32_t g, int32_t r, int32_t sb, int32_t sg,
                        int32_t sr, uint32_t alpha) {
  for (int32_t i = 0; i < count; ++i) {
    StorePixel(p + 4 * i, Word(b, g, r, alpha));
    b += sb;
    g += sg;
    r += sr;
  }
}

SGL_ROW_CLONES void Solid(uint8_t* p, int32_t count, uint32_t v) {
  for (int32_t i = 0; i < count; ++i) StorePixel(p + 4 * i, v);
}

// A horizontal line of n + 1 pixels from lx towards rx on row y.
void HorizontalLine(const sglSDrawable& d, int32_t lx, int32_t rx, int32_t y, const TColorSteps& c,
                    int32_t n, bool checked) {
  int32_t b = c.B, g = c.G, r = c.R, sb = c.SB, sg = c.SG, sr = c.SR, x0 = lx;
  if (rx < lx) {
    // Walk the same pixels from the left: pixel i from L has the colour of step i.
    b += n * sb, g += n * sg, r += n * sr;
    sb = -sb, sg = -sg, sr = -sr;
    x0 = rx;
  }
  if (checked) {
    for (int32_t i = 0; i <= n; ++i, b += sb, g += sg, r += sr)
      PutPixel(d, int64_t(x0) + i, y, Word(b, g, r, c.Alpha));
  } else if ((sb | sg | sr) == 0) {
    Solid(d._frameBuffer + PixelOffset(d, x0, y), n + 1, Word(b, g, r, c.Alpha));
  } else {
    Run(d._frameBuffer + PixelOffset(d, x0, y), n + 1, b, g, r, sb, sg, sr, c.Alpha);
  }
}

// Bresenham along the major axis with every pixel tested against the pixel memory.
template <bool XMajor>
void CheckedBresenham(const sglSDrawable& d, int32_t ax, int32_t ay, int32_t zx, int32_t zy, TColorAcc c) {
  int32_t dx = std::abs(zx - ax), dy = std::abs(zy - ay);
  int32_t sx = zx >= ax ? 1 : -1, sy = zy >= ay ? 1 : -1;
  int32_t major = XMajor ? dx : dy, minor = XMajor ? dy : dx;
  int32_t e = 2 * minor - major;
  int64_t x = ax, y = ay;
  for (int32_t i = 0;; ++i) {
    PutPixel(d, x, y, c.Word());
    if (i == major) break;
    (XMajor ? x : y) += XMajor ? sx : sy;
    c.Step();
    if (e < 0) {
      e += 2 * minor;
    } else {
      (XMajor ? y : x) += XMajor ? sy : sx;
      e += 2 * minor - 2 * major;
    }
  }
}

// The same where the caller has shown the whole line lies in the pixel memory. The minor step
// is taken without a branch: on a slanted line it goes either way at random.
void Bresenham(const sglSDrawable& d, int32_t ax, int32_t ay, int32_t zx, int32_t zy, TColorAcc c, bool xMajor) {
  int32_t dx = std::abs(zx - ax), dy = std::abs(zy - ay);
  int64_t stepX = zx >= ax ? 4 : -4, stepY = zy >= ay ? int64_t(d._ByteX) : -int64_t(d._ByteX);
  int32_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  int64_t stepMajor = xMajor ? stepX : stepY, stepMinor = xMajor ? stepY : stepX;
  int32_t e = 2 * minor - major;
  uint8_t* p = d._frameBuffer + PixelOffset(d, ax, ay);
  for (int32_t i = 0;; ++i) {
    StorePixel(p, c.Word());
    if (i == major) break;
    c.Step();
    int32_t keep = e >> 31;  // all ones while e < 0: stay on the minor axis
    p += stepMajor + (stepMinor & ~int64_t(keep));
    e += 2 * minor - (2 * major & ~keep);
  }
}

}  // namespace

void PlotPoint(const TGraphicPoint& P) {
  const sglSDrawable& d = sglCurrent;
  if (InsideClip(d, P.Pos.X, P.Pos.Y)) PutPixel(d, P.Pos.X, P.Pos.Y, P.C.Value);
}

void DrawLine(int32_t lx, int32_t ly, TRGBA lc, int32_t rx, int32_t ry, TRGBA rc) {
  const sglSDrawable& d = sglCurrent;
  if ((Outcode(lx, ly, d.MinB, d.MaxB) | Outcode(rx, ry, d.MinB, d.MaxB)) != 0) {
    TLineEnd L{lx, ly, lc}, R{rx, ry, rc};
    if (!ClipLine(L, R, d.MinB, d.MaxB)) return;
    lx = L.X, ly = L.Y, lc = L.C, rx = R.X, ry = R.Y, rc = R.C;
  }
  int32_t dx = std::abs(rx - lx), dy = std::abs(ry - ly);
  int32_t n = dy < dx ? dx : dy;
  if (n == 0) {
    PutPixel(d, lx, ly, AverageColor(lc, rc).Value);
    return;
  }
  TColorSteps c = MakeSteps(lc, rc, n);
  // Addresses grow with x and y, so the line's pixels lie in memory when the two corners of
  // its bounding box do; then the per-pixel test can go.
  bool checked = PixelOffset(d, std::min(lx, rx), std::min(ly, ry)) < 0 || PixelOffset(d, std::max(lx, rx), std::max(ly, ry)) < 0;
  if (dy == 0)
    HorizontalLine(d, lx, rx, ly, c, n, checked);
  else if (!checked)
    Bresenham(d, lx, ly, rx, ry, TColorAcc(c), dy < dx);
  else if (dy < dx)
    CheckedBresenham<true>(d, lx, ly, rx, ry, TColorAcc(c));
  else
    CheckedBresenham<false>(d, lx, ly, rx, ry, TColorAcc(c));
}

void DrawLineF(TScreenPos A, TScreenPos B, TRGBA CA, TRGBA CB) {
  if (!FitsPixel(A.X, kInnerLimit) || !FitsPixel(A.Y, kInnerLimit) || !FitsPixel(B.X, kInnerLimit) ||
      !FitsPixel(B.Y, kInnerLimit))
    return;
  DrawLine(int32_t(RoundEven(A.X)), int32_t(RoundEven(A.Y)), CA, int32_t(RoundEven(B.X)), int32_t(RoundEven(B.Y)), CB);
}

}  // namespace sgl_detail
