// The exact integer arithmetic of every effect: a plain per-byte reference and the same rules on
// a whole 32-bit pixel at once (two bytes per 16-bit field), which the row loops are built from.
#pragma once
#include <cstdint>

#include "bitmap/drawstyle.h"

// Row routines of plots, lines and generated fills round halves up; Bmp and Bar round down.
enum TEffectRounding : uint8_t { erHalfUp, erDown };
// efNeg looks at the destination byte in fills and plots, at the source byte in Bmp.
enum TNegTest : uint8_t { ntDestination, ntSource };

// One colour byte, written the plain way. Used as the reference the fast rows must match.
inline uint8_t EffectByteRef(TEffect E, uint8_t D, uint8_t S, TEffectRounding Rounding, TNegTest Neg) {
  int d = D, s = S;
  if (E >= ef01 && E <= ef15 && E != ef08) {
    int n = E - ef00;
    int sum = (16 - n) * d + n * s;
    return uint8_t(Rounding == erHalfUp ? (sum >> 4) + ((sum >> 3) & 1) : sum >> 4);
  }
  switch (E) {
    case ef08: return uint8_t((d + s) / 2);
    case ef16: return S;
    case efAdd: return uint8_t(d + s > 255 ? 255 : d + s);
    case efSub: return uint8_t(d - s < 0 ? 0 : d - s);
    case efAdd127: { int v = d + s - 127; return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }
    case efSub127: { int v = d - s + 127; return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }
    case efXor: return uint8_t(d ^ s);
    case efNeg: return uint8_t((Neg == ntSource ? s : d) < 127 ? 255 : 0);
    default: return D;  // ef00, efDif
  }
}

// A whole pixel by the reference: colour bytes combined, the fourth byte kept, except that ef16
// stores and efXor exclusive-ors the whole four-byte value.
inline uint32_t EffectPixelRef(TEffect E, uint32_t D, uint32_t S, TEffectRounding Rounding, TNegTest Neg) {
  if (E == ef00 || E == efDif) return D;
  if (E == ef16) return S;
  if (E == efXor) return D ^ S;
  uint32_t r = D & 0xFF000000u;
  for (int k = 0; k < 3; k++)
    r |= uint32_t(EffectByteRef(E, uint8_t(D >> (8 * k)), uint8_t(S >> (8 * k)), Rounding, Neg)) << (8 * k);
  return r;
}

#if defined(__GNUC__)
#define PLX_INLINE inline __attribute__((always_inline))
#else
#define PLX_INLINE inline
#endif
// Hot row loops are built twice, for AVX2 and for plain x86-64; the loader picks one per machine.
#if defined(__x86_64__) && !defined(PLURIX_NO_CLONES)
#define PLX_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PLX_CLONES
#endif

namespace effect_detail {
constexpr uint32_t kLow = 0x00FF00FFu;   // bytes 0 and 2 in their own 16-bit fields
constexpr uint32_t kOnes = 0x00010001u;

// Bytes 0 and 2 (or 1 and 3 after a shift) of D and S, each in a 16-bit field; the result
// fields hold 0..255.
template <TEffect E, TEffectRounding R>
PLX_INLINE uint32_t Fields(uint32_t d, uint32_t s, uint32_t t) {
  if constexpr (E >= ef01 && E <= ef15 && E != ef08) {
    constexpr uint32_t n = E - ef00;
    constexpr uint32_t half = R == erHalfUp ? 0x00080008u : 0u;
    return ((d * (16 - n) + s * n + half) >> 4) & kLow;
  } else if constexpr (E == ef08) {
    return ((d + s) >> 1) & kLow;
  } else if constexpr (E == efAdd) {
    uint32_t v = d + s;                          // 0..510 per field
    uint32_t over = (v >> 8) & kOnes;
    return (v | (over * 255)) & kLow;
  } else if constexpr (E == efSub) {
    uint32_t v = (d | 0x01000100u) - s;          // 256 + d - s: bit 8 set when d >= s
    uint32_t keep = (v >> 8) & kOnes;
    return v & (keep * 255);
  } else if constexpr (E == efAdd127 || E == efSub127) {
    // 256 + (d ± s - 127), 128..638 per field: below 256 clamps to 0, from 512 on to 255.
    uint32_t v = E == efAdd127 ? d + s + 0x00810081u : d + 0x017F017Fu - s;
    uint32_t nonneg = ((v >> 8) | (v >> 9)) & kOnes;
    uint32_t big = (v >> 9) & kOnes;
    return ((v & kLow) | (big * 255)) & (nonneg * 255);
  } else if constexpr (E == efNeg) {
    uint32_t v = t + 0x00810081u;                // reaches 256 exactly when the byte is >= 127
    return (((v >> 8) & kOnes) ^ kOnes) * 255;
  } else {
    return d;
  }
}
}  // namespace effect_detail

// The pixel rule of effect E on whole pixels, equal to EffectPixelRef.
template <TEffect E, TEffectRounding R, TNegTest N>
PLX_INLINE uint32_t CombinePixel(uint32_t d, uint32_t s) {
  using namespace effect_detail;
  if constexpr (E == ef00 || E == efDif) {
    return d;
  } else if constexpr (E == ef16) {
    return s;
  } else if constexpr (E == efXor) {
    return d ^ s;
  } else {
    uint32_t t = N == ntSource ? s : d;
    uint32_t lo = Fields<E, R>(d & kLow, s & kLow, t & kLow);
    uint32_t hi = Fields<E, R>((d >> 8) & kLow, (s >> 8) & kLow, (t >> 8) & kLow);
    return lo | ((hi & 0xFFu) << 8) | (d & 0xFF000000u);
  }
}
