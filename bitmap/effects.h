// Row routines of the effects: one tight loop per effect, in tables indexed by TEffect, chosen
// once per row. Each is built for AVX2 and for plain x86-64; the machine picks at start.
#pragma once
#include <cstdint>

#include "bitmap/drawstyle.h"
#include "bitmap/effectmath.h"

// Bmp: source row into destination row, rounding down, efNeg testing the source.
using TCopyRowProc = void (*)(uint32_t* D, const uint32_t* S, int32_t N);
// The same, skipping source pixels whose three colour bytes equal Key (bytes 0..2 of Key).
using TCopyRowKeyProc = void (*)(uint32_t* D, const uint32_t* S, int32_t N, uint32_t Key);
// Bar: one colour into a row, rounding down, efNeg testing the destination.
using TFillRowProc = void (*)(uint32_t* D, uint32_t C, int32_t N);
// The same, keeping destination pixels whose three colour bytes equal Key.
using TFillRowKeyProc = void (*)(uint32_t* D, uint32_t C, int32_t N, uint32_t Key);
// Generated rows: rounding halves up, efNeg testing the destination.
using TGenRowProc = void (*)(uint32_t* D, const uint32_t* S, int32_t N);
using TGenRowKeyProc = void (*)(uint32_t* D, const uint32_t* S, int32_t N, uint32_t Key);

extern const TCopyRowProc* const CopyRows;  // EffectCount entries
// The copy rows with the destination row read from D and the result written to Out (a third
// row, overlapping neither): Out = D combined with S as CopyRows would leave it in D.
using TBlendRowProc = void (*)(uint32_t* Out, const uint32_t* D, const uint32_t* S, int32_t N);
extern const TBlendRowProc* const BlendRows;  // EffectCount entries
// Makes Bmp take the plain x86-64 rows even where AVX2 is there (to measure them); false goes
// back to the machine's best.
void UsePlainCopyRows(bool Plain);
extern const TCopyRowKeyProc CopyRowsKey[EffectCount];
extern const TFillRowProc FillRows[EffectCount];
extern const TFillRowKeyProc FillRowsKey[EffectCount];
extern const TGenRowProc GenRows[EffectCount];
extern const TGenRowKeyProc GenRowsKey[EffectCount];

// One pixel as plots and lines combine it (halves up, efNeg testing the destination).
uint32_t PlotCombine(TEffect E, uint32_t D, uint32_t S);
