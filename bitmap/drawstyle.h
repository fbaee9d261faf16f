// How a colour or pixel is combined into a destination pixel, and the generated fill patterns.
#pragma once
#include <cstdint>

enum TEffect : uint8_t {
  ef00, ef01, ef02, ef03, ef04, ef05, ef06, ef07, ef08, ef09, ef10, ef11, ef12, ef13, ef14, ef15, ef16,
  efAdd, efSub, efAdd127, efSub127, efXor, efNeg, efDif
};
inline constexpr int EffectCount = 24;
inline constexpr const char* EffectNames[EffectCount] = {
    "ef00", "ef01", "ef02", "ef03", "ef04", "ef05", "ef06", "ef07", "ef08", "ef09", "ef10", "ef11",
    "ef12", "ef13", "ef14", "ef15", "ef16", "efAdd", "efSub", "efAdd127", "efSub127", "efXor", "efNeg", "efDif"};

enum TGenFunc : uint8_t {
  gfSpecHorz, gfSpecVert, gfTriaHorz, gfTriaVert, gfLineHorz, gfLineVert, gfCLineHorz, gfCLineVert,
  gfRandomLines, gfRandom, gfFadeHorz, gfFadeVert, gfFade2x, gfFadeIOH, gfFadeIOV, gfFade2xx, gfNone
};
inline constexpr int GenFuncCount = 17;
inline constexpr const char* GenFuncNames[GenFuncCount] = {
    "gfSpecHorz", "gfSpecVert", "gfTriaHorz", "gfTriaVert", "gfLineHorz", "gfLineVert",
    "gfCLineHorz", "gfCLineVert", "gfRandomLines", "gfRandom", "gfFadeHorz", "gfFadeVert",
    "gfFade2x", "gfFadeIOH", "gfFadeIOV", "gfFade2xx", "gfNone"};
