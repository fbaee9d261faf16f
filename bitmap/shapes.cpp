// Shapes: wide and antialiased lines, ellipses, rectangle outlines, crosses, frames and bevels.
// Smooth shapes go through one area rasteriser that finds how much of each pixel a polygon
// covers; the covered share of the effect's result is mixed into the pixel.
#include <algorithm>
#include <cmath>
#include <vector>

#include "bitmap/dbitmap.h"
#include "bitmap/effects.h"

namespace {
uint32_t* RowOf(const TDBitmap& B, int32_t Y) { return reinterpret_cast<uint32_t*>(B.GetPixelAddr(0, Y)); }

// Signed area accumulation: every edge adds, to the cells it crosses, the share of each cell
// lying to its right (signed by its direction); a running sum along the row then gives the
// winding-weighted covered area of each pixel. Coordinates are in cells of the box, x in
// [0, W], y in [0, H].
class TAreaRaster {
 public:
  TAreaRaster(int32_t W, int32_t H) : FW(W), FH(H), FAcc(size_t(W + 2) * size_t(H), 0.0f) {}

  // Edges left of the box become vertical edges on its left side (they still wind the pixels to
  // their right); edges right of it on its right side, where they change nothing visible.
  void Edge(double x0, double y0, double x1, double y1) {
    if (y0 == y1) return;
    const double lo = 0, hi = FW;
    auto piece = [&](double ya, double yb, double xa, double xb) {
      Clamped(std::clamp(xa, lo, hi), ya, std::clamp(xb, lo, hi), yb);
    };
    // Split where the edge crosses x = 0 and x = W.
    double cuts[2];
    int n = 0;
    for (double c : {lo, hi})
      if ((x0 < c) != (x1 < c) && x0 != x1) cuts[n++] = (c - x0) / (x1 - x0);
    if (n == 2 && cuts[0] > cuts[1]) std::swap(cuts[0], cuts[1]);
    double t0 = 0, px = x0, py = y0;
    for (int i = 0; i <= n; i++) {
      double t1 = i < n ? cuts[i] : 1.0;
      double qx = x0 + (x1 - x0) * t1, qy = y0 + (y1 - y0) * t1;
      if (t1 > t0) piece(py, qy, px, qx);
      t0 = t1, px = qx, py = qy;
    }
  }

  // Covered share of cell (x, y), 0..1 (non-zero winding).
  template <class F>
  void Rows(F Visit) const {
    for (int32_t y = 0; y < FH; y++) {
      const float* a = &FAcc[size_t(y) * size_t(FW + 2)];
      float acc = 0;
      for (int32_t x = 0; x < FW; x++) {
        acc += a[x];
        float c = std::fabs(acc);
        Visit(x, y, c > 1.0f ? 1.0f : c);
      }
    }
  }

 private:
  void Clamped(double x0, double y0, double x1, double y1) {
    if (y0 == y1) return;
    float dir = 1.0f;
    if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1), dir = -1.0f;
    if (y1 <= 0 || y0 >= FH) return;
    const double dxdy = (x1 - x0) / (y1 - y0);
    double x = x0;
    if (y0 < 0) x -= y0 * dxdy, y0 = 0;
    const int32_t yEnd = std::min<int32_t>(FH, int32_t(std::ceil(y1)));
    for (int32_t y = int32_t(y0); y < yEnd; y++) {
      float* row = &FAcc[size_t(y) * size_t(FW + 2)];
      const double dy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
      const double xnext = x + dxdy * dy;
      const double d = dy * dir;
      double xa = std::min(x, xnext), xb = std::max(x, xnext);
      const double xaFloor = std::floor(xa), xbCeil = std::ceil(xb);
      const int32_t ia = int32_t(xaFloor), ib = int32_t(xbCeil);
      if (ib <= ia + 1) {
        // Within one cell: the part right of the edge's middle stays in it, the rest goes right.
        const double xm = 0.5 * (x + xnext) - xaFloor;
        row[ia] += float(d - d * xm);
        row[ia + 1] += float(d * xm);
      } else {
        const double s = 1.0 / (xb - xa), fa = xa - xaFloor;
        const double a0 = 0.5 * s * (1 - fa) * (1 - fa);
        const double fb = xb - xbCeil + 1;
        const double am = 0.5 * s * fb * fb;
        row[ia] += float(d * a0);
        if (ib == ia + 2) {
          row[ia + 1] += float(d * (1 - a0 - am));
        } else {
          const double a1 = s * (1.5 - fa);
          row[ia + 1] += float(d * (a1 - a0));
          for (int32_t i = ia + 2; i < ib - 1; i++) row[i] += float(d * s);
          const double a2 = a1 + (ib - ia - 3) * s;
          row[ib - 1] += float(d * (1 - a2 - am));
        }
        row[ib] += float(d * am);
      }
      x = xnext;
    }
  }

  int32_t FW, FH;
  std::vector<float> FAcc;
};

// Points of an ellipse about (CX, CY) with semi-axes A, B, counter-clockwise on the screen when
// Reverse, clockwise otherwise; a multiple of four points keeps it symmetric in both axes.
std::vector<double> EllipsePoints(double CX, double CY, double A, double B, bool Reverse) {
  const double r = std::max(A, B);
  // Chords at most 1/20 pixel inside the curve.
  const double want = r < 1 ? 8 : std::ceil(2 * M_PI / std::sqrt(0.4 / r));
  int n = want > (1 << 16) ? 1 << 16 : int(want);
  n = std::clamp((n + 3) / 4 * 4, 8, 1 << 16);  // a huge ellipse is mostly off the picture anyway
  std::vector<double> p;
  p.reserve(size_t(n) * 2);
  for (int i = 0; i < n; i++) {
    double t = 2 * M_PI * (Reverse ? n - i : i) / n;
    p.push_back(CX + A * std::cos(t));
    p.push_back(CY + B * std::sin(t));
  }
  return p;
}

std::vector<double> RectPoints(double L, double T, double R, double B, bool Reverse) {
  if (Reverse) return {L, T, L, B, R, B, R, T};
  return {L, T, R, T, R, B, L, B};
}
}  // namespace

void TDBitmap::FillPath(const std::vector<std::vector<double>>& Contours, TColor Color, TEffect Effect, TEdgeMode Edges,
                        TEffectRounding Rounding) {
  if (Color == clNone || Effect == ef00 || Effect == efDif || !FData) return;
  int32_t minX, minY, maxX, maxY;
  if (!ClipBox(minX, minY, maxX, maxY)) return;
  double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
  for (auto& c : Contours)
    for (size_t i = 0; i + 1 < c.size(); i += 2) {
      if (!std::isfinite(c[i]) || !std::isfinite(c[i + 1])) return;
      l = std::min(l, c[i]), r = std::max(r, c[i]), t = std::min(t, c[i + 1]), b = std::max(b, c[i + 1]);
    }
  if (!(l <= r && t <= b)) return;
  // The pixels the shape can touch (pixel x covers x - 0.5 .. x + 0.5), cut to the clip window.
  const double bx0 = std::max<double>(minX, std::floor(l + 0.5)), bx1 = std::min<double>(maxX, std::ceil(r - 0.5));
  const double by0 = std::max<double>(minY, std::floor(t + 0.5)), by1 = std::min<double>(maxY, std::ceil(b - 0.5));
  if (bx0 > bx1 || by0 > by1) return;
  const int32_t X0 = int32_t(bx0), Y0 = int32_t(by0), W = int32_t(bx1) - X0 + 1, H = int32_t(by1) - Y0 + 1;
  TAreaRaster raster(W, H);
  for (auto& c : Contours) {
    size_t n = c.size() / 2;
    for (size_t i = 0; i < n; i++) {
      size_t j = (i + 1) % n;
      raster.Edge(c[2 * i] - X0 + 0.5, c[2 * i + 1] - Y0 + 0.5, c[2 * j] - X0 + 0.5, c[2 * j + 1] - Y0 + 0.5);
    }
  }
  const uint32_t colour = ColorToRGBStack(Color).Value;
  const bool keyed = Transparent && Rounding == erDown;  // filled rectangles spare the key colour as Bar does
  const uint32_t key = keyed ? ColorToRGBStack(TransparentColor).Value : 0;
  raster.Rows([&](int32_t x, int32_t y, float cover) {
    uint32_t a = uint32_t(cover * 256.0f + 0.5f);
    if (Edges == emSharp) a = cover >= 0.5f ? 256 : 0;
    if (a == 0) return;
    uint32_t* p = RowOf(*this, Y0 + y) + X0 + x;
    if (keyed && (*p & 0xFFFFFFu) == key) return;
    const uint32_t e = EffectPixelRef(Effect, *p, colour, Rounding, ntDestination);
    if (a >= 256) {
      *p = e;
      return;
    }
    // The covered share of the change, per colour byte, rounded to nearest.
    uint32_t out = (a >= 128 ? e : *p) & 0xFF000000u;
    for (int k = 0; k < 24; k += 8) {
      int32_t d = int32_t((*p >> k) & 255), v = int32_t((e >> k) & 255);
      out |= uint32_t(d + ((v - d) * int32_t(a) + (v >= d ? 128 : -128)) / 256) << k;
    }
    *p = out;
  });
}

void TDBitmap::Polygon(const double* XY, int32_t Points, TColor Color, TEffect Effect, TEdgeMode Edges) {
  if (!XY || Points < 3) return;
  FillPath({std::vector<double>(XY, XY + 2 * size_t(Points))}, Color, Effect, Edges, erHalfUp);
}

namespace {
// The rectangle around the segment: half a pixel past each end, Width / 2 to each side.
std::vector<double> ThickLine(double X1, double Y1, double X2, double Y2, double Width) {
  double dx = X2 - X1, dy = Y2 - Y1, len = std::hypot(dx, dy);
  double ux = 1, uy = 0;
  if (len > 0) ux = dx / len, uy = dy / len;
  const double h = Width / 2, e = 0.5;
  double nx = -uy * h, ny = ux * h;
  double ax = X1 - ux * e, ay = Y1 - uy * e, bx = X2 + ux * e, by = Y2 + uy * e;
  return {ax + nx, ay + ny, bx + nx, by + ny, bx - nx, by - ny, ax - nx, ay - ny};
}
}  // namespace

void TDBitmap::LineFast(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color, TEffect Effect, int32_t Width) {
  if (Width <= 1) {
    LineFast(X1, Y1, X2, Y2, Color, Effect);
    return;
  }
  FillPath({ThickLine(X1, Y1, X2, Y2, Width)}, Color, Effect, emSharp, erHalfUp);
}

void TDBitmap::Line(double X1, double Y1, double X2, double Y2, TColor Color, TEffect Effect, double Width) {
  if (!(Width > 0)) return;
  FillPath({ThickLine(X1, Y1, X2, Y2, Width)}, Color, Effect, emSmooth, erHalfUp);
}

void TDBitmap::Ellipse(double X1, double Y1, double X2, double Y2, TColor Color, TEffect Effect, double Width,
                       TColor FillColor) {
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  const double cx = (X1 + X2) / 2, cy = (Y1 + Y2) / 2, a = (X2 - X1) / 2, b = (Y2 - Y1) / 2;
  const double h = Color == clNone || !(Width > 0) ? 0 : Width / 2;
  // The fill reaches the middle of the outline, or half a pixel past the curve without one.
  const double fa = h > 0 ? a : a + 0.5, fb = h > 0 ? b : b + 0.5;
  if (FillColor != clNone && fa > 0 && fb > 0) FillPath({EllipsePoints(cx, cy, fa, fb, false)}, FillColor, Effect, emSmooth, erHalfUp);
  if (h <= 0) return;
  std::vector<std::vector<double>> ring = {EllipsePoints(cx, cy, a + h, b + h, false)};
  if (a - h > 0 && b - h > 0) ring.push_back(EllipsePoints(cx, cy, a - h, b - h, true));
  FillPath(ring, Color, Effect, emSmooth, erHalfUp);
}

void TDBitmap::Rec(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color, TEffect Effect) {
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  LineFast(X1, Y1, X2, Y1, Color, Effect);
  if (Y2 != Y1) LineFast(X1, Y2, X2, Y2, Color, Effect);
  if (Y2 - Y1 >= 2) {
    LineFast(X1, Y1 + 1, X1, Y2 - 1, Color, Effect);
    if (X2 != X1) LineFast(X2, Y1 + 1, X2, Y2 - 1, Color, Effect);
  }
}

void TDBitmap::Rec(double X1, double Y1, double X2, double Y2, TColor Color, TEffect Effect, double Width) {
  if (!(Width > 0)) return;
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  const double h = Width / 2;
  std::vector<std::vector<double>> frame = {RectPoints(X1 - h, Y1 - h, X2 + h, Y2 + h, false)};
  if (X2 - X1 > Width && Y2 - Y1 > Width) frame.push_back(RectPoints(X1 + h, Y1 + h, X2 - h, Y2 - h, true));
  FillPath(frame, Color, Effect, emSmooth, erHalfUp);
}

void TDBitmap::Cross(int32_t X, int32_t Y, int32_t Size, TColor Color, TEffect Effect) {
  Size = std::max(Size, 0);
  LineFast(X - Size, Y, X + Size, Y, Color, Effect);
  if (Size > 0) {
    LineFast(X, Y - Size, X, Y - 1, Color, Effect);
    LineFast(X, Y + 1, X, Y + Size, Color, Effect);
  }
}

void TDBitmap::Bar(double X1, double Y1, double X2, double Y2, TColor C, TEffect Effect) {
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  auto whole = [](double v) { return std::nearbyint(v) == v && std::fabs(v) < 1e9; };
  if (whole(X1) && whole(Y1) && whole(X2) && whole(Y2)) {
    Bar(int32_t(X1), int32_t(Y1), int32_t(X2), int32_t(Y2), C, Effect);
    return;
  }
  FillPath({RectPoints(X1 - 0.5, Y1 - 0.5, X2 + 0.5, Y2 + 0.5, false)}, C, Effect, emSmooth, erDown);
}

bool TDBitmap::Clip(int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2) const {
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  int32_t minX, minY, maxX, maxY;
  if (!ClipBox(minX, minY, maxX, maxY)) return false;
  X1 = std::max(X1, minX), Y1 = std::max(Y1, minY), X2 = std::min(X2, maxX), Y2 = std::min(Y2, maxY);
  return X1 <= X2 && Y1 <= Y2;
}

void TDBitmap::AntiBar(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor C, TEffect Effect) {
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  int32_t minX, minY, maxX, maxY;
  if (!ClipBox(minX, minY, maxX, maxY)) return;
  // Bands above and below, then the pieces left and right of the spared rectangle.
  if (Y1 > minY) Bar(minX, minY, maxX, std::min(Y1 - 1, maxY), C, Effect);
  if (Y2 < maxY) Bar(minX, std::max(Y2 + 1, minY), maxX, maxY, C, Effect);
  const int32_t top = std::max(Y1, minY), bottom = std::min(Y2, maxY);
  if (top > bottom) return;
  if (X1 > minX) Bar(minX, top, std::min(X1 - 1, maxX), bottom, C, Effect);
  if (X2 < maxX) Bar(std::max(X2 + 1, minX), top, maxX, bottom, C, Effect);
}

void TDBitmap::Border(double X1, double Y1, double X2, double Y2, TColor C1, TColor C2, double Lines, TEffect Effect) {
  if (!(Lines > 0)) return;
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  const double oL = X1 - 0.5, oT = Y1 - 0.5, oR = X2 + 0.5, oB = Y2 + 0.5;
  // The inner corners, meeting in the middle when the bevel is wider than half the box.
  const double iL = std::min(oL + Lines, (oL + oR) / 2), iR = std::max(oR - Lines, (oL + oR) / 2);
  const double iT = std::min(oT + Lines, (oT + oB) / 2), iB = std::max(oB - Lines, (oT + oB) / 2);
  FillPath({{oL, oT, oR, oT, iR, iT, iL, iT, iL, iB, oL, oB}}, C1, Effect, emSmooth, erHalfUp);
  FillPath({{oR, oT, oR, oB, oL, oB, iL, iB, iR, iB, iR, iT}}, C2, Effect, emSmooth, erHalfUp);
}

void TDBitmap::BarBorder(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor FillColor, TColor BorderColor,
                         int32_t BorderWidth, TEffect Effect) {
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  const int64_t bw = std::max(BorderWidth, 0);
  if (bw == 0) {
    Bar(X1, Y1, X2, Y2, FillColor, Effect);
    return;
  }
  // Each pixel once: the top and bottom bands, then the sides between them, then the inside.
  const int32_t t = int32_t(std::min<int64_t>(int64_t(Y1) + bw - 1, Y2));
  const int32_t b = int32_t(std::max<int64_t>(int64_t(Y2) - bw + 1, int64_t(t) + 1));
  Bar(X1, Y1, X2, t, BorderColor, Effect);
  if (b <= Y2) Bar(X1, b, X2, Y2, BorderColor, Effect);
  if (t + 1 > b - 1) return;
  const int32_t l = int32_t(std::min<int64_t>(int64_t(X1) + bw - 1, X2));
  const int32_t r = int32_t(std::max<int64_t>(int64_t(X2) - bw + 1, int64_t(l) + 1));
  Bar(X1, t + 1, l, b - 1, BorderColor, Effect);
  if (r <= X2) Bar(r, t + 1, X2, b - 1, BorderColor, Effect);
  if (l + 1 <= r - 1) Bar(l + 1, t + 1, r - 1, b - 1, FillColor, Effect);
}

void TDBitmap::BarBrg(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor FillColor, TColor C1, TColor C2,
                      int32_t Lines, TEffect Effect) {
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  Lines = std::max(Lines, 0);
  if (Lines > 0) Border(X1, Y1, X2, Y2, C1, C2, Lines, Effect);
  const int64_t l = int64_t(X1) + Lines, t = int64_t(Y1) + Lines, r = int64_t(X2) - Lines, b = int64_t(Y2) - Lines;
  if (l <= r && t <= b) Bar(int32_t(l), int32_t(t), int32_t(r), int32_t(b), FillColor, Effect);
}
