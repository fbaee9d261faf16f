// How a colour or pixel is combined into a destination pixel, the generated fill patterns, the
// style record of DrawStyle and the small enumerations of the drawing operations.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/types.h"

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

// How a DrawStyle fill looks.
enum TGraphicStyle : uint8_t {
  gsNone, gsSolid, gsHorizontal, gsVertical, gsFDiagonal, gsBDiagonal, gsCross, gsDiagCross, gsGradient,
  gsGenerated, gsTexture
};
// Where a texture goes in a DrawStyle fill.
enum TTextureApplyStyle : uint8_t {
  taStretch, taHalfSize, taNormalSize, taDoubleSize, taTouchFromInside, taTouchFromOutsize, taRepeat
};

class TDBitmap;
// The record the DrawStyle operations take. Colors[0] is the pattern (or first) colour, Colors[1]
// the background of hatches (clNone: see-through) and the second gradient colour, Colors[2] and
// Colors[3] the light and dark sides of the border (BorderSize pixels; 0: none).
struct TDrawStyle {
  TGraphicStyle Style = gsNone;
  TGenFunc GenFunc = gfNone;
  TEffect Effect = ef16;
  uint8_t BorderSize = 0;
  TColor Colors[4] = {clBlack, clWhite, clWhite, clGray};
  std::string TextureFileName;
  TTextureApplyStyle TextureApply = taStretch;
  std::shared_ptr<TDBitmap> Texture;
};

// Edges of a filled shape: antialiased, or whole pixels whose centre is inside.
enum TEdgeMode : uint8_t { emSmooth, emSharp };
// Colours first turned grey (Colors), or kept.
enum TGreyMode : uint8_t { gmKeep, gmGrey };
// Channel switches of Colors (red, green, blue of the colour, whatever the byte order).
enum : uint8_t { chRed = 1, chGreen = 2, chBlue = 4, chAll = 7 };
// Sampling of the motion blurs.
enum TQuality : uint8_t { quLow, quHigh };
// Where a scroll-bar arrow points.
enum TArrowDirection : uint8_t { adUp, adDown, adLeft, adRight };
// The built-in raster fonts: cell width × height.
enum TFontStyle : uint8_t { fs6x8, fs8x8, fs8x16 };

// One entry of a colour histogram.
struct TColorCount {
  TColor Color;  // platform colour 0x00BBGGRR
  int64_t Count;
};
