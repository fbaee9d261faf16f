// Inside the software renderer: pixel addressing, colour mixing and the rasterisers that the
// element state machine calls. Everything here works on the working copy sglCurrent.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "sgl/sgl.h"

namespace sgl_detail {

// The current-drawable check shared by the drawing operations: sets sglOpInvalidDrawable and
// answers false when nothing can be drawn.
bool CurrentReady();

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

// Per-channel average of two colours, rounded down.
inline TRGBA AverageColor(TRGBA a, TRGBA b) {
  return FromChannels((Channel(a, 0) + Channel(b, 0)) / 2, (Channel(a, 1) + Channel(b, 1)) / 2,
                      (Channel(a, 2) + Channel(b, 2)) / 2, (Channel(a, 3) + Channel(b, 3)) / 2);
}

// Pixel memory may be any caller's buffer, so words are stored without assuming alignment.
inline void StorePixel(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Byte offset of pixel (x, y), or -1 when that word does not lie wholly inside the memory.
inline int64_t PixelOffset(const sglSDrawable& d, int64_t x, int64_t y) {
  int64_t off = 4 * x + int64_t(d._ByteX) * y;
  if (off < 0 || off + 4 > int64_t(d._frameBufferSize)) return -1;
  return off;
}

inline void PutPixel(const sglSDrawable& d, int64_t x, int64_t y, uint32_t v) {
  int64_t off = PixelOffset(d, x, y);
  if (off >= 0) StorePixel(d._frameBuffer + off, v);
}

inline bool InsideClip(const sglSDrawable& d, int64_t x, int64_t y) {
  return x >= d.MinB.X && x <= d.MaxB.X && y >= d.MinB.Y && y <= d.MaxB.Y;
}

// A mapped position taken to the nearest pixel (ties to even). Answers false, touching
// nothing, for positions that are not finite or lie beyond Limit: converting those to an
// Integer would be undefined.
inline bool ToPixel(TScreenPos s, double Limit, TGraphicPos& out) {
  if (!(std::fabs(s.X) <= Limit && std::fabs(s.Y) <= Limit)) return false;  // NaN fails too
  out.X = int32_t(std::nearbyint(s.X));
  out.Y = int32_t(std::nearbyint(s.Y));
  return true;
}

// Pixel coordinates derived inside the rasteriser (curve points, edges) stay within this.
inline constexpr double kInnerLimit = 1073741824.0;  // 2^30

// Plots one pixel point if it lies inside the clipping rectangle.
void PlotPoint(const TGraphicPoint& P);

// The line from L to R with colour stepping: clipped, then Bresenham with both ends drawn.
void DrawLine(TGraphicPoint L, TGraphicPoint R);

// The same from unrounded positions; a line whose ends cannot be pixels draws nothing.
void DrawLineF(TScreenPos A, TScreenPos B, TRGBA CA, TRGBA CB);

// Scan-line filling of the polygon of N world points (a triangle or a polygon).
void FillPolygon(const TWorldPoint* P, int32_t N);

// The curve elements, drawn from their collected world points.
void DrawCubicBezier(const TWorldPoint* P);
void DrawBezier(const TWorldPoint* P, int32_t N);
void DrawCoonsSpline(const TWorldPoint* P, int32_t N);
void DrawFergusonCurve(const TWorldPoint* P, int32_t N);

}  // namespace sgl_detail
