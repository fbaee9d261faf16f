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

// Exact floor(N / D) by one wide multiply. With M = floor(2^64 / D) + 1 the high half of N·M
// is floor(N / D) as long as N·D < 2^64, which holds here while the source has fewer than 2^27
// pixels (N < 511 W H, D = 2 W H); larger pictures take M = ceil(2^S / D) with S = 48 +
// ceil(log2 D), whose error stays under 1 / D for every N below 2^48.
struct TDivider {
  unsigned __int128 M;
  int S;
  bool High;
  explicit TDivider(uint64_t D, uint64_t MaxN) {
    High = (unsigned __int128)MaxN * D < ((unsigned __int128)1 << 64);
    if (High) {
      S = 64;
      M = ~uint64_t(0) / D + 1;
    } else {
      int l = 0;
      while ((uint64_t(1) << l) < D) l++;
      S = 48 + l;
      unsigned __int128 p = (unsigned __int128)1 << S;
      M = (p + D - 1) / D;
    }
  }
  uint64_t operator()(uint64_t N) const {
    return High ? uint64_t((N * (unsigned __int128)uint64_t(M)) >> 64) : uint64_t((N * M) >> S);
  }
};

// Four 32-bit lanes: one pixel's B, G, R and unused sums.
typedef uint32_t TLanes __attribute__((vector_size(16)));

// One target row's sums from the row accumulator. Every target pixel takes the same number of
// taps (the widest span, the others padded with zero weights), so the loop has no branches.
PLX_CLONES void SumColumns(TLanes* __restrict out, const uint32_t* __restrict acc, const uint32_t* __restrict first,
                           const uint32_t* __restrict weights, size_t NX, size_t K) {
  for (size_t i = 0; i < NX; i++) {
    const uint32_t* w = weights + i * K;
    const uint32_t* a = acc + size_t(first[i]) * 4;
    TLanes s = {0, 0, 0, 0};
    for (size_t k = 0; k < K; k++) {
      TLanes v;
      std::memcpy(&v, a + 4 * k, sizeof v);
      s += w[k] * v;
    }
    out[i] = s;
  }
}

// round(s / Area) with halves up, that is floor((2 s + Area) / (2 Area)), for every lane. The
// quotient is taken in doubles (every value here is an exact integer below 2^53) and corrected
// by one either way, which makes it exact.
PLX_CLONES void RoundAverages(uint32_t* __restrict q, const uint32_t* __restrict sums, size_t n, double Area) {
  const double d = 2 * Area, inv = 1 / d;
  for (size_t i = 0; i < n; i++) {
    const double num = 2 * (double(int32_t(sums[i] ^ 0x80000000u)) + 2147483648.0) + Area;
    int32_t t = int32_t(num * inv);
    const double td = double(t);
    t += int32_t((td + 1) * d <= num) - int32_t(td * d > num);
    q[i] = uint32_t(t);
  }
}

// The same for pictures of fewer than 2^22 pixels, where 512 Area fits a signed 32-bit integer:
// the quotient in floats with a reciprocal made smaller by a margin that outweighs every rounding
// on the way (so it is exact or one too small), then corrected upwards by one exact comparison.
PLX_CLONES void RoundAveragesSmall(uint32_t* __restrict q, const uint32_t* __restrict sums, size_t n, int32_t Area) {
  const int32_t d = 2 * Area;
  const float inv = float(1.0 / d * (1.0 - 1.0 / (1 << 20)));
  for (size_t i = 0; i < n; i++) {
    const int32_t num = 2 * int32_t(sums[i]) + Area;
    int32_t t = int32_t(float(num) * inv);
    t += int32_t((t + 1) * d <= num);
    q[i] = uint32_t(t);
  }
}

PLX_CLONES void PackRow(uint32_t* __restrict out, const uint32_t* __restrict q, size_t NX) {
  for (size_t i = 0; i < NX; i++) out[i] = q[4 * i] | q[4 * i + 1] << 8 | q[4 * i + 2] << 16;
}

// The common case: no key colour, and a target pixel's whole sum fits 32 bits.
bool ResizeRowsFast(const TDBitmap& S, TDBitmap& T, uint64_t W, uint64_t H, uint64_t NX, uint64_t NY,
                    const TInterruptProcedure& Interrupt) {
  size_t K = 0;
  for (uint64_t i = 0; i < NX; i++) K = std::max<size_t>(K, size_t(SpanOf(i, W, NX).Count));
  std::vector<uint32_t> acc((size_t(W) + K) * 4, 0), first(NX), weights(size_t(NX) * K, 0), q(size_t(NX) * 4);
  std::vector<TLanes> sums(NX);
  for (uint64_t i = 0; i < NX; i++) {
    TSpan c = SpanOf(i, W, NX);
    first[i] = uint32_t(c.First);
    for (uint64_t s = 0; s < c.Count; s++)
      weights[i * K + s] = uint32_t(s == 0 ? c.FirstWeight : s + 1 == c.Count ? c.LastWeight : NX);
  }
  const size_t n = size_t(W) * 4;
  const bool small = W * H < (uint64_t(1) << 22);
  for (uint64_t c = 0; c < NY; c++) {
    if (Interrupt && Interrupt(int32_t(c * 1024 / NY))) return false;
    TSpan rs = SpanOf(c, H, NY);
    for (uint64_t t = 0; t < rs.Count; t++) {
      uint32_t w = uint32_t(t == 0 ? rs.FirstWeight : t + 1 == rs.Count ? rs.LastWeight : NY);
      const uint8_t* src = reinterpret_cast<const uint8_t*>(S.GetPixelAddr(0, int32_t(rs.First + t)));
      if (t == 0) SetRow32(acc.data(), src, w, n);
      else AddRow32(acc.data(), src, w, n);
    }
    SumColumns(sums.data(), acc.data(), first.data(), weights.data(), size_t(NX), K);
    const uint32_t* rowSums = reinterpret_cast<const uint32_t*>(sums.data());
    if (small) RoundAveragesSmall(q.data(), rowSums, q.size(), int32_t(W * H));
    else RoundAverages(q.data(), rowSums, q.size(), double(W * H));
    PackRow(reinterpret_cast<uint32_t*>(T.GetPixelAddr(0, int32_t(c))), q.data(), size_t(NX));
  }
  return true;
}

template <class TAcc, class TSum>
bool ResizeRows(const TDBitmap& S, TDBitmap& T, uint64_t W, uint64_t H, uint64_t NX, uint64_t NY, bool Keyed,
                uint32_t K, const TInterruptProcedure& Interrupt) {
  const size_t n = size_t(W) * 4;
  std::vector<TAcc> acc(n);
  std::vector<uint64_t> keyAcc(Keyed ? W : 0);
  std::vector<TSpan> cols(NX);
  // The overlap widths of every target column, one after another.
  std::vector<uint64_t> colWeights, colStart(NX + 1, 0);
  for (uint64_t i = 0; i < NX; i++) {
    cols[i] = SpanOf(i, W, NX);
    colStart[i] = colWeights.size();
    for (uint64_t s = 0; s < cols[i].Count; s++)
      colWeights.push_back(s == 0 ? cols[i].FirstWeight : s + 1 == cols[i].Count ? cols[i].LastWeight : NX);
  }
  colStart[NX] = colWeights.size();
  const uint64_t area = W * H;
  const TDivider div(2 * area, 511 * area);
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
      const uint64_t* w = &colWeights[colStart[i]];
      const uint64_t count = colStart[i + 1] - colStart[i];
      const TAcc* a = &acc[cols[i].First * 4];
      // Four lanes, the fourth unused, so that the compiler keeps one pixel in one register.
      TSum sum[4] = {0, 0, 0, 0};
      for (uint64_t s = 0; s < count; s++, a += 4)
        for (int k = 0; k < 4; k++) sum[k] += TSum(w[s]) * TSum(a[k]);
      const uint64_t s0 = sum[0], s1 = sum[1], s2 = sum[2];
      if (Keyed) {
        uint64_t ka = 0;
        for (uint64_t s = 0; s < count; s++) ka += w[s] * keyAcc[cols[i].First + s];
        if (ka >= area / 2) {
          out[i] = K;
          continue;
        }
      }
      out[i] = uint32_t(div(2 * s0 + area) | div(2 * s1 + area) << 8 | div(2 * s2 + area) << 16);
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
  // A target pixel's whole sum too, when 255 W H fits.
  if (255 * W * H < (uint64_t(1) << 32) && !src->Transparent)
    ResizeRowsFast(*src, *target, W, H, NewX, NewY, InterruptProcedure);
  else if (255 * W * H < (uint64_t(1) << 32))
    ResizeRows<uint32_t, uint32_t>(*src, *target, W, H, NewX, NewY, src->Transparent, K, InterruptProcedure);
  else if (255 * H < (uint64_t(1) << 32))
    ResizeRows<uint32_t, uint64_t>(*src, *target, W, H, NewX, NewY, src->Transparent, K, InterruptProcedure);
  else
    ResizeRows<uint64_t, uint64_t>(*src, *target, W, H, NewX, NewY, src->Transparent, K, InterruptProcedure);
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
