// Generated fills (the seventeen patterns of TGenFunc) and the gradient window background.
// A row is generated into a buffer and then combined with the effect's row routine.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bitmap/dbitmap.h"
#include "bitmap/effects.h"
#include "bitmap/generate_rows.h"
#include "core/colors.h"
#include "core/random.h"

namespace {
uint32_t* RowOf(const TDBitmap& B, int32_t Y) { return reinterpret_cast<uint32_t*>(B.GetPixelAddr(0, Y)); }

// The spectrum table T (ten segments of 256) and the triangle table U, built at first use.
struct TGenTables {
  uint8_t T[2560];
  uint8_t U[512];
  TGenTables() {
    for (int i = 0; i < 2560; i++) {
      int seg = i / 256, v = i % 256;
      switch (seg) {
        case 0: case 5: case 6: T[i] = 255; break;
        case 1: case 7: T[i] = uint8_t(255 - v); break;
        case 4: T[i] = uint8_t(v); break;
        default: T[i] = 0; break;
      }
    }
    for (int j = 0; j < 512; j++) U[j] = uint8_t(j < 256 ? j : 511 - j);
  }
};
const TGenTables& Tables() {
  static const TGenTables tables;
  return tables;
}

constexpr uint32_t Clamp255(int64_t v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); }
constexpr uint32_t Pack(int64_t p0, int64_t p1, int64_t p2) { return Clamp255(p0) | Clamp255(p1) << 8 | Clamp255(p2) << 16; }
inline int64_t Byte(uint32_t c, int k) { return (c >> (8 * k)) & 255; }

// A fade table of gfFade2x: entry i is, byte by byte, ((Nm - i)·A.k + i·B.k) ÷ Nm with random
// dithering, a ÷ n taken as (a + uniform [0, n)) div n through the program's generator, the
// three draws of an entry in byte order. The undithered quotient and remainder are carried from
// entry to entry (the numerator grows by B.k - A.k each time); a draw below Nm then adds one
// exactly when it carries the remainder past Nm. No division per entry.
std::vector<uint32_t> DitheredFade(int64_t Count, int64_t Nm, uint32_t A, uint32_t B) {
  std::vector<int64_t> draws(size_t(Count) * 3);
  Random64Fill(Nm, draws.data(), draws.size());
  std::vector<uint32_t> table(static_cast<size_t>(Count));
  // d = dq·Nm + dr with 0 <= dr < Nm (d may be negative); the three bytes' chains side by side.
  int64_t q[3], r[3], dq[3], dr[3];
  for (int k = 0; k < 3; k++) {
    const int64_t d = Byte(B, k) - Byte(A, k);
    dq[k] = d / Nm, dr[k] = d % Nm;
    if (dr[k] < 0) dr[k] += Nm, dq[k]--;
    q[k] = Byte(A, k), r[k] = 0;
  }
  for (int64_t i = 0; i < Count; i++) {
    uint32_t v = 0;
    for (int k = 0; k < 3; k++) {
      v |= Clamp255(q[k] + (r[k] >= Nm - draws[size_t(3 * i + k)])) << (8 * k);
      q[k] += dq[k], r[k] += dr[k];
      if (r[k] >= Nm) r[k] -= Nm, q[k]++;
    }
    table[size_t(i)] = v;
  }
  return table;
}

// Patterns whose bytes are a part that depends on the column only plus a part that depends on
// the row only (each part a whole-number quotient of its own): the column parts are tabled once
// and every row adds its own, which gives the per-pixel formula's bytes exactly.
struct TSeparable {
  std::vector<int32_t> Col[3];  // per byte, in visiting order
};
struct TRowBase {
  int64_t P[3];
};

void SeparableRow(uint32_t* Out, const TSeparable& S, const TRowBase& R, int64_t W) {
  const int32_t* c0 = S.Col[0].data();
  const int32_t* c1 = S.Col[1].data();
  const int32_t* c2 = S.Col[2].data();
  const int32_t r0 = int32_t(R.P[0]), r1 = int32_t(R.P[1]), r2 = int32_t(R.P[2]);
  auto clamp = [](int32_t v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  for (int64_t j = 0; j < W; j++) Out[j] = clamp(r0 + c0[j]) | clamp(r1 + c1[j]) << 8 | clamp(r2 + c2[j]) << 16;
}

// gfTriaHorz: 355 - x·256/W - y·256/H, 320 - (Hm - y)·256/H - |2x - Wm|·128/W,
//             355 - (Wm - x)·256/W - y·256/H;
// gfTriaVert: 355 - x·256/W - y·256/H, 320 - (Wm - x)·256/W - |y - Hm/2|·256/H,
//             355 - (Hm - y)·256/H - x·256/W.
void TriaColumn(TGenFunc Func, int64_t x, int64_t W, int64_t Wm, int64_t (&P)[3]) {
  if (Func == gfTriaHorz) {
    P[0] = -(x * 256 / W);
    P[1] = -(std::abs(2 * x - Wm) * 128 / W);
    P[2] = -((Wm - x) * 256 / W);
  } else {
    P[0] = -(x * 256 / W);
    P[1] = -((Wm - x) * 256 / W);
    P[2] = -(x * 256 / W);
  }
}
TRowBase TriaRowBase(TGenFunc Func, int64_t y, int64_t H, int64_t Hm) {
  if (Func == gfTriaHorz) return {{355 - y * 256 / H, 320 - (Hm - y) * 256 / H, 355 - y * 256 / H}};
  return {{355 - y * 256 / H, 320 - std::abs(y - Hm / 2) * 256 / H, 355 - (Hm - y) * 256 / H}};
}

// With a = |2W - 2 - 2x| and b = |2H - 2 - 2y|:
// gfFadeIOH: a·C1/(2W) + b·C0/(2H); gfFadeIOV: (2W - a)·C3/(2W) + (2H - b)·C2/(2H);
// gfFade2xx: (a·C1 + (2W - a)·C3)/(2W) + (b·C0 + (2H - b)·C2)/(2H), byte by byte.
void FadeIOColumn(TGenFunc Func, int64_t x, int64_t W, const uint32_t (&C)[4], int64_t (&P)[3]) {
  const int64_t a = std::abs(2 * W - 2 - 2 * x);
  for (int k = 0; k < 3; k++) {
    if (Func == gfFadeIOH)
      P[k] = a * Byte(C[1], k) / (2 * W);
    else if (Func == gfFadeIOV)
      P[k] = (2 * W - a) * Byte(C[3], k) / (2 * W);
    else
      P[k] = (a * Byte(C[1], k) + (2 * W - a) * Byte(C[3], k)) / (2 * W);
  }
}
TRowBase FadeIORowBase(TGenFunc Func, int64_t y, int64_t H, const uint32_t (&C)[4]) {
  const int64_t b = std::abs(2 * H - 2 - 2 * y);
  TRowBase r;
  for (int k = 0; k < 3; k++) {
    if (Func == gfFadeIOH)
      r.P[k] = b * Byte(C[0], k) / (2 * H);
    else if (Func == gfFadeIOV)
      r.P[k] = (2 * H - b) * Byte(C[2], k) / (2 * H);
    else
      r.P[k] = (b * Byte(C[0], k) + (2 * H - b) * Byte(C[2], k)) / (2 * H);
  }
  return r;
}
}  // namespace

void TDBitmap::GenerateRGB(TGenFunc Func, TColor (&Colors)[4], TEffect Effect,
                           const TInterruptProcedure& InterruptProcedure) {
  GenerateRGBEx(0, 0, FWidth - 1, FHeight - 1, Func, Colors, Effect, 0, InterruptProcedure);
}

void TDBitmap::GenerateRGBEx(int32_t XD1, int32_t YD1, int32_t XD2, int32_t YD2, TGenFunc Func, TColor (&Colors)[4],
                             TEffect Effect, int32_t Phase, const TInterruptProcedure& InterruptProcedure) {
  if (!FData || Func > gfNone) return;
  if (XD1 > XD2) std::swap(XD1, XD2);
  if (YD1 > YD2) std::swap(YD1, YD2);
  int32_t minX, minY, maxX, maxY;
  if (!ClipBox(minX, minY, maxX, maxY)) return;
  XD1 = std::max(XD1, minX), YD1 = std::max(YD1, minY), XD2 = std::min(XD2, maxX), YD2 = std::min(YD2, maxY);
  if (XD1 > XD2 || YD1 > YD2) return;
  const int64_t W = int64_t(XD2) - XD1 + 1, H = int64_t(YD2) - YD1 + 1;
  const int64_t Wm = W < 2 ? 1 : W - 1, Hm = H < 2 ? 1 : H - 1;
  const TGenTables& tb = Tables();
  uint32_t C[4];
  for (int j = 0; j < 4; j++) C[j] = ColorToRGBStack(Colors[j]).Value;
  bool keyed = Transparent && TransparentColor != 0x2000000;
  uint32_t key = keyed ? ColorToRGBStack(TransparentColor).Value : 0;

  // The columns visited in every row, starting at Phase mod W (a negative phase counts back).
  const int64_t x0 = ((int64_t(Phase) % W) + W) % W;
  std::vector<int32_t> xs(static_cast<size_t>(W));
  for (int64_t j = 0, x = x0; j < W; j++, x = x + 1 == W ? 0 : x + 1) xs[size_t(j)] = int32_t(x);
  std::vector<uint32_t> row(static_cast<size_t>(W));

  // Per-column tables of the patterns that have them.
  TDitherColumns dither;
  std::vector<uint32_t> fadeCol, fadeRow;
  if (Func == gfFadeHorz) {
    dither.Init(int32_t(W));
    for (int64_t j = 0; j < W; j++) {
      int64_t x = xs[size_t(j)];
      uint32_t q = 0;
      uint64_t rem[3];
      for (int k = 0; k < 3; k++) {
        int64_t a = (Wm - x) * Byte(C[0], k) + x * Byte(C[1], k);
        q |= uint32_t(a / Wm) << (8 * k);
        rem[k] = uint64_t(a % Wm);
      }
      dither.SetColumn(int32_t(j), q, rem, uint64_t(Wm));
    }
  } else if (Func == gfFadeVert) {
    dither.Init(int32_t(W));
  } else if (Func == gfFade2x) {
    fadeCol = DitheredFade(W, Wm, C[0], C[1]);
    fadeRow = DitheredFade(H, Hm, C[2], C[3]);
    // The column part in visiting order, once, complemented for the row routine.
    std::vector<uint32_t> visiting(static_cast<size_t>(W));
    for (int64_t j = 0; j < W; j++) visiting[size_t(j)] = ~fadeCol[size_t(xs[size_t(j)])];
    fadeCol.swap(visiting);
  }

  // Patterns that are a column part plus a row part: the column parts in visiting order, once.
  TSeparable sep;
  if (Func == gfTriaHorz || Func == gfTriaVert || Func == gfFadeIOH || Func == gfFadeIOV || Func == gfFade2xx) {
    for (auto& c : sep.Col) c.resize(size_t(W));
    for (int64_t j = 0; j < W; j++) {
      const int64_t x = xs[size_t(j)];
      int64_t p[3];
      if (Func == gfTriaHorz || Func == gfTriaVert)
        TriaColumn(Func, x, W, Wm, p);
      else
        FadeIOColumn(Func, x, W, C, p);
      for (int k = 0; k < 3; k++) sep.Col[k][size_t(j)] = int32_t(p[k]);
    }
  }

  int64_t P[3] = {0, 0, 0};
  if (Func == gfRandomLines) P[0] = P[1] = P[2] = 127;
  // Patterns whose rows are all alike are generated once.
  bool rowMade = false;
  const bool sameRows = Func == gfSpecHorz || Func == gfNone;

  for (int32_t r = YD1; r <= YD2; r++) {
    const int64_t y = ((int64_t(Phase) + r - YD1) % H + H) % H;
    if (InterruptProcedure && InterruptProcedure(int32_t(y * 1024 / H))) return;
    uint32_t* dst = RowOf(*this, r) + XD1;
    // A plain store generates straight into the picture, except rows that are all alike: those
    // are made once and copied from the cache.
    const bool direct = Effect == ef16 && !keyed && !sameRows;
    uint32_t* out = direct ? dst : row.data();
    if (!(sameRows && rowMade)) {
      switch (Func) {
        case gfSpecHorz:
        case gfSpecVert:
          for (int64_t j = 0; j < W; j++) {
            int64_t i = Func == gfSpecHorz ? xs[size_t(j)] * 1536 / W : y * 1536 / H;
            out[j] = Pack(tb.T[i], tb.T[i + 1024], tb.T[i + 512]);
          }
          break;
        case gfTriaHorz:
        case gfTriaVert:
          SeparableRow(out, sep, TriaRowBase(Func, y, H, Hm), W);
          break;
        case gfLineHorz:
          for (int64_t j = 0; j < W; j++) {
            int64_t x = xs[size_t(j)];
            out[j] = Pack(tb.U[(8 * y) % 512], tb.U[(8 * x) % 512], (Hm - y) * 256 / H);
          }
          break;
        case gfLineVert:
          for (int64_t j = 0; j < W; j++) {
            int64_t x = xs[size_t(j)];
            out[j] = Pack(tb.U[(8 * x) % 512], tb.U[(8 * y) % 512], (Wm - x) * 256 / W);
          }
          break;
        case gfCLineHorz:
        case gfCLineVert:
          for (int64_t j = 0; j < W; j++) {
            int64_t x = xs[size_t(j)], p[3];
            for (int k = 0; k < 3; k++) {
              if (Func == gfCLineHorz) {
                int64_t t = (Hm - y) * 256 / H;
                p[k] = Byte(C[0], k) * tb.U[(8 * y) % 512] / 256 + Byte(C[1], k) * tb.U[(8 * x) % 512] / 256 +
                       Byte(C[2], k) * t / 256;
              } else {
                int64_t t = (Wm - x) * 256 / W;
                p[k] = Byte(C[2], k) * t / 256 + Byte(C[0], k) * tb.U[(8 * x) % 512] / 256 +
                       Byte(C[1], k) * tb.U[(8 * y) % 512] / 256;
              }
            }
            out[j] = Pack(p[0], p[1], p[2]);
          }
          break;
        case gfRandomLines:
          for (int64_t j = 0; j < W; j++) {
            for (int k = 0; k < 3; k++) P[k] += Byte(C[0], k) - Random64(2 * Byte(C[0], k) + 1);
            out[j] = Pack(P[0], P[1], P[2]);
          }
          break;
        case gfRandom:
          for (int64_t j = 0; j < W; j++)
            out[j] = Pack(Random64(Byte(C[0], 0) + 1), Random64(Byte(C[0], 1) + 1), Random64(Byte(C[0], 2) + 1));
          break;
        case gfFadeHorz:
          dither.Row(out);
          break;
        case gfFadeVert: {
          uint32_t q = 0;
          uint64_t rem[3];
          for (int k = 0; k < 3; k++) {
            int64_t a = (Hm - y) * Byte(C[2], k) + y * Byte(C[3], k);
            q |= uint32_t(a / Hm) << (8 * k);
            rem[k] = uint64_t(a % Hm);
          }
          dither.EvenRow(out, q, rem, uint64_t(Hm));
          break;
        }
        case gfFade2x:
          FadeMeanRow(out, fadeCol.data(), ~fadeRow[size_t(y)], int32_t(W));
          break;
        case gfFadeIOH:
        case gfFadeIOV:
        case gfFade2xx:
          SeparableRow(out, sep, FadeIORowBase(Func, y, H, C), W);
          break;
        case gfNone:
          std::fill(row.begin(), row.end(), C[0] & 0x00FFFFFFu);
          break;
      }
      rowMade = true;
    }
    if (direct)
      continue;
    if (Effect == ef16 && !keyed)
      CopyGeneratedRow(dst, out, int32_t(W));
    else if (keyed)
      GenRowsKey[Effect](dst, out, int32_t(W), key);
    else
      GenRows[Effect](dst, out, int32_t(W));
  }
}

// ---- Window background ---------------------------------------------------------------------------

namespace {
std::string gFormFolder;
std::unique_ptr<TDBitmap> gFormTexture;
bool gFormTextureTried = false;
}  // namespace

void SetFormTextureFolder(const std::string& Folder) { gFormFolder = Folder; }

void ResetFormTexture() {
  gFormTexture.reset();
  gFormTextureTried = false;
}

// Loads the "Form" texture the first time; implemented beside the file loading.
const TDBitmap* FormTexture(const std::string& Folder, std::unique_ptr<TDBitmap>& Texture, bool& Tried);

void TDBitmap::FormBitmap(TColor Color) {
  TColor c = ::ColorToRGB(Color);
  TColor colors[4] = {LighterColor(c), DarkerColor(c), LighterColor(c), DarkerColor(c)};
  GenerateRGB(gfFade2x, colors, ef16);
  const TDBitmap* texture = FormTexture(gFormFolder, gFormTexture, gFormTextureTried);
  if (texture && !texture->Empty()) Texture(texture, ef04);
}
