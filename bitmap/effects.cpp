// The effect row tables. Every routine is a non-template function (multiversioning needs that)
// whose body is the inlined loop of one effect; g++ -O3 and clang vectorise these loops.
#include "bitmap/effects.h"

namespace {
// Leaves the fourth byte out of key tests, so a pixel matches the key whatever that byte holds.
constexpr uint32_t kColourMask = 0x00FFFFFFu;

// R and N are template arguments, so both choices are settled at compile time and the loop carries
// no test for them. The Gen rows use this body with halves rounded up: ef08 on bytes 0 and 1 gives
// 1 there, where erDown gives 0. Because of __restrict the two rows must not overlap; n of zero or
// less writes nothing.
template <TEffect E, TEffectRounding R, TNegTest N>
PLX_INLINE void CopyBody(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t n) {
  for (int32_t i = 0; i < n; i++) d[i] = CombinePixel<E, R, N>(d[i], s[i]);
}
template <TEffect E, TEffectRounding R, TNegTest N>
PLX_INLINE void CopyKeyBody(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t n, uint32_t key) {
  // Masked once before the loop: a key of 0xFF102030 then matches the pixel 0x00102030.
  key &= kColourMask;
  for (int32_t i = 0; i < n; i++) {
    uint32_t dv = d[i], sv = s[i];
    uint32_t r = CombinePixel<E, R, N>(dv, sv);
    // The effect is computed even for skipped pixels and the choice made afterwards, which keeps
    // the loop free of branches. A skipped pixel is still stored, with its old value.
    d[i] = (sv & kColourMask) == key ? dv : r;
  }
}
template <TEffect E>
PLX_INLINE void FillBody(uint32_t* __restrict d, uint32_t c, int32_t n) {
  for (int32_t i = 0; i < n; i++) d[i] = CombinePixel<E, erDown, ntDestination>(d[i], c);
}
template <TEffect E>
PLX_INLINE void FillKeyBody(uint32_t* __restrict d, uint32_t c, int32_t n, uint32_t key) {
  key &= kColourMask;
  for (int32_t i = 0; i < n; i++) {
    uint32_t dv = d[i];
    uint32_t r = CombinePixel<E, erDown, ntDestination>(dv, c);
    // The test reads the value from before the fill: with key 0x00FF00FF, a pixel 0x12FF00FF stays
    // whole, fourth byte included.
    d[i] = (dv & kColourMask) == key ? dv : r;
  }
}
// Tests the destination like FillKeyBody, not the source like CopyKeyBody, so a generated colour
// equal to the key is still drawn.
template <TEffect E>
PLX_INLINE void GenKeyBody(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t n, uint32_t key) {
  key &= kColourMask;
  for (int32_t i = 0; i < n; i++) {
    uint32_t dv = d[i];
    uint32_t r = CombinePixel<E, erHalfUp, ntDestination>(dv, s[i]);
    d[i] = (dv & kColourMask) == key ? dv : r;
  }
}

#define PLX_ROWS(E)                                                                                   \
  PLX_CLONES void CopyKey_##E(uint32_t* d, const uint32_t* s, int32_t n, uint32_t k) {               \
    CopyKeyBody<E, erDown, ntSource>(d, s, n, k);                                                     \
  }                                                                                                   \
  PLX_CLONES void Fill_##E(uint32_t* d, uint32_t c, int32_t n) { FillBody<E>(d, c, n); }            \
  PLX_CLONES void FillKey_##E(uint32_t* d, uint32_t c, int32_t n, uint32_t k) { FillKeyBody<E>(d, c, n, k); } \
  PLX_CLONES void Gen_##E(uint32_t* d, const uint32_t* s, int32_t n) {                               \
    CopyBody<E, erHalfUp, ntDestination>(d, s, n);                                                    \
  }                                                                                                   \
  PLX_CLONES void GenKey_##E(uint32_t* d, const uint32_t* s, int32_t n, uint32_t k) {                \
    GenKeyBody<E>(d, s, n, k);                                                                        \
  }

// Order is free here, but each name PLX_ENTRY lists must appear, or its table entry names an
// undeclared function.
#define PLX_ALL(X)                                                                                   \
  X(ef00) X(ef01) X(ef02) X(ef03) X(ef04) X(ef05) X(ef06) X(ef07) X(ef08) X(ef09) X(ef10) X(ef11)   \
  X(ef12) X(ef13) X(ef14) X(ef15) X(ef16) X(efAdd) X(efSub) X(efAdd127) X(efSub127) X(efXor) X(efNeg) X(efDif)

PLX_ALL(PLX_ROWS)
}  // namespace

// Position is the table index, so the order must be that of TEffect. A list shorter than
// EffectCount would still compile and leave null pointers at the end.
#define PLX_ENTRY(P) P##_ef00, P##_ef01, P##_ef02, P##_ef03, P##_ef04, P##_ef05, P##_ef06, P##_ef07,      \
                     P##_ef08, P##_ef09, P##_ef10, P##_ef11, P##_ef12, P##_ef13, P##_ef14, P##_ef15,      \
                     P##_ef16, P##_efAdd, P##_efSub, P##_efAdd127, P##_efSub127, P##_efXor, P##_efNeg,    \
                     P##_efDif

const TCopyRowKeyProc CopyRowsKey[EffectCount] = {PLX_ENTRY(CopyKey)};
const TFillRowProc FillRows[EffectCount] = {PLX_ENTRY(Fill)};
const TFillRowKeyProc FillRowsKey[EffectCount] = {PLX_ENTRY(FillKey)};
const TGenRowProc GenRows[EffectCount] = {PLX_ENTRY(Gen)};
const TGenRowKeyProc GenRowsKey[EffectCount] = {PLX_ENTRY(GenKey)};

// Takes the effect at run time for each call, with the rounding and efNeg test of the Gen rows.
uint32_t PlotCombine(TEffect E, uint32_t D, uint32_t S) { return EffectPixelRef(E, D, S, erHalfUp, ntDestination); }
