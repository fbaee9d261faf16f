// Drawing into TDBitmap: bitmap copies with effects, rectangle fills, pixels, lines, borders and
// tiling. Every operation stays inside the clip window and the store.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bitmap/dbitmap.h"
#include "bitmap/effects.h"

namespace {
uint32_t* RowOf(const TDBitmap& B, int32_t Y) { return reinterpret_cast<uint32_t*>(B.GetPixelAddr(0, Y)); }

// The midpoint walk along the major axis a (with b the minor axis): the pixel at step k is
// (A0 + k, B0 + SB * n_k) with n_k = floor((2 DB k + DA) / (2 DA)), which is what the error
// term e = 2 DB - DA, stepping when e >= 0, produces. Only steps KFrom..KTo are visited, so a
// line far outside the picture costs nothing.
template <class F>
void Walk(int64_t A0, int64_t B0, int64_t DA, int64_t DB, int SB, int64_t KFrom, int64_t KTo, F Plot) {
  if (KFrom < 0) KFrom = 0;
  if (KTo > DA) KTo = DA;
  if (KFrom > KTo) return;
  __int128 num = (__int128)2 * DB * KFrom + DA;
  int64_t n = int64_t(num / (2 * (__int128)DA));
  int64_t e = int64_t((__int128)2 * DB * (KFrom + 1) - DA - (__int128)2 * DA * n);
  for (int64_t k = KFrom; k <= KTo; k++) {
    Plot(A0 + k, B0 + SB * n);
    if (e >= 0) {
      n++;
      e += 2 * (DB - DA);
    } else {
      e += 2 * DB;
    }
  }
}

// Walks any line from one end to the other, limited to the box MinX..MaxX × MinY..MaxY along the
// major axis; Plot still gets points outside the box on the minor axis.
template <class F>
void WalkLine(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2, int64_t MinX, int64_t MinY, int64_t MaxX, int64_t MaxY,
              F Plot) {
  int64_t dx = X2 > X1 ? X2 - X1 : X1 - X2, dy = Y2 > Y1 ? Y2 - Y1 : Y1 - Y2;
  if (dy < dx) {
    if (X1 > X2) std::swap(X1, X2), std::swap(Y1, Y2);
    int sy = Y2 >= Y1 ? 1 : -1;
    Walk(X1, Y1, dx, dy, sy, MinX - X1, MaxX - X1, [&](int64_t x, int64_t y) { Plot(x, y); });
  } else {
    if (Y1 > Y2) std::swap(X1, X2), std::swap(Y1, Y2);
    int sx = X2 >= X1 ? 1 : -1;
    if (dy == 0) {  // a single point
      Plot(X1, Y1);
      return;
    }
    Walk(Y1, X1, dy, dx, sx, MinY - Y1, MaxY - Y1, [&](int64_t y, int64_t x) { Plot(x, y); });
  }
}
}  // namespace

void TDBitmap::Plot(int32_t X, int32_t Y, uint32_t Pixel, TEffect Effect) {
  int32_t minX, minY, maxX, maxY;
  if (!ClipBox(minX, minY, maxX, maxY) || X < minX || X > maxX || Y < minY || Y > maxY) return;
  uint32_t* p = RowOf(*this, Y) + X;
  *p = PlotCombine(Effect, *p, Pixel);
}

void TDBitmap::PutPixel(int32_t X, int32_t Y, TColor C, TEffect Effect) {
  if (C == clNone) return;
  Plot(X, Y, ColorToRGBStack(C).Value, Effect);
}

// ---- Bitmap copy ---------------------------------------------------------------------------------

void TDBitmap::Bmp(int32_t XD1, int32_t YD1, const TDBitmap* BmpS, TEffect Effect) {
  if (!BmpS) return;
  Bmp(XD1, YD1, BmpS, 0, 0, BmpS->FWidth - 1, BmpS->FHeight - 1, Effect);
}

void TDBitmap::Bmp(int32_t XD1, int32_t YD1, const TDBitmap* BmpS, TRect& RectS, TEffect Effect) {
  Bmp(XD1, YD1, BmpS, RectS.Left, RectS.Top, RectS.Right, RectS.Bottom, Effect);
}

void TDBitmap::Bmp(int32_t XD1_, int32_t YD1_, const TDBitmap* BmpS, int32_t XS1_, int32_t YS1_, int32_t XS2_,
                   int32_t YS2_, TEffect Effect) {
  if (Effect == ef00 || Effect == efDif || !BmpS || !BmpS->FData || !FData) return;
  int64_t XD1 = XD1_, YD1 = YD1_, XS1 = XS1_, YS1 = YS1_, XS2 = XS2_, YS2 = YS2_;
  int32_t sMinX, sMinY, sMaxX, sMaxY, dMinX, dMinY, dMaxX, dMaxY;
  if (!BmpS->ClipBox(sMinX, sMinY, sMaxX, sMaxY) || !ClipBox(dMinX, dMinY, dMaxX, dMaxY)) return;
  // Against the source's clip window.
  if (XS2 < sMinX || YS2 < sMinY) return;
  XS2 = std::min<int64_t>(XS2, sMaxX);
  YS2 = std::min<int64_t>(YS2, sMaxY);
  if (XS1 < sMinX) XD1 += sMinX - XS1, XS1 = sMinX;
  if (YS1 < sMinY) YD1 += sMinY - YS1, YS1 = sMinY;
  // Against the destination's clip window.
  if (XD1 > dMaxX) return;
  if (XD1 < dMinX) XS1 += dMinX - XD1, XD1 = dMinX;
  if (XS1 > BmpS->FWidth) return;
  if (XS2 - XS1 + XD1 > dMaxX) XS2 -= XS2 - XS1 + XD1 - dMaxX;
  if (XS2 < XS1) return;
  if (YD1 > dMaxY) return;
  if (YD1 < dMinY) YS1 += dMinY - YD1, YD1 = dMinY;
  if (!(YS1 < BmpS->FHeight)) return;
  if (YS2 - YS1 + YD1 > dMaxY) YS2 -= YS2 - YS1 + YD1 - dMaxY;
  if (YS2 < YS1) return;

  int32_t n = int32_t(XS2 - XS1 + 1), rows = int32_t(YS2 - YS1 + 1);
  // Copying a bitmap onto itself reads from a snapshot, so the result never depends on the
  // order in which overlapping rows are visited.
  std::vector<uint32_t> snapshot;
  const uint32_t* src0 = RowOf(*BmpS, int32_t(YS1)) + XS1;
  ptrdiff_t srcStep = -ptrdiff_t(BmpS->FByteX / 4);
  if (BmpS == this) {
    snapshot.resize(size_t(n) * rows);
    for (int32_t r = 0; r < rows; r++) std::memcpy(&snapshot[size_t(r) * n], src0 + r * srcStep, size_t(n) * 4);
    src0 = snapshot.data();
    srcStep = n;
  }
  uint32_t* dst0 = RowOf(*this, int32_t(YD1)) + XD1;
  ptrdiff_t dstStep = -ptrdiff_t(FByteX / 4);
  // Rows are visited from the lowest address up, so both frames stream forwards through memory
  // as the hardware prefetchers expect; when the rows are whole and adjoining on both sides the
  // block is one long row.
  const uint32_t* srcLow = src0 + (rows - 1) * srcStep;
  uint32_t* dstLow = dst0 + (rows - 1) * dstStep;
  ptrdiff_t srcUp = -srcStep, dstUp = -dstStep;
  int32_t runs = rows, runLength = n;
  if (srcUp == n && dstUp == n && int64_t(n) * rows <= INT32_MAX) runs = 1, runLength = n * rows;
  if (BmpS->Transparent) {
    uint32_t key = ColorToRGBStack(BmpS->TransparentColor).Value;
    TCopyRowKeyProc row = CopyRowsKey[Effect];
    for (int32_t r = 0; r < runs; r++) row(dstLow + r * dstUp, srcLow + r * srcUp, runLength, key);
  } else if (Effect == ef16) {
    for (int32_t r = 0; r < runs; r++) std::memcpy(dstLow + r * dstUp, srcLow + r * srcUp, size_t(runLength) * 4);
  } else {
    TCopyRowProc row = CopyRows[Effect];
    for (int32_t r = 0; r < runs; r++) row(dstLow + r * dstUp, srcLow + r * srcUp, runLength);
  }
}

// ---- Rectangles ------------------------------------------------------------------------------------

void TDBitmap::Bar(int32_t XD1, int32_t YD1, int32_t XD2, int32_t YD2, TColor C, TEffect Effect) {
  if (Effect == ef00 || Effect == efDif || C == clNone || !FData) return;
  if (XD1 > XD2) std::swap(XD1, XD2);
  if (YD1 > YD2) std::swap(YD1, YD2);
  int32_t minX, minY, maxX, maxY;
  if (!ClipBox(minX, minY, maxX, maxY)) return;
  XD1 = std::max(XD1, minX), YD1 = std::max(YD1, minY), XD2 = std::min(XD2, maxX), YD2 = std::min(YD2, maxY);
  if (XD1 > XD2 || YD1 > YD2) return;
  uint32_t c = ColorToRGBStack(C).Value;
  int32_t n = XD2 - XD1 + 1;
  if (Transparent) {
    uint32_t key = ColorToRGBStack(TransparentColor).Value;
    for (int32_t y = YD1; y <= YD2; y++) FillRowsKey[Effect](RowOf(*this, y) + XD1, c, n, key);
  } else {
    for (int32_t y = YD1; y <= YD2; y++) FillRows[Effect](RowOf(*this, y) + XD1, c, n);
  }
}

// ---- Lines ---------------------------------------------------------------------------------------

void TDBitmap::LineFast(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color, TEffect Effect) {
  if (Color == clNone || Effect == ef00 || Effect == efDif || !FData) return;
  uint32_t c = ColorToRGBStack(Color).Value;
  int32_t minX, minY, maxX, maxY;
  if (!ClipBox(minX, minY, maxX, maxY)) return;
  auto plot = [&](int64_t x, int64_t y) {
    if (x < minX || x > maxX || y < minY || y > maxY) return;
    uint32_t* p = RowOf(*this, int32_t(y)) + x;
    *p = PlotCombine(Effect, *p, c);
  };
  if (Y1 == Y2) {
    if (Y1 < 0 || Y1 >= FHeight) return;
    if (X1 > X2) std::swap(X1, X2);
    if (X2 < 0 || X1 >= FWidth) return;  // wholly outside: clamping would leave a stray pixel
    X1 = std::max(X1, 0), X2 = std::min(X2, FWidth - 1);
    for (int32_t x = std::max(X1, minX); x <= std::min(X2, maxX); x++) plot(x, Y1);
    return;
  }
  if (X1 == X2) {
    if (X1 < 0 || X1 >= FWidth) return;
    if (Y1 > Y2) std::swap(Y1, Y2);
    if (Y2 < 0 || Y1 >= FHeight) return;
    Y1 = std::max(Y1, 0), Y2 = std::min(Y2, FHeight - 1);
    for (int32_t y = std::max(Y1, minY); y <= std::min(Y2, maxY); y++) plot(X1, y);
    return;
  }
  WalkLine(X1, Y1, X2, Y2, minX, minY, maxX, maxY, plot);
}

void TDBitmap::Line(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color, TEffect Effect) {
  if (X1 == X2 || Y1 == Y2) {
    LineFast(X1, Y1, X2, Y2, Color, Effect);
    return;
  }
  // Any other line is drawn like a solid pen of width 1 at full opacity: the colour is stored,
  // whatever the effect and the clip window; only the store bounds limit it.
  if (Color == clNone || !FData) return;
  uint32_t c = ColorToRGBStack(Color).Value;
  WalkLine(X1, Y1, X2, Y2, 0, 0, FWidth - 1, FHeight - 1, [&](int64_t x, int64_t y) {
    if (x >= 0 && x < FWidth && y >= 0 && y < FHeight) RowOf(*this, int32_t(y))[x] = c;
  });
}

void TDBitmap::Border(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor C1, TColor C2, int32_t Lines,
                      TEffect Effect) {
  if (Lines <= 0) return;
  TColor a = ::ColorToRGB(C1), b = ::ColorToRGB(C2);
  TColor m = 0;
  for (int k = 0; k < 3; k++) m |= ((((a >> (8 * k)) & 255) + ((b >> (8 * k)) & 255)) / 2) << (8 * k);
  for (int32_t i = 0; i < Lines; i++) {
    int32_t L = X1 + i, T = Y1 + i, R = X2 - i, B = Y2 - i;
    LineFast(L, T, R - 1, T, C1, Effect);
    LineFast(L, T + 1, L, B - 1, C1, Effect);
    LineFast(L + 1, B, R, B, C2, Effect);
    LineFast(R, T + 1, R, B - 1, C2, Effect);
    PutPixel(L, B, m, Effect);
    PutPixel(R, T, m, Effect);
  }
}

void TDBitmap::Border(TColor C1, TColor C2, int32_t Lines, TEffect Effect) {
  if (Lines < FWidth && Lines < FHeight) Border(0, 0, FWidth - 1, FHeight - 1, C1, C2, Lines, Effect);
}

// ---- Tiling --------------------------------------------------------------------------------------

void TDBitmap::Texture(const TDBitmap* BmpS, TRect& Range, TEffect Effect) {
  TRect saved = CutWindow();
  SetCutWindow(Range);
  Texture(BmpS, Effect);
  SetCutWindow(saved);
}

void TDBitmap::Texture(const TDBitmap* BmpS, TEffect Effect) {
  if (!BmpS || BmpS->Empty() || !BmpS->FData) return;
  int32_t w = BmpS->FWidth, h = BmpS->FHeight;
  int32_t minX, minY, maxX, maxY;
  if (!ClipBox(minX, minY, maxX, maxY)) return;
  int64_t ni = (int64_t(FWidth) + w - 1) / w, nj = (int64_t(FHeight) + h - 1) / h;
  // Tiles that cannot reach the clip window are skipped; the others are drawn in order.
  for (int64_t j = minY / h; j < nj && j * h <= maxY; j++)
    for (int64_t i = minX / w; i < ni && i * w <= maxX; i++) Bmp(int32_t(i * w), int32_t(j * h), BmpS, Effect);
}
