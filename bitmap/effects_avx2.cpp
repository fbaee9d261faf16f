// The copy rows of Bmp written with the byte instructions the compiler does not find on its own
// (multiply-add of byte pairs, saturating byte sums, byte averages): AVX2 where the machine has
// it, SSE2 otherwise. They keep the Fader's per-frame copy near memory speed.
#include <immintrin.h>

#include <array>
#include <utility>

#include "bitmap/effects.h"

#if defined(__x86_64__) && !defined(PLURIX_NO_CLONES)
namespace {
#define PLX_AVX2 __attribute__((target("avx2")))

// The colour bytes of r with the fourth byte of d.
PLX_AVX2 inline __m256i KeepFourth(__m256i r, __m256i d) {
  return _mm256_blendv_epi8(r, d, _mm256_set1_epi32(int32_t(0xFF000000u)));
}

// One block of eight pixels by effect E, rounding down and testing the source byte for efNeg.
template <TEffect E>
PLX_AVX2 inline __m256i Combine8(__m256i d, __m256i s) {
  if constexpr (E >= ef01 && E <= ef15 && E != ef08) {
    // (16 - n) d + n s for each byte pair, in 16 bits, then divided by 16.
    constexpr int n = E - ef00;
    const __m256i w = _mm256_set1_epi16(int16_t((16 - n) | (n << 8)));
    __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(d, s), w);
    __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(d, s), w);
    return KeepFourth(_mm256_packus_epi16(_mm256_srli_epi16(lo, 4), _mm256_srli_epi16(hi, 4)), d);
  } else if constexpr (E == ef08) {
    // The rounded-up average less the bit it rounded up.
    __m256i odd = _mm256_and_si256(_mm256_xor_si256(d, s), _mm256_set1_epi8(1));
    return KeepFourth(_mm256_sub_epi8(_mm256_avg_epu8(d, s), odd), d);
  } else if constexpr (E == efAdd) {
    return KeepFourth(_mm256_adds_epu8(d, s), d);
  } else if constexpr (E == efSub) {
    return KeepFourth(_mm256_subs_epu8(d, s), d);
  } else if constexpr (E == efAdd127 || E == efSub127) {
    // d ± (s - 127): one of the two saturated parts is 0, so clamping each step clamps the sum.
    const __m256i k = _mm256_set1_epi8(127);
    __m256i up = _mm256_subs_epu8(s, k), down = _mm256_subs_epu8(k, s);
    if constexpr (E == efSub127) std::swap(up, down);
    return KeepFourth(_mm256_subs_epu8(_mm256_adds_epu8(d, up), down), d);
  } else if constexpr (E == efNeg) {
    // 255 where the source byte is below 127.
    __m256i below = _mm256_cmpeq_epi8(_mm256_min_epu8(s, _mm256_set1_epi8(126)), s);
    return KeepFourth(below, d);
  } else if constexpr (E == efXor) {
    return _mm256_xor_si256(d, s);
  } else if constexpr (E == ef16) {
    return s;
  } else {
    return d;
  }
}

template <TEffect E>
PLX_AVX2 void CopyAvx2(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t n) {
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), Combine8<E>(dv, sv));
  }
  for (; i < n; i++) d[i] = CombinePixel<E, erDown, ntSource>(d[i], s[i]);
}

template <TEffect E>
PLX_AVX2 void BlendAvx2(uint32_t* __restrict o, const uint32_t* __restrict d, const uint32_t* __restrict s,
                        int32_t n) {
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i), Combine8<E>(dv, sv));
  }
  for (; i < n; i++) o[i] = CombinePixel<E, erDown, ntSource>(d[i], s[i]);
}

// The same block rules on four pixels with SSE2, which every x86-64 machine has. SSE2 has no
// byte multiply, so the n/16 weights come from a chain of byte averages instead: with
// fa(a, b) = floor((a + b) / 2), fa(x4, fa(x3, fa(x2, fa(x1, d)))) = floor((8 x4 + 4 x3 + 2 x2 + x1 + d) / 16)
// exactly (nested floors of halvings are one floor), so taking x_i = S for the set bits of n
// gives floor(((16 - n) D + n S) / 16). The rounding-down average is the complement of the
// rounding-up one (pavgb) of the complements. The complements are taken of the colour bytes
// only, so the fourth byte stays 0 through the chain and takes D's value in the final
// exclusive-or.
template <int n>
inline __m128i Weighted4(__m128i d, __m128i s) {
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  const __m128i cd = _mm_andnot_si128(d, colour), cs = _mm_andnot_si128(s, colour);
  constexpr int low = __builtin_ctz(n);  // averages of D with itself are skipped
  __m128i r = cd;
  if constexpr (low <= 0) r = _mm_avg_epu8(r, n & 1 ? cs : cd);
  if constexpr (low <= 1) r = _mm_avg_epu8(r, n & 2 ? cs : cd);
  if constexpr (low <= 2) r = _mm_avg_epu8(r, n & 4 ? cs : cd);
  r = _mm_avg_epu8(r, n & 8 ? cs : cd);
  return _mm_xor_si128(r, _mm_or_si128(d, colour));
}

template <TEffect E>
inline __m128i Combine4(__m128i d, __m128i s) {
  // The constants carry 0 or 255 in the fourth byte so that it comes out as D's without a blend.
  if constexpr (E >= ef01 && E <= ef15) {
    return Weighted4<E - ef00>(d, s);
  } else if constexpr (E == efAdd) {
    return _mm_adds_epu8(d, _mm_and_si128(s, _mm_set1_epi32(0x00FFFFFF)));
  } else if constexpr (E == efSub) {
    return _mm_subs_epu8(d, _mm_and_si128(s, _mm_set1_epi32(0x00FFFFFF)));
  } else if constexpr (E == efAdd127 || E == efSub127) {
    // d ± (s - 127): one of the two saturated parts is 0, so clamping each step clamps the sum;
    // both parts are 0 in the fourth byte.
    const __m128i k255 = _mm_set1_epi32(int32_t(0xFF7F7F7Fu)), k0 = _mm_set1_epi32(0x007F7F7F);
    __m128i above = _mm_subs_epu8(s, k255), below = _mm_subs_epu8(k0, s);
    if constexpr (E == efAdd127)
      return _mm_subs_epu8(_mm_adds_epu8(d, above), below);
    else
      return _mm_subs_epu8(_mm_adds_epu8(d, below), above);
  } else if constexpr (E == efNeg) {
    // 255 where the source byte is below 127; always in the fourth byte, which then keeps D's.
    __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(s, _mm_set1_epi32(int32_t(0xFF7E7E7Eu))), s);
    return _mm_and_si128(below, _mm_or_si128(d, _mm_set1_epi32(0x00FFFFFF)));
  } else if constexpr (E == efXor) {
    return _mm_xor_si128(d, s);
  } else if constexpr (E == ef16) {
    return s;
  } else {
    return d;
  }
}

template <TEffect E>
void CopyPlain(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t n) {
  int32_t i = 0;
  // Two blocks per turn: the loop's speed then depends much less on where its code lands.
  for (; i + 8 <= n; i += 8) {
    const auto* dp = reinterpret_cast<const __m128i*>(d + i);
    const auto* sp = reinterpret_cast<const __m128i*>(s + i);
    __m128i r0 = Combine4<E>(_mm_loadu_si128(dp), _mm_loadu_si128(sp));
    __m128i r1 = Combine4<E>(_mm_loadu_si128(dp + 1), _mm_loadu_si128(sp + 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), r0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), r1);
  }
  for (; i + 4 <= n; i += 4) {
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Combine4<E>(dv, sv));
  }
  for (; i < n; i++) d[i] = CombinePixel<E, erDown, ntSource>(d[i], s[i]);
}

template <TEffect E>
void BlendPlain(uint32_t* __restrict o, const uint32_t* __restrict d, const uint32_t* __restrict s, int32_t n) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), Combine4<E>(dv, sv));
  }
  for (; i < n; i++) o[i] = CombinePixel<E, erDown, ntSource>(d[i], s[i]);
}

// Asked once at start; __builtin_cpu_init makes the answer safe before other constructors.
bool gUseAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

template <TEffect E>
void CopyRow(uint32_t* d, const uint32_t* s, int32_t n) {
  if (gUseAvx2)
    CopyAvx2<E>(d, s, n);
  else
    CopyPlain<E>(d, s, n);
}

template <TEffect E>
void BlendRow(uint32_t* o, const uint32_t* d, const uint32_t* s, int32_t n) {
  if (gUseAvx2)
    BlendAvx2<E>(o, d, s, n);
  else
    BlendPlain<E>(o, d, s, n);
}

template <size_t... I>
constexpr std::array<TCopyRowProc, sizeof...(I)> Table(std::index_sequence<I...>) {
  return {CopyRow<TEffect(I)>...};
}
template <size_t... I>
constexpr std::array<TBlendRowProc, sizeof...(I)> BlendTable(std::index_sequence<I...>) {
  return {BlendRow<TEffect(I)>...};
}
constexpr auto kCopyRows = Table(std::make_index_sequence<EffectCount>());
constexpr auto kBlendRows = BlendTable(std::make_index_sequence<EffectCount>());
}  // namespace

const TCopyRowProc* const CopyRows = kCopyRows.data();
const TBlendRowProc* const BlendRows = kBlendRows.data();

void UsePlainCopyRows(bool Plain) { gUseAvx2 = !Plain && (__builtin_cpu_init(), __builtin_cpu_supports("avx2")); }

#else
namespace {
template <TEffect E>
void CopyRow(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t n) {
  for (int32_t i = 0; i < n; i++) d[i] = CombinePixel<E, erDown, ntSource>(d[i], s[i]);
}
template <TEffect E>
void BlendRow(uint32_t* __restrict o, const uint32_t* __restrict d, const uint32_t* __restrict s, int32_t n) {
  for (int32_t i = 0; i < n; i++) o[i] = CombinePixel<E, erDown, ntSource>(d[i], s[i]);
}
template <size_t... I>
constexpr std::array<TCopyRowProc, sizeof...(I)> Table(std::index_sequence<I...>) {
  return {CopyRow<TEffect(I)>...};
}
template <size_t... I>
constexpr std::array<TBlendRowProc, sizeof...(I)> BlendTable(std::index_sequence<I...>) {
  return {BlendRow<TEffect(I)>...};
}
constexpr auto kCopyRows = Table(std::make_index_sequence<EffectCount>());
constexpr auto kBlendRows = BlendTable(std::make_index_sequence<EffectCount>());
}  // namespace

const TCopyRowProc* const CopyRows = kCopyRows.data();
const TBlendRowProc* const BlendRows = kBlendRows.data();

void UsePlainCopyRows(bool) {}
#endif
