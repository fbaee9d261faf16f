// The vector rows of gfFade2x and of the dithered fades, written with byte and word instructions
// (rounding-up byte means, 16-bit compares, saturating packs) that the compiler does not find
// from the plain loops. AVX2 where the machine has it, SSE2 otherwise.
#include "bitmap/generate_rows.h"

#include <immintrin.h>

#include <algorithm>

#include "core/random.h"

namespace {
// Asked once; __builtin_cpu_init makes the answer safe before other constructors.
bool gAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

constexpr uint32_t kColour = 0x00FFFFFFu;
// In a block of eight columns the vector loops keep columns 0, 1, 4, 5 in the first four
// slots and 2, 3, 6, 7 in the last four: the pack of the two halves' compare results then comes
// out in column order on both paths (AVX2 packs within 128-bit lanes). The order is its own
// inverse.
constexpr int32_t kBlockOrder[8] = {0, 1, 4, 5, 2, 3, 6, 7};

inline uint32_t FloorMean(uint32_t a, uint32_t b) { return ((a & b) + (((a ^ b) >> 1) & 0x7F7F7F7Fu)) & kColour; }

inline uint64_t Step(uint64_t& s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}
// One column by the plain rules: byte k gains one when bits 16k..16k+15 of the new state, as a
// signed word, are below the signed threshold word k.
inline uint32_t DitherPixel(uint64_t& State, uint64_t Thr, uint32_t Q) {
  uint64_t s = Step(State);
  uint32_t add = 0;
  for (int k = 0; k < 3; k++)
    if (int16_t(uint16_t(s >> (16 * k))) < int16_t(uint16_t(Thr >> (16 * k)))) add |= 1u << (8 * k);
  return Q + add;
}

// ---- AVX2 ----------------------------------------------------------------------------------------
#define PLX_AVX2 __attribute__((target("avx2")))

PLX_AVX2 inline __m256i Step4(__m256i s) {
  s = _mm256_xor_si256(s, _mm256_slli_epi64(s, 13));
  s = _mm256_xor_si256(s, _mm256_srli_epi64(s, 7));
  return _mm256_xor_si256(s, _mm256_slli_epi64(s, 17));
}

template <bool Even>
PLX_AVX2 void DitherAvx2(uint32_t* __restrict out, uint64_t* __restrict state, const uint64_t* __restrict thr,
                         const uint32_t* __restrict q, int32_t blocks, uint64_t evenThr, uint32_t evenQ) {
  const __m256i et = _mm256_set1_epi64x(int64_t(evenThr)), eq = _mm256_set1_epi32(int32_t(evenQ));
  for (int32_t b = 0; b < blocks; b++) {
    __m256i* sp = reinterpret_cast<__m256i*>(state + 8 * b);
    __m256i s1 = Step4(_mm256_loadu_si256(sp)), s2 = Step4(_mm256_loadu_si256(sp + 1));
    _mm256_storeu_si256(sp, s1);
    _mm256_storeu_si256(sp + 1, s2);
    __m256i t1 = et, t2 = et, qv = eq;
    if constexpr (!Even) {
      t1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(thr + 8 * b));
      t2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(thr + 8 * b + 4));
      qv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 8 * b));
    }
    // Words below their threshold become -1, packed to bytes of -1: subtracting adds one.
    __m256i sel = _mm256_packs_epi16(_mm256_cmpgt_epi16(t1, s1), _mm256_cmpgt_epi16(t2, s2));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * b), _mm256_sub_epi8(qv, sel));
  }
}

PLX_AVX2 void MeanAvx2(uint32_t* __restrict out, const uint32_t* __restrict notCol, uint32_t notRow, int32_t n) {
  const __m256i r = _mm256_set1_epi32(int32_t(notRow)), colour = _mm256_set1_epi32(int32_t(kColour));
  int32_t j = 0;
  for (; j + 8 <= n; j += 8) {
    __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(notCol + j));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_andnot_si256(_mm256_avg_epu8(c, r), colour));
  }
  for (; j < n; j++) out[j] = FloorMean(~notCol[j], ~notRow);
}

// ---- SSE2 ----------------------------------------------------------------------------------------
inline __m128i Step2(__m128i s) {
  s = _mm_xor_si128(s, _mm_slli_epi64(s, 13));
  s = _mm_xor_si128(s, _mm_srli_epi64(s, 7));
  return _mm_xor_si128(s, _mm_slli_epi64(s, 17));
}

template <bool Even>
void DitherSse2(uint32_t* __restrict out, uint64_t* __restrict state, const uint64_t* __restrict thr,
                const uint32_t* __restrict q, int32_t blocks, uint64_t evenThr, uint32_t evenQ) {
  const __m128i et = _mm_set1_epi64x(int64_t(evenThr)), eq = _mm_set1_epi32(int32_t(evenQ));
  for (int32_t b = 0; b < blocks; b++) {
    __m128i* sp = reinterpret_cast<__m128i*>(state + 8 * b);
    __m128i s[4];
    for (int h = 0; h < 4; h++) _mm_storeu_si128(sp + h, s[h] = Step2(_mm_loadu_si128(sp + h)));
    __m128i t[4] = {et, et, et, et}, q0 = eq, q1 = eq;
    if constexpr (!Even) {
      for (int h = 0; h < 4; h++) t[h] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(thr + 8 * b) + h);
      q0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 8 * b));
      q1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 8 * b + 4));
    }
    __m128i m[4];
    for (int h = 0; h < 4; h++) m[h] = _mm_cmpgt_epi16(t[h], s[h]);
    // Slots 0..1 and 4..5 hold columns 0..3, slots 2..3 and 6..7 columns 4..7.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * b), _mm_sub_epi8(q0, _mm_packs_epi16(m[0], m[2])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * b + 4), _mm_sub_epi8(q1, _mm_packs_epi16(m[1], m[3])));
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

void UsePlainGeneratedRows(bool Plain) { gAvx2 = !Plain && (__builtin_cpu_init(), __builtin_cpu_supports("avx2")); }

void FadeMeanRow(uint32_t* Out, const uint32_t* NotCol, uint32_t NotRow, int32_t N) {
  if (gAvx2)
    MeanAvx2(Out, NotCol, NotRow, N);
  else
    MeanSse2(Out, NotCol, NotRow, N);
}

uint64_t TDitherColumns::Thresholds(const uint64_t (&Remainder)[3], uint64_t Divisor) {
  // Chance R / D as t / 65536, t rounded to nearest (at most 65535); as a signed word t - 32768,
  // so that a word of the state (uniform over the signed words) is below it with that chance.
  uint64_t words = uint64_t(0x8000) << 48;  // the fourth byte never gains
  for (int k = 0; k < 3; k++) {
    uint64_t t = std::min<uint64_t>((Remainder[k] * 65536 + Divisor / 2) / Divisor, 65535);
    words |= (t ^ 0x8000) << (16 * k);
  }
  return words;
}

int32_t TDitherColumns::Slot(int32_t J) const {
  return J < (FN & ~7) ? (J & ~7) + kBlockOrder[J & 7] : J;
}

void TDitherColumns::Init(int32_t N) {
  FN = N;
  FState.resize(size_t(N));
  FThr.assign(size_t(N), 0);
  FQ.assign(size_t(N), 0);
  // Three draws per column, as many as one 32-bit generator per colour byte would take, so the
  // program's generator is left where it always was after a fill.
  std::vector<uint32_t> draws(size_t(N) * 3);
  for (auto& d : draws) d = uint32_t(Random64(int64_t(0xFFFFFFFF)));
  for (int32_t j = 0; j < N; j++) {
    uint64_t s = (uint64_t(draws[size_t(j)]) << 32 | draws[size_t(N + j)]) ^ uint64_t(draws[size_t(2 * N + j)]) << 16;
    FState[size_t(Slot(j))] = s ? s : 0x9E3779B97F4A7C15u;  // xorshift never leaves 0
  }
}

void TDitherColumns::SetColumn(int32_t J, uint32_t Q, const uint64_t (&Remainder)[3], uint64_t Divisor) {
  FThr[size_t(Slot(J))] = Thresholds(Remainder, Divisor);
  FQ[size_t(J)] = Q;
}

void TDitherColumns::Row(uint32_t* Out) {
  int32_t blocks = FN / 8;
  if (gAvx2)
    DitherAvx2<false>(Out, FState.data(), FThr.data(), FQ.data(), blocks, 0, 0);
  else
    DitherSse2<false>(Out, FState.data(), FThr.data(), FQ.data(), blocks, 0, 0);
  for (int32_t j = blocks * 8; j < FN; j++) Out[j] = DitherPixel(FState[size_t(j)], FThr[size_t(j)], FQ[size_t(j)]);
}

void TDitherColumns::EvenRow(uint32_t* Out, uint32_t Q, const uint64_t (&Remainder)[3], uint64_t Divisor) {
  uint64_t thr = Thresholds(Remainder, Divisor);
  int32_t blocks = FN / 8;
  if (gAvx2)
    DitherAvx2<true>(Out, FState.data(), nullptr, nullptr, blocks, thr, Q);
  else
    DitherSse2<true>(Out, FState.data(), nullptr, nullptr, blocks, thr, Q);
  for (int32_t j = blocks * 8; j < FN; j++) Out[j] = DitherPixel(FState[size_t(j)], thr, Q);
}
