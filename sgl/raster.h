// Inside the software renderer: pixel addressing, colour mixing and the rasterisers that the
// element state machine calls. Everything here works on the working copy sglCurrent.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sgl/sgl.h"

namespace sgl_detail {

// The current-drawable check shared by the drawing operations: sets sglOpInvalidDrawable and
// answers false when nothing can be drawn.
inline bool CurrentReady() {
  if (sglCurrentIndex >= 0 && sglCurrent._frameBuffer) return true;
  sglError = sglOpInvalidDrawable;
  return false;
}

inline uint32_t Channel(TRGBA c, int i) { return (c.Value >> (8 * i)) & 0xFF; }

inline TRGBA FromChannels(uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
  TRGBA c;
  c.Value = b | (g << 8) | (r << 16) | (a << 24);
  return c;
}

// Each of the four bytes := (w*a + (65536 - w)*b + 32768) div 65536, w in 0..65536.
inline TRGBA MixColor(TRGBA a, TRGBA b, uint32_t w) {
  uint32_t ch[4];
  for (int i = 0; i < 4; ++i) ch[i] = (w * Channel(a, i) + (65536 - w) * Channel(b, i) + 32768) >> 16;
  return FromChannels(ch[0], ch[1], ch[2], ch[3]);
}

// Per-channel average of two colours, rounded down: a + b = 2 (a and b) + (a xor b), and the
// mask keeps each byte's halved difference from spilling into its neighbour.
inline TRGBA AverageColor(TRGBA a, TRGBA b) {
  TRGBA c;
  c.Value = (a.Value & b.Value) + (((a.Value ^ b.Value) & 0xFEFEFEFEu) >> 1);
  return c;
}

// Pixel memory may be any caller's buffer, so words are stored without assuming alignment.
inline void StorePixel(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Byte offset of pixel (x, y), or -1 when that word does not lie wholly inside the memory.
inline int64_t PixelOffset(const sglSDrawable& d, int64_t x, int64_t y) {
  int64_t off = 4 * x + int64_t(d._ByteX) * y;
  if (off < 0 || off + 4 > int64_t(d._frameBufferSize)) return -1;
  return off;
}

// Widens the drawable's drawn area by the rectangle x0..x1, y0..y1 (x0 <= x1, y0 <= y1).
inline void WidenBox(sglSDrawnBox& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (x0 < b.MinX) b.MinX = x0;
  if (y0 < b.MinY) b.MinY = y0;
  if (x1 > b.MaxX) b.MaxX = x1;
  if (y1 > b.MaxY) b.MaxY = y1;
}
inline void MarkDrawn(const sglSDrawable& d, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  WidenBox(d.Drawn, x0, y0, x1, y1);
  // Rows outside the drawable belong to no band (nothing is stored there).
  const int32_t top = y0 < 0 ? 0 : y0, bottom = y1 >= d._height ? d._height - 1 : y1;
  if (top > bottom) return;
  const int32_t last = bottom / d.DrawnBandRows;
  for (int32_t b = top / d.DrawnBandRows; b <= last; ++b) {
    const int32_t from = b * d.DrawnBandRows, to = from + d.DrawnBandRows - 1;
    WidenBox(d.DrawnBands[size_t(b)], x0, top > from ? top : from, x1, bottom < to ? bottom : to);
  }
}

// The same for the line from (lx, ly) to (rx, ry): each band gets the columns the line crosses in
// its rows (half a row further each way, where a flat line's run of a row reaches, and a pixel
// more for the rounding of the steps), not the line's whole box.
inline void MarkLine(const sglSDrawable& d, int32_t lx, int32_t ly, int32_t rx, int32_t ry) {
  if (ly > ry) std::swap(lx, rx), std::swap(ly, ry);
  const int32_t xmin = lx < rx ? lx : rx, xmax = lx < rx ? rx : lx;
  if (ly / d.DrawnBandRows == ry / d.DrawnBandRows || ly < 0 || ry >= d._height) {
    MarkDrawn(d, xmin, ly, xmax, ry);
    return;
  }
  WidenBox(d.Drawn, xmin, ly, xmax, ry);
  const double slope = double(rx - lx) / double(ry - ly);
  for (int32_t b = ly / d.DrawnBandRows, last = ry / d.DrawnBandRows; b <= last; ++b) {
    const int32_t from = b * d.DrawnBandRows > ly ? b * d.DrawnBandRows : ly;
    const int32_t to = b * d.DrawnBandRows + d.DrawnBandRows - 1 < ry ? b * d.DrawnBandRows + d.DrawnBandRows - 1 : ry;
    const double xa = lx + slope * (from - ly), xb = lx + slope * (to - ly);
    const double reach = 0.5 * std::fabs(slope) + 1;
    int32_t x0 = int32_t(std::floor((xa < xb ? xa : xb) - reach)), x1 = int32_t(std::ceil((xa < xb ? xb : xa) + reach));
    x0 = x0 < xmin ? xmin : x0;
    x1 = x1 > xmax ? xmax : x1;
    WidenBox(d.DrawnBands[size_t(b)], x0, from, x1, to);
  }
}

inline void PutPixel(const sglSDrawable& d, int64_t x, int64_t y, uint32_t v) {
  int64_t off = PixelOffset(d, x, y);
  if (off >= 0) StorePixel(d._frameBuffer + off, v);
}

inline bool InsideClip(const sglSDrawable& d, int64_t x, int64_t y) {
  return x >= d.MinB.X && x <= d.MaxB.X && y >= d.MinB.Y && y <= d.MaxB.Y;
}

// Round to the nearest integer, ties to even, for |v| below 2^51: adding and taking away
// 1.5 * 2^52 leaves no fraction bits, so the addition rounds in the default mode. Cheaper than
// a library call where the machine has no rounding instruction.
inline double RoundEven(double v) {
  constexpr double magic = 6755399441055744.0;
  return (v + magic) - magic;
}

// A mapped position taken to the nearest pixel (ties to even). Answers false, touching
// nothing, for positions that are not finite or lie beyond Limit (at most 2^30): converting
// those to an Integer would be undefined.
inline bool FitsPixel(double v, double Limit) { return std::fabs(v) <= Limit; }  // NaN fails too

inline bool ToPixel(TScreenPos s, double Limit, TGraphicPos& out) {
  if (!FitsPixel(s.X, Limit) || !FitsPixel(s.Y, Limit)) return false;
  out.X = int32_t(RoundEven(s.X));
  out.Y = int32_t(RoundEven(s.Y));
  return true;
}

// Pixel coordinates derived inside the rasteriser (curve points, edges) stay within this.
inline constexpr double kInnerLimit = 1073741824.0;  // 2^30

// The world-to-pixel mapping of a drawable with its operands fetched once, for the many points
// of a curve. The arithmetic is WorldToScreen's, operation for operation.
struct TMapper {
  explicit TMapper(const sglSDrawable& d)
      : M(d.ATM),  // a reference: a copy of the matrix for every vertex costs more than the mapping
        Min{d.MinX, d.MinY},
        Width{d.MaxX - d.MinX, d.MaxY - d.MinY},
        G{double(d.MaxG.X - d.MinG.X + 1), double(d.MaxG.Y - d.MinG.Y + 1)},
        Origin{double(d.MinG.X), double(d.MinG.Y)} {
    constexpr double tiny = 4.9406564584124654e-324;  // the smallest positive Double
    Degenerate = !(std::fabs(Width[0]) > tiny) || !(std::fabs(Width[1]) > tiny);
  }
  // Both axes go through one pair of operations: the same results, lane by lane, with one
  // division instead of two.
  TScreenPos operator()(double X, double Y, double W) const {
    if (Degenerate) {
      sglError = sglOpBeginMissed;
      return TScreenPos{};
    }
    TPair v = {X * M[0] + Y * M[1] + W * M[2], X * M[3] + Y * M[4] + W * M[5]};
    TPair r = G * (v - Min) / Width + Origin;
    return TScreenPos{r[0], r[1]};
  }
  typedef double TPair __attribute__((vector_size(16)));
  const TMatrix& M;
  TPair Min, Width, G, Origin;
  bool Degenerate;
};

// One end of a line in pixels with its colour.
struct TLineEnd {
  int32_t X = 0, Y = 0;
  TRGBA C;
};

inline TLineEnd LineEndOf(const TGraphicPoint& P) { return TLineEnd{P.Pos.X, P.Pos.Y, P.C}; }

// Plots one pixel point if it lies inside the clipping rectangle.
void PlotPoint(const TGraphicPoint& P);

// ((to - from) * 65536) div n for colour bytes, as the lines and edges step their colours.
int32_t ColorStep(uint32_t from, uint32_t to, int32_t n);

// Count (at least 32) pixels of value v from p rightwards, p on a word boundary: the C library's
// fill of 32-bit characters, which is built with the widest stores the processor offers (on
// machines with AVX-512 it fills half again as fast as an AVX2 loop).
void FillLongRun(uint8_t* p, int32_t count, uint32_t v);

// Count pixels of value v from p rightwards. Inline: the spans of small areas are short, and
// a call costs about as much as filling one.
inline void FillRun(uint8_t* p, int32_t count, uint32_t v) {
  if (count >= 32 && (reinterpret_cast<uintptr_t>(p) & 3) == 0) {
    FillLongRun(p, count, v);
    return;
  }
#if defined(__SSE2__)
  // Four words a store; the last store may overlap the one before it instead of finishing
  // word by word.
  if (count >= 4) {
    __m128i w = _mm_set1_epi32(int32_t(v));
    for (int32_t i = 0; i + 4 < count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4 * i), w);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4 * (count - 4)), w);
    return;
  }
#endif
  for (int32_t i = 0; i < count; ++i) StorePixel(p + 4 * i, v);
}

// The pixels DrawLine gives a horizontal line from (x, y) with colour lc to (x + n, y) with
// colour rc, n >= 0, written from p (the address of (x, y)) without clipping.
void HorizontalRun(uint8_t* p, int32_t n, TRGBA lc, TRGBA rc);

// Whether the clipping rectangle is not empty and all of its pixels lie in the pixel memory
// (then so does every pixel a clipped line or span writes).
bool ClipInMemory(const sglSDrawable& d);

// DrawLine for ends that already lie inside the clipping rectangle, when ClipInMemory holds:
// no clipping and no test per pixel.
void DrawLineInside(const sglSDrawable& d, int32_t lx, int32_t ly, TRGBA lc, int32_t rx, int32_t ry, TRGBA rc);

// The line from (lx, ly) to (rx, ry) with colour stepping from lc to rc: clipped, then
// Bresenham with both ends drawn. The ends are separate numbers because a pair of Integers
// packed into one register goes through memory, and reading it back stalls.
void DrawLine(int32_t lx, int32_t ly, TRGBA lc, int32_t rx, int32_t ry, TRGBA rc);
inline void DrawLine(const TLineEnd& L, const TLineEnd& R) { DrawLine(L.X, L.Y, L.C, R.X, R.Y, R.C); }

// The same from unrounded positions; a line whose ends cannot be pixels draws nothing.
void DrawLineF(TScreenPos A, TScreenPos B, TRGBA CA, TRGBA CB);

// What filling an area needs besides the area, kept per drawable so that filling allocates
// nothing once the vectors have grown to the largest area drawn.
struct TFillScratch {
  std::vector<TGraphicPoint> Points;  // the vertices in pixels
  std::vector<TLine> Edges;           // written over in place: only the current area's count
  std::vector<int32_t> Waiting;       // the edges by upper row
  std::vector<int32_t> Active;        // the edges crossing the row being drawn
  std::vector<int64_t> Keys;          // sort keys of waiting or active edges
};

// Scan-line filling of the polygon of N world points (a triangle or a polygon).
void FillPolygon(const TWorldPoint* P, int32_t N);

// The curve elements, drawn from their collected world points.
void DrawCubicBezier(const TWorldPoint* P);
void DrawBezier(const TWorldPoint* P, int32_t N);
void DrawCoonsSpline(const TWorldPoint* P, int32_t N);
void DrawFergusonCurve(const TWorldPoint* P, int32_t N);

}  // namespace sgl_detail
