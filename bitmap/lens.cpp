// The magnifying lens and the pointed shapes: arrows, clock hands and scroll-bar arrows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "bitmap/dbitmap.h"

namespace {
uint32_t* RowOf(const TDBitmap& B, int32_t Y) { return reinterpret_cast<uint32_t*>(B.GetPixelAddr(0, Y)); }
}  // namespace

void TDBitmap::Lens(int32_t CX, int32_t CY, int32_t Radius, double Zoom1, double Zoom2) {
  int32_t minX, minY, maxX, maxY;
  if (Radius <= 0 || !(Zoom1 > 0) || !(Zoom2 > 0) || !std::isfinite(Zoom1) || !std::isfinite(Zoom2) ||
      !ClipBox(minX, minY, maxX, maxY))
    return;
  const int32_t x0 = std::max<int64_t>(minX, int64_t(CX) - Radius), x1 = std::min<int64_t>(maxX, int64_t(CX) + Radius);
  const int32_t y0 = std::max<int64_t>(minY, int64_t(CY) - Radius), y1 = std::min<int64_t>(maxY, int64_t(CY) + Radius);
  if (x0 > x1 || y0 > y1) return;
  // The lens reads an unchanged copy of the picture around it.
  TDBitmap src;
  src.FromBitmap(*this);
  src.ChangeRB = ChangeRB;
  if (src.Empty()) return;
  const double R = Radius;
  for (int32_t y = y0; y <= y1; y++) {
    uint32_t* row = RowOf(*this, y);
    for (int32_t x = x0; x <= x1; x++) {
      const double dx = x - CX, dy = y - CY, d = std::hypot(dx, dy);
      if (d > R) continue;
      // The magnification runs from Zoom1 at the middle to Zoom2 at the rim; a pixel at distance
      // d shows the picture at d / zoom(d).
      const double zoom = Zoom1 + (Zoom2 - Zoom1) * (d / R);
      const double sx = CX + dx / zoom, sy = CY + dy / zoom;
      uint32_t v = src.ColorToRGBStack(src.GetMixedColor(sx, sy)).Value;
      // The rim is antialiased against what lies outside.
      const double edge = std::clamp(R + 0.5 - d, 0.0, 1.0);
      if (edge < 1) {
        uint32_t o = row[x], m = 0;
        for (int k = 0; k < 24; k += 8)
          m |= uint32_t(std::lround(((o >> k) & 255) * (1 - edge) + ((v >> k) & 255) * edge)) << k;
        v = m;
      }
      row[x] = (row[x] & 0xFF000000u) | v;
    }
  }
}

void TDBitmap::Arrow(double X1, double Y1, double X2, double Y2, TColor Color, TEffect Effect, double Width,
                     double HeadSize) {
  const double dx = X2 - X1, dy = Y2 - Y1, len = std::hypot(dx, dy);
  if (len <= 0 || !(HeadSize > 0)) {
    Line(X1, Y1, X2, Y2, Color, Effect, Width);
    return;
  }
  const double ux = dx / len, uy = dy / len;
  const double head = std::min(HeadSize, len);
  // The shaft (whose ends reach half a pixel further) stops at the base of the head, so only
  // the pixels the base line cuts get the colour twice, each by its own share.
  const double bx = X2 - ux * head, by = Y2 - uy * head;
  if (len - head > 0.5) Line(X1, Y1, bx - ux * 0.5, by - uy * 0.5, Color, Effect, Width);
  const double half = std::max(head * 0.5, Width);
  const double tip[6] = {X2 + ux * 0.5, Y2 + uy * 0.5, bx - uy * half, by + ux * half, bx + uy * half, by - ux * half};
  Polygon(tip, 3, Color, Effect);
}

void TDBitmap::DrawHand(double CX, double CY, double Angle, double Length, double Width, TColor Color, TEffect Effect) {
  if (!(Length > 0) || !(Width > 0)) return;
  // Clockwise from twelve o'clock on the screen (y grows downwards).
  const double a = Angle * M_PI / 180, ux = std::sin(a), uy = -std::cos(a);
  const double nx = -uy * Width / 2, ny = ux * Width / 2, tail = std::min(Length / 6, 2 * Width);
  const double shape[8] = {CX + ux * Length, CY + uy * Length, CX + nx, CY + ny, CX - ux * tail, CY - uy * tail,
                           CX - nx, CY - ny};
  Polygon(shape, 4, Color, Effect);
}

void TDBitmap::DrawArrow(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TArrowDirection Direction, TColor Color,
                         TEffect Effect) {
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  // A triangle in whole pixels, centred in the box: the point is one pixel (two in a box of even
  // size), each further row two pixels longer, a quarter of the box's smaller side deep.
  const int64_t w = int64_t(X2) - X1 + 1, h = int64_t(Y2) - Y1 + 1;
  const int64_t n = std::max<int64_t>(1, std::min(w, h) / 4);
  const int64_t c0 = X1 + (w - 1) / 2, c1 = X1 + w / 2, m0 = Y1 + (h - 1) / 2, m1 = Y1 + h / 2;
  for (int64_t i = 0; i <= n; i++) {
    switch (Direction) {
      case adUp: Bar(int32_t(c0 - i), int32_t(m0 - n / 2 + i), int32_t(c1 + i), int32_t(m0 - n / 2 + i), Color, Effect); break;
      case adDown: Bar(int32_t(c0 - i), int32_t(m1 + n / 2 - i), int32_t(c1 + i), int32_t(m1 + n / 2 - i), Color, Effect); break;
      case adLeft: Bar(int32_t(c0 - n / 2 + i), int32_t(m0 - i), int32_t(c0 - n / 2 + i), int32_t(m1 + i), Color, Effect); break;
      case adRight: Bar(int32_t(c1 + n / 2 - i), int32_t(m0 - i), int32_t(c1 + n / 2 - i), int32_t(m1 + i), Color, Effect); break;
    }
  }
}
