// Area-averaging resample with exact integer weights, and the preparation of OpenGL textures.
// The target pixel's sum over the source pixels it overlaps is separable: the rows are summed
// first (weighted by their overlap height), then the columns (by their overlap width), which
// gives the same integers as the two-dimensional sum.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bitmap/dbitmap.h"
#include "bitmap/effectmath.h"

namespace {
// acc[i] (+)= w * src[i] over the bytes of a row; the fourth bytes ride along unused.
PLX_CLONES void AddRow32(uint32_t* __restrict acc, const uint8_t* __restrict src, uint32_t w, size_t n) {
  for (size_t i = 0; i < n; i++) acc[i] += w * src[i];
}
PLX_CLONES void SetRow32(uint32_t* __restrict acc, const uint8_t* __restrict src, uint32_t w, size_t n) {
  for (size_t i = 0; i < n; i++) acc[i] = w * src[i];
}
void AddRow64(uint64_t* acc, const uint8_t* src, uint64_t w, size_t n, bool first) {
  for (size_t i = 0; i < n; i++) acc[i] = (first ? 0 : acc[i]) + w * src[i];
}

// The source pixels one target pixel overlaps along one axis: first index, count, and the
// overlap of the first and last (the ones between overlap fully, Unit).
struct TSpan {
  uint64_t First, Count, FirstWeight, LastWeight;
};
// Target cell c covers [c * Src, (c + 1) * Src) in units where a source pixel is Dst units long.
TSpan SpanOf(uint64_t c, uint64_t Src, uint64_t Dst) {
  uint64_t lo = c * Src, hi = (c + 1) * Src;
  uint64_t s0 = lo / Dst, s1 = (hi - 1) / Dst;
  TSpan s{s0, s1 - s0 + 1, 0, 0};
  if (s0 == s1) {
    s.FirstWeight = s.LastWeight = hi - lo;
  } else {
    s.FirstWeight = (s0 + 1) * Dst - lo;
    s.LastWeight = hi - s1 * Dst;
  }
  return s;
}

// Exact floor(N / D) for the quotients here (at most a few hundred): a floating estimate,
// corrected by one step either way.
struct TDivider {
  uint64_t D;
  double Inv;
  explicit TDivider(uint64_t d) : D(d), Inv(1.0 / double(d)) {}
  uint64_t operator()(uint64_t n) const {
    uint64_t q = uint64_t(double(n) * Inv);
    if (q * D > n) q--;
    else if ((q + 1) * D <= n) q++;
    return q;
  }
};

template <class TAcc>
bool ResizeRows(const TDBitmap& S, TDBitmap& T, uint64_t W, uint64_t H, uint64_t NX, uint64_t NY, bool Keyed,
                uint32_t K, const TInterruptProcedure& Interrupt) {
  const size_t n = size_t(W) * 4;
  std::vector<TAcc> acc(n);
  std::vector<uint64_t> keyAcc(Keyed ? W : 0);
  std::vector<TSpan> cols(NX);
  for (uint64_t i = 0; i < NX; i++) cols[i] = SpanOf(i, W, NX);
  const uint64_t area = W * H;
  const TDivider div(2 * area);
  for (uint64_t c = 0; c < NY; c++) {
    if (Interrupt && Interrupt(int32_t(c * 1024 / NY))) return false;
    TSpan rs = SpanOf(c, H, NY);
    for (uint64_t t = 0; t < rs.Count; t++) {
      uint64_t w = t == 0 ? rs.FirstWeight : t + 1 == rs.Count ? rs.LastWeight : NY;
      const uint8_t* src = reinterpret_cast<const uint8_t*>(S.GetPixelAddr(0, int32_t(rs.First + t)));
      if constexpr (sizeof(TAcc) == 4) {
        if (t == 0) SetRow32(acc.data(), src, uint32_t(w), n);
        else AddRow32(acc.data(), src, uint32_t(w), n);
      } else {
        AddRow64(acc.data(), src, w, n, t == 0);
      }
      if (Keyed) {
        const uint32_t* px = reinterpret_cast<const uint32_t*>(src);
        for (uint64_t x = 0; x < W; x++)
          keyAcc[x] = (t == 0 ? 0 : keyAcc[x]) + ((px[x] & 0xFFFFFFu) == K ? w : 0);
      }
    }
    uint32_t* out = reinterpret_cast<uint32_t*>(T.GetPixelAddr(0, int32_t(c)));
    for (uint64_t i = 0; i < NX; i++) {
      const TSpan& cs = cols[i];
      uint64_t s0 = 0, s1 = 0, s2 = 0, ka = 0;
      const TAcc* a = &acc[cs.First * 4];
      for (uint64_t s = 0; s < cs.Count; s++, a += 4) {
        uint64_t w = s == 0 ? cs.FirstWeight : s + 1 == cs.Count ? cs.LastWeight : NX;
        s0 += w * a[0];
        s1 += w * a[1];
        s2 += w * a[2];
        if (Keyed) ka += w * keyAcc[cs.First + s];
      }
      if (Keyed && ka >= area / 2) {
        out[i] = K;
      } else {
        out[i] = uint32_t(div(2 * s0 + area) | div(2 * s1 + area) << 8 | div(2 * s2 + area) << 16);
      }
    }
  }
  return true;
}
}  // namespace

void TDBitmap::Resize(uint32_t NewX, uint32_t NewY, const TDBitmap* BmpS, const TInterruptProcedure& InterruptProcedure) {
  if (NewX == 0 || NewY == 0) return;
  NewX = std::min<uint32_t>(NewX, 0x20000000u);
  NewY = std::min<uint32_t>(NewY, 0x40000000u);
  const TDBitmap* src = BmpS ? BmpS : this;
  uint64_t W = uint64_t(std::max(src->FWidth, 0)), H = uint64_t(std::max(src->FHeight, 0));
  if (W == NewX && H == NewY) {
    if (src != this) FromBitmap(*src);
    return;
  }
  if (src->Empty() || !src->FData) {
    SetSize(int32_t(NewX), int32_t(NewY), clNone);
    return;
  }
  TDBitmap temp;
  TDBitmap* target = src == this ? &temp : this;
  target->SetSize(int32_t(NewX), int32_t(NewY), clNone);
  if (target->Empty()) return;
  target->Transparent = src->Transparent;
  target->TransparentColor = src->TransparentColor;
  uint32_t K = src->Transparent ? src->ColorToRGBStack(src->TransparentColor).Value : 0;
  // 255 times the overlap height of one target row fits 32 bits unless the source is very tall.
  if (255 * H < (uint64_t(1) << 32))
    ResizeRows<uint32_t>(*src, *target, W, H, NewX, NewY, src->Transparent, K, InterruptProcedure);
  else
    ResizeRows<uint64_t>(*src, *target, W, H, NewX, NewY, src->Transparent, K, InterruptProcedure);
  if (target == &temp) {
    bool transparent = Transparent;
    TColor key = TransparentColor;
    FromBitmap(temp);
    Transparent = transparent;
    TransparentColor = key;
  }
}

void TDBitmap::GLSetSize() {
  int32_t w = FWidth, h = FHeight;
  while (w > 1024 || h > 1024) w /= 2, h /= 2;
  if ((w != FWidth || h != FHeight) && w > 0 && h > 0) Resize(uint32_t(w), uint32_t(h));
  SwapRB();
}
