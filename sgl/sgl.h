// The software renderer: a small immediate-mode 2D rasteriser with an OpenGL-like state machine
// that draws points, lines, filled areas and curves into 32-bit pixel memory.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/types.h"

// Limits, stated once. A drawable holds at most 2^27 pixels. Vertices are accepted while their
// pixel position lies within +-2^28 of the origin (far beyond any picture), so every pixel
// coordinate the rasteriser derives fits an Integer and every product of two fits 64 bits.
// Curve subdivision stops at depth 16: a piece that deep spans 2^-15 of its curve, which is flat
// to a pixel for any curve inside those coordinates.
inline constexpr int64_t sglMaxPixels = 134217728;
inline constexpr double sglMaxCoordinate = 268435456.0;
inline constexpr int32_t sglMaxCurveDepth = 16;

enum sglEElementType : uint8_t {
  sglNone,
  sglPoints,
  sglLines,
  sglLineStrip,
  sglLineLoop,
  sglTriangles,
  sglTriangleStrip,
  sglTriangleFan,
  sglPolygon,
  sglBezierCCurve,
  sglBezierGCurve,
  sglCoonsSpline,
  sglFergusonCurve
};
inline constexpr int sglElementTypeCount = 13;

enum sglEMatrixMode : uint8_t { sglModelMatrix, sglTextureMatrix };

enum sglEErrorCode : uint8_t {
  sglOpOk,
  sglOpInvalidDrawable,
  sglOpInvalidTexture,
  sglOpOutOfMemory,
  sglOpBadParameters,
  sglOpBeginMissed
};
inline constexpr int sglErrorCodeCount = 6;

// Display names of the element types and texts of the error codes, in enumeration order.
extern const char* const sglElementNames[sglElementTypeCount];
extern const char* const sglErrorMessages[sglErrorCodeCount];

// A 3 x 3 homogeneous 2D transform stored row by row.
using TMatrix = std::array<double, 9>;
inline constexpr TMatrix sglIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct TGraphicPos {
  int32_t X = 0, Y = 0;
  bool operator==(const TGraphicPos&) const = default;
};

// A vertex in pixels. Colours inside the renderer are in pixel byte order: byte 0 blue,
// byte 1 green, byte 2 red, byte 3 alpha, so TRGBA::Value is stored into a pixel unchanged.
struct TGraphicPoint {
  TGraphicPos Pos;
  TGraphicPos Tex;
  TRGBA C;
  uint8_t Reserved[20] = {};
};
static_assert(sizeof(TGraphicPoint) == 40);

// Pos.X of LG and SG holding this value means "no vertex".
inline constexpr int32_t sglNoVertex = INT32_MIN;

struct TWorldPos {
  double X = 0, Y = 0, W = 0, R = 0;  // W is the homogeneous weight
};

struct TWorldPoint {
  TWorldPos Pos;
  TWorldPos Tex;
  TRGBA C;
  uint8_t Reserved[64] = {};
};
using TWorldPoints = std::vector<TWorldPoint>;

// One level of a texture's mip chain.
struct TMipMap {
  uint8_t* Pixels = nullptr;
  int32_t Width = 0, Height = 0, RowShift = 0;
};

struct TTexture {
  TMipMap MipMaps[11];
  int32_t MipCount = 0, Filter = 0, TexMode = 0;
  int32_t Enabled = 0;  // a 32-bit Boolean
  uint8_t Reserved[64] = {};
};

// One polygon edge of the scan converter: waiting above the scan line, active, or finished.
enum TLineStatus : uint8_t { stDown, stIn, stUp };

// X positions are 16.16 fixed point held in 64 bits, so edges far outside the picture step
// without overflowing; colour accumulators are 16.16 per channel.
struct TLine {
  TLineStatus Status = stDown;
  int32_t DXY = 0;    // rows the edge covers
  int64_t XL = 0;     // x at the current row
  int64_t DXL = 0;    // x step per row
  int32_t XYEnd = 0;  // the row of the lower end, where the edge finishes
  int32_t DCR = 0, DCG = 0, DCB = 0, DCA = 0;
  int32_t CR = 0, CG = 0, CB = 0, CA = 0;
  uint8_t* P = nullptr;
  TGraphicPoint GP;  // the upper end (pixel position and colour)
  int32_t DTX = 0, DTY = 0;
};

// A box of drawn pixels, corners inclusive; empty while Min > Max.
struct sglSDrawnBox {
  int32_t MinX = INT32_MAX, MinY = INT32_MAX, MaxX = INT32_MIN, MaxY = INT32_MIN;
  bool Empty() const { return MinX > MaxX || MinY > MaxY; }
};
inline constexpr int32_t sglDrawnBands = 64;
namespace sgl_detail {
struct TFillScratch;  // the area filler's working memory (sgl/raster.h)
}

// A drawable: size, pixel memory and the complete drawing state. `_width` = 0 marks a free slot.
struct sglSDrawable {
  int32_t _width = 0, _height = 0;
  int32_t _ByteX = 0;                  // bytes per pixel row
  uint8_t* _frameBuffer = nullptr;     // pixel row 0, the lowest row in memory
  bool Ext = false;                    // the pixel memory belongs to the caller
  uint32_t _frameBufferSize = 0;
  int32_t* _depthBuffer = nullptr;     // never allocated here (no depth test); released if set
  sglEMatrixMode MatrixMode = sglModelMatrix;
  TMatrix ATM = {};                    // model transform applied to every vertex
  TMatrix ATeM = {};                   // texture-coordinate transform
  std::vector<TMatrix> Stack;
  int32_t StackCount = 0;
  TGraphicPos MinG, MaxG;              // pixel rectangle the world window maps onto
  TGraphicPos MinC, MaxC;
  TGraphicPos MinB, MaxB;              // clipping rectangle
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;  // world window
  TRGBA Color;
  bool EnableClipping = false, EnableBlending = false;
  bool ShadeModel = false;             // true: smooth colours, false: flat
  int32_t BlendFunc = 0;
  int32_t AreaMode = 0;                // 0 vertices only, 1 outlines, 2 filled
  double PointSize = 0;
  double LineWidth = 0;
  int32_t Hatching = 0;
  TRGBA HatchingColor;
  int32_t LineStyle = 0;
  int32_t LineJoinStyle = 0;
  bool EnableTexturing = false;
  TWorldPos TexturePoint;
  int32_t CurrentLayer = 0;
  sglEElementType LastElement = sglNone;
  int32_t Index = 0;                   // vertices collected for the element
  TGraphicPoint LG, SG;                // last and start vertex of line-like elements
  TWorldPoints WP;                     // collected vertices of area and curve elements
  int32_t Offset = 0;                  // first vertex of the spline segment being drawn
  // Boxes of the pixels drawn since the last sglResetDrawnArea: the whole, and one per band of
  // DrawnBandRows rows. Widened by the pixel writers, which see the drawable as const.
  mutable sglSDrawnBox Drawn;
  mutable std::array<sglSDrawnBox, sglDrawnBands> DrawnBands;
  int32_t DrawnBandRows = 1;
  // Made with the drawable and released with it. The table entry and the working copy share it:
  // copying the drawable copies a pointer, not the memory, and both copies fill through the same
  // grown vectors.
  std::shared_ptr<sgl_detail::TFillScratch> FillScratch;
};

// Library-wide state.
extern sglEErrorCode sglError;
extern std::vector<sglSDrawable> sglDrawables;
extern int32_t sglDrawableCount;
extern int32_t sglCurrentIndex;
extern sglSDrawable sglCurrent;  // working copy of the current drawable: all drawing uses it
extern std::vector<TTexture> sglTextures;
extern int32_t sglTextureCount;
extern TTexture sglCurrentTexture;
extern int32_t sglCurrentTextureIndex;
extern double sglTolerance;    // flatness limit of curve subdivision, squared pixels
extern bool sglClampSplines;   // Coons splines get extra end segments

// Drawable management. Buffer, when given, is the address of the top row of a bottom-up
// picture of Width x Height 32-bit pixels that the caller keeps alive.
int32_t sglNewDrawable(int32_t Width, int32_t Height, void* Buffer);
void sglResizeDrawable(int32_t Drawable, int32_t Width, int32_t Height, void* Buffer);
void sglUseDrawable(int32_t Drawable);
void sglFreeDrawable(int32_t Drawable);
void sglReleaseAll();

void sglFillBuffer(uint8_t R, uint8_t G, uint8_t B, uint8_t A);
// The rectangle of pixels (row 0 the bottom row, corners inclusive) that drawing into the current
// drawable has changed since sglResetDrawnArea: false when nothing was drawn. A caller that
// repaints only what changed clears and presents this much instead of the whole picture.
bool sglGetDrawnArea(int32_t& MinX, int32_t& MinY, int32_t& MaxX, int32_t& MaxY);
// The same by bands: the rows are split into sglDrawnBands bands of equal height (the last ones
// shorter or empty), and band Band keeps the box of what was drawn in its rows. A curve across the
// picture covers much less than its whole box this way.
bool sglGetDrawnBand(int32_t Band, int32_t& MinX, int32_t& MinY, int32_t& MaxX, int32_t& MaxY);
void sglResetDrawnArea();
void sglSetColor(TColor Color);

// Element drawing.
void sglBegin(sglEElementType ElementType);
void sglVertex2(double X, double Y);
void sglEnd();

// A world position mapped into the current drawable's pixel grid, not yet rounded.
struct TScreenPos {
  double X = 0, Y = 0;
};
TScreenPos WorldToScreen(const TWorldPos& P);
