// The drawable table and the library-wide state of the software renderer: creating, sizing,
// selecting and releasing drawables, filling, the current colour and the world-to-pixel mapping.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/mathutil.h"
#include "sgl/raster.h"

// Keeps drawables in a table addressed by index, with sglCurrent as the working copy of the
// selected one. sglNewDrawable finds or appends a slot and leaves its set-up to sglResizeDrawable,
// which reports through sglError. Filling and colour calls change sglCurrent alone, so the
// selected drawable's table entry can lag behind until sglUseDrawable writes the copy back before
// loading another. sglFreeDrawable empties a slot without moving the others, so their indexes stay
// good.
const char* const sglElementNames[sglElementTypeCount] = {
    "",         "Points",        "Lines",       "LineStrip",    "LineLoop",
    "Triangles", "TriangleStrip", "TriangleFan", "Polygon",      "BezierCCurve",
    "BezierGCurve", "CoonsSpline", "FergusonCurve"};

const char* const sglErrorMessages[sglErrorCodeCount] = {"Ok",           "Invalid Drawable", "Invalid Texture",
                                                         "Out of Memory", "Bad Parameters",  "Begin Missed"};

sglEErrorCode sglError = sglOpOk;
std::vector<sglSDrawable> sglDrawables;
int32_t sglDrawableCount = 0;
int32_t sglCurrentIndex = -1;
sglSDrawable sglCurrent;
std::vector<TTexture> sglTextures;
int32_t sglTextureCount = 0;
TTexture sglCurrentTexture;
int32_t sglCurrentTextureIndex = -1;
double sglTolerance = 1.0;
bool sglClampSplines = true;

namespace {

// Tests against the count of slots in use, not the vector's size, which may be larger because the
// table grows ahead of need. A freed slot still passes.
bool ValidIndex(int32_t Drawable) { return Drawable >= 0 && Drawable < sglDrawableCount; }

void ReleasePixels(sglSDrawable& d) {
  // Memory handed in by the caller (Ext) stays the caller's; only the pointer to it is dropped.
  if (!d.Ext) std::free(d._frameBuffer);
  d._frameBuffer = nullptr;
}

// Releases a texture's pixel memory, level by level; an index outside the table is an error.
void FreeTexture(int32_t Texture) {
  if (Texture < 0 || Texture >= sglTextureCount) {
    sglError = sglOpInvalidTexture;
    return;
  }
  for (TMipMap& m : sglTextures[Texture].MipMaps) {
    std::free(m.Pixels);
    m.Pixels = nullptr;
  }
  sglTextures[Texture] = TTexture{};
}

// The pixel memory the library allocated is given back when the program ends.
struct TReleaseAtExit {
  // This object is defined after the tables in the same source file, so it is destroyed before
  // them and sglReleaseAll still finds them alive.
  ~TReleaseAtExit() { sglReleaseAll(); }
} ReleaseAtExit;

}  // namespace

int32_t sglNewDrawable(int32_t Width, int32_t Height, void* Buffer) {
  if (Width <= 0 || Height <= 0) {
    sglError = sglOpBadParameters;
    return -1;
  }
  if (int64_t(Width) * int64_t(Height) > sglMaxPixels) {  // both below 2^31: the product is exact
    sglError = sglOpOutOfMemory;
    return -1;
  }
  // A width of 0 marks a free slot, so freed indexes are handed out again before the table grows.
  int32_t slot = 0;
  while (slot < sglDrawableCount && sglDrawables[slot]._width != 0) ++slot;
  bool appended = slot == sglDrawableCount;
  if (appended) {
    if (int64_t(sglDrawables.size()) < int64_t(sglDrawableCount) + 1)
      sglDrawables.resize(size_t(GrowCapacity(int64_t(sglDrawableCount) + 1)));
    // Counted before the resize call, which refuses an index at or past the count.
    ++sglDrawableCount;
  }
  sglResizeDrawable(slot, Width, Height, Buffer);
  if (sglError != sglOpOk) {
    // No pixel memory: the slot is not handed out half made.
    sglDrawables[slot] = sglSDrawable{};
    if (appended) --sglDrawableCount;
    return -1;
  }
  // A shared pointer, so the table entry and the working copy in sglCurrent use the same scratch
  // vectors.
  sglDrawables[slot].FillScratch = std::make_shared<sgl_detail::TFillScratch>();
  return slot;
}

void sglResizeDrawable(int32_t Drawable, int32_t Width, int32_t Height, void* Buffer) {
  if (!ValidIndex(Drawable)) {
    sglError = sglOpInvalidDrawable;
    return;
  }
  // The same limits as for a new drawable: a size past them would overflow the byte count.
  if (Width <= 0 || Height <= 0) {
    sglError = sglOpBadParameters;
    return;
  }
  if (int64_t(Width) * int64_t(Height) > sglMaxPixels) {
    sglError = sglOpOutOfMemory;
    return;
  }
  sglError = sglOpOk;
  sglSDrawable& d = sglDrawables[Drawable];
  // With an unchanged size the pixels and settings stay and Buffer is not looked at; a new size
  // resets the view, matrices, colour and drawn boxes.
  if (d._width != Width || d._height != Height) {
    // Must come before Ext is set below, because the old value decides whether the old pixels are
    // freed.
    ReleasePixels(d);
    d._width = Width;
    d._height = Height;
    d._ByteX = 4 * Width;
    d.DrawnBandRows = std::max(1, (Height + sglDrawnBands - 1) / sglDrawnBands);
    d.Drawn = sglSDrawnBox{};
    d.DrawnBands.fill(sglSDrawnBox{});
    d.MinG = d.MinC = d.MinB = TGraphicPos{0, 0};
    // The maxima are inclusive pixels: a width of 640 gives 639, hence the + 1 where the world
    // range is derived.
    d.MaxG = d.MaxC = d.MaxB = TGraphicPos{Width - 1, Height - 1};
    d.MinX = d.MinG.X;
    // MinY is the larger value, which turns the y axis over: the world range runs from Height down
    // to 0.
    d.MinY = d.MaxG.Y + 1;
    d.MaxX = d.MaxG.X + 1;
    d.MaxY = d.MinG.Y;
    d.MatrixMode = sglModelMatrix;
    d.ATM = sglIdentity;
    d.ATeM = sglIdentity;
    // White in the low three bytes; the fourth byte keeps its value.
    d.Color.Value = (d.Color.Value & 0xFF000000u) | 0x00FFFFFFu;
    d.PointSize = 1.0;
    d.LineWidth = 1.0;
    d.AreaMode = 2;
    d.ShadeModel = true;
    d._frameBufferSize = uint32_t(d._ByteX) * uint32_t(Height);  // at most 2^29 bytes
    if (Buffer) {
      // Buffer is the top row of a bottom-up picture; row 0 is its bottom row, lowest in memory.
      d.Ext = true;
      // For a 10 by 3 picture a row takes 40 bytes, so row 0 starts 80 bytes before Buffer.
      d._frameBuffer = static_cast<uint8_t*>(Buffer) - (size_t(Height) - 1) * size_t(d._ByteX);
    } else {
      d.Ext = false;
      d._frameBuffer = static_cast<uint8_t*>(std::calloc(d._frameBufferSize, 1));
      // The new size stays recorded with a null pixel pointer; sglUseDrawable refuses such a
      // drawable.
      if (!d._frameBuffer) sglError = sglOpOutOfMemory;
    }
  }
  if (Drawable == sglCurrentIndex) sglCurrent = d;
}

void sglUseDrawable(int32_t Drawable) {
  if (Drawable != -1 && (!ValidIndex(Drawable) || !sglDrawables[Drawable]._frameBuffer)) {
    sglError = sglOpInvalidDrawable;
    return;
  }
  // Saved before the load, so selecting the same drawable again loses nothing. A refused index
  // returns earlier and leaves the selection alone.
  if (sglCurrentIndex >= 0) sglDrawables[sglCurrentIndex] = sglCurrent;
  sglCurrentIndex = Drawable;
  sglCurrent = Drawable >= 0 ? sglDrawables[Drawable] : sglSDrawable{};
  sglError = sglOpOk;
}

void sglFreeDrawable(int32_t Drawable) {
  if (!ValidIndex(Drawable)) {
    sglError = sglOpInvalidDrawable;
    return;
  }
  if (Drawable == sglCurrentIndex) {
    // The working copy holds the latest pointers, so it goes back to the slot before they are
    // freed.
    sglDrawables[Drawable] = sglCurrent;
    sglCurrent = sglSDrawable{};
    sglCurrentIndex = -1;
  }
  sglSDrawable& d = sglDrawables[Drawable];
  ReleasePixels(d);
  std::free(d._depthBuffer);
  d = sglSDrawable{};
  sglError = sglOpOk;
}

void sglReleaseAll() {
  sglError = sglOpOk;
  for (int32_t i = 0; i < sglDrawableCount; ++i) sglFreeDrawable(i);
  // Cleared only after the loop, since sglFreeDrawable checks each index against this count.
  sglDrawableCount = 0;
  sglDrawables.clear();
  sglDrawables.shrink_to_fit();
  for (int32_t i = 0; i < sglTextureCount; ++i) FreeTexture(i);
  sglTextureCount = 0;
  sglTextures.clear();
  sglTextures.shrink_to_fit();
  sglCurrentTexture = TTexture{};
  sglCurrentTextureIndex = -1;
}

void sglFillBuffer(uint8_t R, uint8_t G, uint8_t B, uint8_t A) {
  if (!sgl_detail::CurrentReady()) return;
  // Packed as 0xAARRGGBB: R 255, G 128, B 0, A 255 gives 0xFFFF8000. The fill covers the whole
  // buffer, whatever the clipping rectangle.
  uint32_t v = uint32_t(B) | (uint32_t(G) << 8) | (uint32_t(R) << 16) | (uint32_t(A) << 24);
  uint8_t* p = sglCurrent._frameBuffer;
  uint32_t words = sglCurrent._frameBufferSize / 4;
  for (uint32_t i = 0; i < words; ++i) sgl_detail::StorePixel(p + 4 * size_t(i), v);
  sgl_detail::MarkDrawn(sglCurrent, 0, 0, sglCurrent._width - 1, sglCurrent._height - 1);
}

bool sglGetDrawnArea(int32_t& MinX, int32_t& MinY, int32_t& MaxX, int32_t& MaxY) {
  if (!sgl_detail::CurrentReady()) return false;
  const sglSDrawable& d = sglCurrent;
  // Pixel writers stay inside the clipping rectangle; the drawable's edges bound it anyway.
  MinX = std::max(d.Drawn.MinX, 0);
  MinY = std::max(d.Drawn.MinY, 0);
  MaxX = std::min(d.Drawn.MaxX, d._width - 1);
  MaxY = std::min(d.Drawn.MaxY, d._height - 1);
  return MinX <= MaxX && MinY <= MaxY;
}

bool sglGetDrawnBand(int32_t Band, int32_t& MinX, int32_t& MinY, int32_t& MaxX, int32_t& MaxY) {
  if (!sgl_detail::CurrentReady() || Band < 0 || Band >= sglDrawnBands) return false;
  const sglSDrawable& d = sglCurrent;
  const sglSDrawnBox& b = d.DrawnBands[size_t(Band)];
  MinX = std::max(b.MinX, 0);
  MinY = std::max(b.MinY, 0);
  MaxX = std::min(b.MaxX, d._width - 1);
  MaxY = std::min(b.MaxY, d._height - 1);
  return MinX <= MaxX && MinY <= MaxY;
}

void sglResetDrawnArea() {
  sglCurrent.Drawn = sglSDrawnBox{};
  sglCurrent.DrawnBands.fill(sglSDrawnBox{});
}

void sglSetColor(TColor Color) {
  if (!sgl_detail::CurrentReady()) return;
  uint32_t rgb = uint32_t(ColorToRGB(Color));  // 0x00BBGGRR
  uint32_t r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  // Red and blue change places: 0x000080FF is stored as 0xFF8000 under the kept top byte. Vertices
  // copy this colour as they arrive, so a change affects later ones only.
  sglCurrent.Color.Value = (sglCurrent.Color.Value & 0xFF000000u) | b | (g << 8) | (r << 16);
}

// The arithmetic of TMapper, which maps the many points of curves, done here for one point.
TScreenPos WorldToScreen(const TWorldPos& P) {
  const sglSDrawable& d = sglCurrent;
  constexpr double tiny = 4.9406564584124654e-324;  // the smallest positive Double
  double wx = d.MaxX - d.MinX, wy = d.MaxY - d.MinY;
  // Written as a negated comparison so that a NaN extent is refused too, along with an empty one,
  // before the divisions below.
  if (!(std::fabs(wx) > tiny) || !(std::fabs(wy) > tiny)) {
    sglError = sglOpBeginMissed;
    return TScreenPos{};
  }
  const TMatrix& m = d.ATM;
  double x = P.X * m[0] + P.Y * m[1] + P.W * m[2];
  double y = P.X * m[3] + P.Y * m[4] + P.W * m[5];
  // With a height of 100, MinY is 100 and wy is -100, so a transformed y of 30 gives 100 * (30 -
  // 100) / -100 = 70.
  return TScreenPos{double(d.MaxG.X - d.MinG.X + 1) * (x - d.MinX) / wx + d.MinG.X,
                    double(d.MaxG.Y - d.MinG.Y + 1) * (y - d.MinY) / wy + d.MinG.Y};
}
