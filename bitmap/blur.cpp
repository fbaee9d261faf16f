// Blurs over the clip window: box blur and Gaussian blur by running sums (the time does not grow
// with the radius), and motion blurs along one direction or a direction per pixel.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bitmap/dbitmap.h"

namespace {
uint32_t* RowOf(const TDBitmap& B, int32_t Y) { return reinterpret_cast<uint32_t*>(B.GetPixelAddr(0, Y)); }

// floor((S + R) / D) for the box sums, by a multiply when that is exact (S ≤ 255 D).
struct TBoxDivider {
  uint32_t R, D;
  uint64_t M;
  bool Fast;
  explicit TBoxDivider(uint32_t Radius) : R(Radius), D(2 * Radius + 1) {
    M = (uint64_t(1) << 32) / D + 1;
    Fast = (uint64_t(255) * D + R) * D < (uint64_t(1) << 32);
  }
  uint32_t operator()(uint32_t S) const { return Fast ? uint32_t(((S + R) * M) >> 32) : (S + R) / D; }
};

// The clip window's pixels as rows of bytes, top row first; the blurs work on this copy.
struct TRegion {
  int32_t X0 = 0, Y0 = 0, W = 0, H = 0;
  std::vector<uint8_t> A, B;  // current and scratch, W × H × 4 bytes each
  uint8_t* Row(std::vector<uint8_t>& V, int32_t Y) { return V.data() + size_t(Y) * size_t(W) * 4; }
};

bool TakeRegion(const TDBitmap& Bmp, const TRect& Clip, TRegion& R) {
  R.X0 = Clip.Left, R.Y0 = Clip.Top, R.W = Clip.Right - Clip.Left + 1, R.H = Clip.Bottom - Clip.Top + 1;
  if (R.W <= 0 || R.H <= 0) return false;
  const size_t bytes = size_t(R.W) * size_t(R.H) * 4;
  R.A.resize(bytes);
  R.B.resize(bytes);
  for (int32_t y = 0; y < R.H; y++) std::memcpy(R.Row(R.A, y), RowOf(Bmp, R.Y0 + y) + R.X0, size_t(R.W) * 4);
  return true;
}

// Writes the colour bytes back; the fourth byte of each pixel stays as it was.
PLX_CLONES void PutColours(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t n) {
  for (int32_t i = 0; i < n; i++) d[i] = (d[i] & 0xFF000000u) | (s[i] & 0x00FFFFFFu);
}
void PutRegion(TDBitmap& Bmp, TRegion& R) {
  for (int32_t y = 0; y < R.H; y++)
    PutColours(RowOf(Bmp, R.Y0 + y) + R.X0, reinterpret_cast<const uint32_t*>(R.Row(R.A, y)), R.W);
}

// One row of N pixels blurred across by a box of radius R, edges repeated.
void BoxRow(uint8_t* __restrict d, const uint8_t* __restrict s, int32_t n, const TBoxDivider& div) {
  const int32_t r = int32_t(div.R);
  uint32_t sum[4];
  for (int k = 0; k < 4; k++) {
    sum[k] = uint32_t(r + 1) * s[k];
    for (int32_t i = 1; i <= r; i++) sum[k] += s[4 * std::min(i, n - 1) + k];
  }
  for (int32_t x = 0; x < n; x++) {
    const uint8_t* in = s + 4 * std::min(x + r + 1, n - 1);
    const uint8_t* out = s + 4 * std::max(x - r, 0);
    for (int k = 0; k < 4; k++) {
      d[4 * x + k] = uint8_t(div(sum[k]));
      sum[k] += in[k] - out[k];
    }
  }
}

// Column sums move down the picture one row at a time: each output row is one add, one
// subtract and one divide per byte, across the whole row.
PLX_CLONES void BoxColumnStep(uint8_t* __restrict out, uint32_t* __restrict sum, const uint8_t* __restrict in,
                              const uint8_t* __restrict gone, size_t n, uint32_t R, uint64_t M) {
  for (size_t i = 0; i < n; i++) {
    out[i] = uint8_t(((sum[i] + R) * M) >> 32);
    sum[i] += uint32_t(in[i]) - uint32_t(gone[i]);
  }
}

void BoxColumns(TRegion& G, const TBoxDivider& div) {
  const size_t n = size_t(G.W) * 4;
  const int32_t r = int32_t(div.R), h = G.H;
  std::vector<uint32_t> sum(n);
  const uint8_t* first = G.Row(G.A, 0);
  for (size_t i = 0; i < n; i++) sum[i] = uint32_t(r + 1) * first[i];
  for (int32_t j = 1; j <= r; j++) {
    const uint8_t* row = G.Row(G.A, std::min(j, h - 1));
    for (size_t i = 0; i < n; i++) sum[i] += row[i];
  }
  for (int32_t y = 0; y < h; y++) {
    const uint8_t* in = G.Row(G.A, std::min(y + r + 1, h - 1));
    const uint8_t* gone = G.Row(G.A, std::max(y - r, 0));
    uint8_t* out = G.Row(G.B, y);
    if (div.Fast) {
      BoxColumnStep(out, sum.data(), in, gone, n, div.R, div.M);
    } else {
      for (size_t i = 0; i < n; i++) {
        out[i] = uint8_t(div(sum[i]));
        sum[i] += uint32_t(in[i]) - uint32_t(gone[i]);
      }
    }
  }
  G.A.swap(G.B);
}

// Box radii whose three passes in a row come closest to a Gaussian of deviation Sigma.
std::vector<uint32_t> GaussBoxes(double Sigma) {
  const int n = 3;
  const double ideal = std::sqrt(12 * Sigma * Sigma / n + 1);
  int wl = int(std::floor(ideal));
  if (wl % 2 == 0) wl--;
  const int wu = wl + 2;
  const double mIdeal = (12 * Sigma * Sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4);
  const int m = int(std::lround(mIdeal));
  std::vector<uint32_t> radii;
  for (int i = 0; i < n; i++) {
    int w = i < m ? wl : wu;
    if (w > 1) radii.push_back(uint32_t((w - 1) / 2));
  }
  return radii;
}

// Every pass horizontally (row by row, in the cache), then every pass vertically.
void BlurRegion(TRegion& G, const std::vector<uint32_t>& Radii) {
  if (Radii.empty()) return;
  std::vector<uint8_t> t1(size_t(G.W) * 4), t2(size_t(G.W) * 4);
  for (int32_t y = 0; y < G.H; y++) {
    uint8_t* row = G.Row(G.A, y);
    const uint8_t* src = row;
    for (size_t p = 0; p < Radii.size(); p++) {
      uint8_t* dst = p + 1 == Radii.size() ? G.Row(G.B, y) : (p % 2 == 0 ? t1.data() : t2.data());
      BoxRow(dst, src, G.W, TBoxDivider(Radii[p]));
      src = dst;
    }
  }
  G.A.swap(G.B);
  for (uint32_t r : Radii) BoxColumns(G, TBoxDivider(r));
}

// Motion blur of one pixel: the mean of Count samples spaced Step apart along (UX, UY),
// centred on (X, Y), nearest pixel or bilinear, inside the region.
uint32_t DirectionalSample(TRegion& G, int32_t X, int32_t Y, double UX, double UY, int32_t Count, double Step,
                           TQuality Quality) {
  const double start = -(Count - 1) * Step / 2;
  double sum[3] = {0, 0, 0};
  const double maxX = G.W - 1, maxY = G.H - 1;
  for (int32_t i = 0; i < Count; i++) {
    const double t = start + i * Step;
    const double sx = std::clamp(X + UX * t, 0.0, maxX), sy = std::clamp(Y + UY * t, 0.0, maxY);
    if (Quality == quLow) {
      const uint8_t* p = G.Row(G.A, int32_t(std::lround(sy))) + 4 * std::lround(sx);
      for (int k = 0; k < 3; k++) sum[k] += p[k];
    } else {
      const int32_t x0 = int32_t(sx), y0 = int32_t(sy);
      const int32_t x1 = std::min(x0 + 1, G.W - 1), y1 = std::min(y0 + 1, G.H - 1);
      const double fx = sx - x0, fy = sy - y0;
      const uint8_t *a = G.Row(G.A, y0) + 4 * x0, *b = G.Row(G.A, y0) + 4 * x1;
      const uint8_t *c = G.Row(G.A, y1) + 4 * x0, *d = G.Row(G.A, y1) + 4 * x1;
      for (int k = 0; k < 3; k++)
        sum[k] += (a[k] * (1 - fx) + b[k] * fx) * (1 - fy) + (c[k] * (1 - fx) + d[k] * fx) * fy;
    }
  }
  uint32_t out = 0;
  for (int k = 0; k < 3; k++) out |= uint32_t(std::lround(sum[k] / Count)) << (8 * k);
  return out;
}
}  // namespace

void TDBitmap::BoxBlur(int32_t Radius) {
  int32_t minX, minY, maxX, maxY;
  if (Radius <= 0 || !ClipBox(minX, minY, maxX, maxY)) return;
  TRegion g;
  if (!TakeRegion(*this, {minX, minY, maxX, maxY}, g)) return;
  // A radius past the region's size gives the same as one reaching just past it.
  const uint32_t r = uint32_t(std::min(Radius, std::max(g.W, g.H)));
  BlurRegion(g, {r});
  PutRegion(*this, g);
}

void TDBitmap::GBlur(double Radius) {
  int32_t minX, minY, maxX, maxY;
  if (!(Radius > 0) || !std::isfinite(Radius) || !ClipBox(minX, minY, maxX, maxY)) return;
  TRegion g;
  if (!TakeRegion(*this, {minX, minY, maxX, maxY}, g)) return;
  std::vector<uint32_t> radii = GaussBoxes(std::min(Radius, 4.0 * std::max(g.W, g.H)) / 2);
  BlurRegion(g, radii);
  PutRegion(*this, g);
}

void TDBitmap::GBlurTo(TDBitmap& Dest, double Radius) const {
  if (&Dest == this) {
    Dest.GBlur(Radius);
    return;
  }
  Dest.FromBitmap(*this);
  Dest.ChangeRB = ChangeRB;
  Dest.SetCutWindow(CutWindow());
  Dest.GBlur(Radius);
  Dest.SetFullRect();
}

void TDBitmap::DirectionalBlur(double Angle, int32_t Length, TQuality Quality) {
  int32_t minX, minY, maxX, maxY;
  if (Length <= 1 || !std::isfinite(Angle) || !ClipBox(minX, minY, maxX, maxY)) return;
  TRegion g;
  if (!TakeRegion(*this, {minX, minY, maxX, maxY}, g)) return;
  Length = std::min(Length, 2 * std::max(g.W, g.H) + 1);
  const double a = Angle * M_PI / 180, ux = std::cos(a), uy = -std::sin(a);
  // quHigh takes samples half a pixel apart, so there are twice as many less one.
  const int32_t count = Quality == quHigh ? 2 * Length - 1 : Length;
  const double step = Quality == quHigh ? 0.5 : 1.0;
  for (int32_t y = 0; y < g.H; y++) {
    uint32_t* out = reinterpret_cast<uint32_t*>(g.Row(g.B, y));
    for (int32_t x = 0; x < g.W; x++) out[x] = DirectionalSample(g, x, y, ux, uy, count, step, Quality);
  }
  g.A.swap(g.B);
  PutRegion(*this, g);
}

void TDBitmap::ApplyDirectionBitmap(const TDBitmap& Directions, int32_t Length, TQuality Quality) {
  int32_t minX, minY, maxX, maxY;
  if (Length <= 1 || Directions.Width() != FWidth || Directions.Height() != FHeight || !Directions.Data() ||
      !ClipBox(minX, minY, maxX, maxY))
    return;
  TRegion g;
  if (!TakeRegion(*this, {minX, minY, maxX, maxY}, g)) return;
  Length = std::min(Length, 2 * std::max(g.W, g.H) + 1);
  for (int32_t y = 0; y < g.H; y++) {
    uint32_t* out = reinterpret_cast<uint32_t*>(g.Row(g.B, y));
    const uint32_t* dir = RowOf(Directions, g.Y0 + y) + g.X0;
    for (int32_t x = 0; x < g.W; x++) {
      const uint32_t v = dir[x];
      const int32_t len = int32_t((int64_t(Length) * ((v >> 8) & 255) + 127) / 255);
      if (len <= 1) {
        out[x] = reinterpret_cast<const uint32_t*>(g.Row(g.A, y))[x];
        continue;
      }
      const double a = (v & 255) * (2 * M_PI / 256);
      const int32_t count = Quality == quHigh ? 2 * len - 1 : len;
      out[x] = DirectionalSample(g, x, y, std::cos(a), -std::sin(a), count, Quality == quHigh ? 0.5 : 1.0, Quality);
    }
  }
  g.A.swap(g.B);
  PutRegion(*this, g);
}
