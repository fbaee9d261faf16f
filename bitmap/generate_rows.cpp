// The vector rows of gfFade2x and of the dithered fades, written with byte and word instructions
// (rounding-up byte means, signed byte compares) that the compiler does not find from the plain
// loops. AVX2 where the machine has it, SSE2 otherwise.
#include "bitmap/generate_rows.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "core/random.h"

namespace {
// Asked once; __builtin_cpu_init makes the answer safe before other constructors.
bool gAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

constexpr uint32_t kColour = 0x00FFFFFFu;

inline uint32_t FloorMean(uint32_t a, uint32_t b) { return ((a & b) + (((a ^ b) >> 1) & 0x7F7F7F7Fu)) & kColour; }

inline uint64_t Step(uint64_t& s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}
// One column by the plain rules: byte k gains one when random byte k is below threshold byte k,
// both read as signed bytes.
inline uint32_t DitherPixel(const int8_t* Noise, uint32_t Thr, uint32_t Base) {
  uint32_t add = 0;
  for (int k = 0; k < 4; k++)
    if (Noise[k] < int8_t(uint8_t(Thr >> (8 * k)))) add |= 1u << (8 * k);
  return Base + add;
}

// ---- AVX2 ----------------------------------------------------------------------------------------
#define PLX_AVX2 __attribute__((target("avx2")))

// Bytes below their threshold compare to -1: subtracting the compare adds one.
template <bool Even>
PLX_AVX2 void DitherAvx2(uint32_t* __restrict out, const int8_t* __restrict noise, const uint32_t* __restrict thr,
                         const uint32_t* __restrict base, int32_t n, uint32_t evenThr, uint32_t evenBase) {
  const __m256i et = _mm256_set1_epi32(int32_t(evenThr)), eb = _mm256_set1_epi32(int32_t(evenBase));
  for (int32_t j = 0; j + 8 <= n; j += 8) {
    __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(noise + 4 * j)), t = et, b = eb;
    if constexpr (!Even) {
      t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(thr + j));
      b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + j));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_sub_epi8(b, _mm256_cmpgt_epi8(t, r)));
  }
  for (int32_t j = n & ~7; j < n; j++)
    out[j] = DitherPixel(noise + 4 * j, Even ? evenThr : thr[j], Even ? evenBase : base[j]);
}

PLX_AVX2 void MeanAvx2(uint32_t* __restrict out, const uint32_t* __restrict notCol, uint32_t notRow, int32_t n) {
  const __m256i r = _mm256_set1_epi32(int32_t(notRow)), colour = _mm256_set1_epi32(int32_t(kColour));
  int32_t j = 0;
  for (; j + 32 <= n; j += 32) {
    const __m256i* c = reinterpret_cast<const __m256i*>(notCol + j);
    __m256i* o = reinterpret_cast<__m256i*>(out + j);
    __m256i v0 = _mm256_andnot_si256(_mm256_avg_epu8(_mm256_loadu_si256(c), r), colour);
    __m256i v1 = _mm256_andnot_si256(_mm256_avg_epu8(_mm256_loadu_si256(c + 1), r), colour);
    __m256i v2 = _mm256_andnot_si256(_mm256_avg_epu8(_mm256_loadu_si256(c + 2), r), colour);
    __m256i v3 = _mm256_andnot_si256(_mm256_avg_epu8(_mm256_loadu_si256(c + 3), r), colour);
    _mm256_storeu_si256(o, v0);
    _mm256_storeu_si256(o + 1, v1);
    _mm256_storeu_si256(o + 2, v2);
    _mm256_storeu_si256(o + 3, v3);
  }
  for (; j + 8 <= n; j += 8) {
    __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(notCol + j));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_andnot_si256(_mm256_avg_epu8(c, r), colour));
  }
  for (; j < n; j++) out[j] = FloorMean(~notCol[j], ~notRow);
}

PLX_AVX2 void CopyAvx2(uint32_t* __restrict out, const uint32_t* __restrict in, int32_t n) {
  int32_t j = 0;
  for (; j + 32 <= n; j += 32)
    for (int k = 0; k < 4; k++)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j) + k,
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + j) + k));
  for (; j < n; j++) out[j] = in[j];
}

// ---- SSE2 ----------------------------------------------------------------------------------------
template <bool Even>
void DitherSse2(uint32_t* __restrict out, const int8_t* __restrict noise, const uint32_t* __restrict thr,
                const uint32_t* __restrict base, int32_t n, uint32_t evenThr, uint32_t evenBase) {
  const __m128i et = _mm_set1_epi32(int32_t(evenThr)), eb = _mm_set1_epi32(int32_t(evenBase));
  for (int32_t j = 0; j + 4 <= n; j += 4) {
    __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(noise + 4 * j)), t = et, b = eb;
    if constexpr (!Even) {
      t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(thr + j));
      b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + j));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_sub_epi8(b, _mm_cmpgt_epi8(t, r)));
  }
  for (int32_t j = n & ~3; j < n; j++)
    out[j] = DitherPixel(noise + 4 * j, Even ? evenThr : thr[j], Even ? evenBase : base[j]);
}

// The table: four xorshift64 generators side by side, two per SSE2 register (every x86-64 machine
// has them, so the table is the same on both paths). Count is a multiple of 32 bytes.
void FillNoise(int8_t* Out, size_t Count, const uint64_t (&Seeds)[4]) {
  auto step = [](__m128i s) {
    s = _mm_xor_si128(s, _mm_slli_epi64(s, 13));
    s = _mm_xor_si128(s, _mm_srli_epi64(s, 7));
    return _mm_xor_si128(s, _mm_slli_epi64(s, 17));
  };
  __m128i a = _mm_set_epi64x(int64_t(Seeds[1]), int64_t(Seeds[0]));
  __m128i b = _mm_set_epi64x(int64_t(Seeds[3]), int64_t(Seeds[2]));
  for (size_t i = 0; i < Count; i += 32) {
    a = step(a), b = step(b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i + 16), b);
  }
}

void MeanSse2(uint32_t* __restrict out, const uint32_t* __restrict notCol, uint32_t notRow, int32_t n) {
  const __m128i r = _mm_set1_epi32(int32_t(notRow)), colour = _mm_set1_epi32(int32_t(kColour));
  int32_t j = 0;
  for (; j + 4 <= n; j += 4) {
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(notCol + j));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_andnot_si128(_mm_avg_epu8(c, r), colour));
  }
  for (; j < n; j++) out[j] = FloorMean(~notCol[j], ~notRow);
}

}  // namespace

void CopyGeneratedRow(uint32_t* Out, const uint32_t* In, int32_t N) {
  // Without AVX2 the C library's copy is the faster one.
  if (gAvx2)
    CopyAvx2(Out, In, N);
  else
    std::memcpy(Out, In, size_t(N) * 4);
}

void UsePlainGeneratedRows(bool Plain) { gAvx2 = !Plain && (__builtin_cpu_init(), __builtin_cpu_supports("avx2")); }

void FadeMeanRow(uint32_t* Out, const uint32_t* NotCol, uint32_t NotRow, int32_t N) {
  if (gAvx2)
    MeanAvx2(Out, NotCol, NotRow, N);
  else
    MeanSse2(Out, NotCol, NotRow, N);
}

uint32_t TDitherColumns::Thresholds(uint32_t& Base, const uint64_t (&Remainder)[3], uint64_t Divisor) {
  // Chance R / D as t / 256, t rounded to nearest; t = 256 adds one always (into the base, while
  // the byte is below 255). As a signed byte t - 128, which a random byte (uniform over the signed
  // bytes) is below with the chance t / 256.
  uint32_t thr = 0;  // the fourth byte: -128, which nothing is below
  for (int k = 0; k < 3; k++) {
    uint64_t t = (Remainder[k] * 256 + Divisor / 2) / Divisor;
    if (t >= 256) {
      if ((Base >> (8 * k) & 255) < 255) Base += 1u << (8 * k);
      t = 0;
    }
    thr |= uint32_t((t ^ 0x80) & 255) << (8 * k);
  }
  return thr | 0x80000000u;
}

void TDitherColumns::Init(int32_t N) {
  FN = N;
  FThr.assign(size_t(N), 0x80808080u);
  FBase.assign(size_t(N), 0);
  // Three draws per column, as many as one 32-bit generator per colour byte would take, so the
  // program's generator is left where it always was after a fill. They are folded into the seeds
  // of the table's four generators and of the offsets' generator.
  uint64_t fold = 0x243F6A8885A308D3u;
  for (int64_t i = 0; i < 3 * int64_t(N); i++) fold = (fold ^ uint64_t(Random64(int64_t(0xFFFFFFFF)))) * 0x9E3779B97F4A7C15u;
  auto splitmix = [&fold] {
    uint64_t z = (fold += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    return z ? z : 0x9E3779B97F4A7C15u;  // xorshift never leaves 0
  };
  uint64_t seeds[4];
  for (auto& v : seeds) v = splitmix();
  FOffsets = splitmix();
  const size_t row = 4 * size_t(N), spare = std::max<size_t>(row, 16384);
  FSpan = spare + 1;
  FNoise.resize((row + spare + 31) / 32 * 32);
  FillNoise(FNoise.data(), FNoise.size(), seeds);
}

const int8_t* TDitherColumns::NextWindow() {
  uint64_t r = Step(FOffsets);
  return FNoise.data() + size_t((unsigned __int128)r * FSpan >> 64);
}

void TDitherColumns::SetColumn(int32_t J, uint32_t Q, const uint64_t (&Remainder)[3], uint64_t Divisor) {
  FThr[size_t(J)] = Thresholds(Q, Remainder, Divisor);
  FBase[size_t(J)] = Q;
}

void TDitherColumns::Row(uint32_t* Out) {
  (gAvx2 ? DitherAvx2<false> : DitherSse2<false>)(Out, NextWindow(), FThr.data(), FBase.data(), FN, 0, 0);
}

void TDitherColumns::EvenRow(uint32_t* Out, uint32_t Q, const uint64_t (&Remainder)[3], uint64_t Divisor) {
  const uint32_t thr = Thresholds(Q, Remainder, Divisor);
  (gAvx2 ? DitherAvx2<true> : DitherSse2<true>)(Out, NextWindow(), nullptr, nullptr, FN, thr, Q);
}
