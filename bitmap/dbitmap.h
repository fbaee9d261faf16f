// TDBitmap: the program's 32-bit picture. Rows lie bottom-up in one block of memory (row 0, the
// top row, at the highest address), each pixel four bytes B, G, R, fourth byte (R, G, B with
// ChangeRB), so that the block read from GLData upwards is an OpenGL RGBA upload.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap/drawstyle.h"
#include "bitmap/effectmath.h"
#include "core/types.h"

using PPixel = TRGBA*;

// Called with the progress 0..1023; true stops the operation.
using TInterruptProcedure = std::function<bool(int32_t Progress)>;

// Pixel formats of the platform picture stand-in.
enum TPixelFormat : uint8_t { pf24bit, pf32bit };

// The stand-in for a platform bitmap or icon: rows top-down, bytes R, G, B (and A for 32 bits).
// Forms hand it to FLTK as it is (Fl_RGB_Image takes this layout).
struct TPictureData {
  int32_t Width = 0, Height = 0;
  TPixelFormat PixelFormat = pf32bit;
  std::string Pixels;  // Width × Height × (3 or 4) bytes
  bool Transparent = false;
  TColor TransparentColor = clNone;
  int BytesPerPixel() const { return PixelFormat == pf24bit ? 3 : 4; }
};

// How a form gets the pixels onto its window: the top row's address, the step from one row to
// the next (negative: rows lie bottom-up), and whether the bytes are R, G, B (ChangeRB) or B, G, R.
using TDrawToDCProc = std::function<void(int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                                         const uint8_t* TopRow, ptrdiff_t RowStep, bool RedFirst)>;

class TDBitmap {
 public:
  TDBitmap();
  explicit TDBitmap(const std::string& FileName);
  virtual ~TDBitmap();
  TDBitmap(const TDBitmap&) = delete;
  TDBitmap& operator=(const TDBitmap&) = delete;

  // The two operations a descendant may override, in this order.
  virtual void LoadFromFile(const std::string& Filename);
  virtual void SaveToFile(const std::string& Filename);

  // ---- Store ---------------------------------------------------------------------------------
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int32_t ByteX() const { return FByteX; }
  PPixel Data() const { return FData; }
  PPixel GLData() const { return FGLData; }
  int64_t DataSize() const { return int64_t(FByteX) * FHeight; }
  bool Empty() const { return FWidth < 1 || FHeight < 1; }
  void FreeImage() { SetSize(0, 0, clNone); }
  // New size filled with InitialColor (clNone: contents undefined); the same size keeps the pixels.
  void SetSize(int32_t NewWidth, int32_t NewHeight, TColor InitialColor);
  // The colour SetSize fills new stores with.
  void Init(TColor InitialColor);
  PPixel GetPixelAddr(int32_t X, int32_t Y) const {
    return reinterpret_cast<PPixel>(reinterpret_cast<uint8_t*>(FData) - ptrdiff_t(Y) * FByteX + 4 * ptrdiff_t(X));
  }
  bool PixelOnBitmap(int32_t X, int32_t Y) const { return X >= 0 && X < FWidth && Y >= 0 && Y < FHeight; }
  bool PixelOnBitmap(TPoint P) const { return PixelOnBitmap(P.X, P.Y); }

  // ---- Clip window (inclusive) ----------------------------------------------------------------
  int32_t GraphMinX = 0, GraphMinY = 0, GraphMaxX = -1, GraphMaxY = -1;
  void SetFullRect();
  void SetRect(int32_t XMin, int32_t YMin, int32_t XMax, int32_t YMax);
  TRect GetFullRect() const { return {GraphMinX, GraphMinY, GraphMaxX, GraphMaxY}; }
  TRect CutWindow() const { return GetFullRect(); }
  void SetCutWindow(const TRect& R);  // copies the values without any check

  // ---- Colours -------------------------------------------------------------------------------
  bool ChangeRB = false;
  bool Transparent = false;
  TColor TransparentColor = clNone;
  // The pixel value of C as this bitmap stores it (fourth byte 0), and the opposite byte order.
  TRGBA ColorToRGBStack(TColor C) const;
  TRGBA ColorToRGB(TColor C) const;

  // ---- Files ---------------------------------------------------------------------------------
  bool LoadFromFileEx(const std::string& FileName);
  bool SaveToFileEx(std::string& FileName, int32_t& Quality);
  // Decodes a picture of the type Ext (lower case, no point) from bytes; reports like a file load.
  bool LoadFromMemory(std::string_view Bytes, const std::string& Ext);
  // Encodes by Ext into Bytes; Quality as in SaveToFileEx. Reports like a file save.
  bool SaveToMemory(std::string& Bytes, const std::string& Ext, int32_t& Quality);
  // Asks for a file name with the picture save dialog and saves with quality 90.
  bool SaveToFileDialog(std::string& FileName);
  // Puts the picture on the clipboard; false without a display.
  bool SaveToClipboard() const;

  // ---- Whole image ---------------------------------------------------------------------------
  void Resize(uint32_t NewX, uint32_t NewY, const TDBitmap* BmpS = nullptr,
              const TInterruptProcedure& InterruptProcedure = {});
  void GLSetSize();
  void SwapRB();
  void Neg();
  void SwapUD();
  void SwapVert() { SwapUD(); }
  void SwapHorz();
  void RotateRight(TEffect Effect);
  void RotateX(TEffect Effect, int32_t Angle);
  void Crop(TRect& Rect);
  std::unique_ptr<TDBitmap> GetBitmap(TRect& Range) const;
  int64_t BmpColorIn(TColor C) const;
  void GetDirtyImage(TRect& R) const;
  void Sample(int32_t AWidth, int32_t AHeight);
  void TryTransparent();
  void FromBitmap(const TDBitmap& BmpS);
  void FromBitmap(const TPictureData& BmpS);
  void ToBitmap(TPictureData& BmpD) const { ToBitmap(BmpD, pf32bit); }
  void ToBitmap(TPictureData& BmpD, TPixelFormat DPixelFormat) const;
  // Hands the pixels to the form's blit at Left, Top.
  void DrawToDC(const TDrawToDCProc& DC, int32_t Left, int32_t Top) const;
  // A Wid × Hei icon (32 bits, alpha 0 where the resampled picture has colour 0x800080).
  TPictureData CreateIcon(int32_t Wid, int32_t Hei) const;
  void LoadFromIcon(const TPictureData& Icon);

  // ---- Drawing -------------------------------------------------------------------------------
  void PutPixel(int32_t X, int32_t Y, TColor C, TEffect Effect);
  void Bmp(int32_t XD1, int32_t YD1, const TDBitmap* BmpS, int32_t XS1, int32_t YS1, int32_t XS2, int32_t YS2,
           TEffect Effect);
  void Bmp(int32_t XD1, int32_t YD1, const TDBitmap* BmpS, TEffect Effect);
  void Bmp(int32_t XD1, int32_t YD1, const TDBitmap* BmpS, TRect& RectS, TEffect Effect);
  void Bar(int32_t XD1, int32_t YD1, int32_t XD2, int32_t YD2, TColor C, TEffect Effect);
  void Bar(TColor C, TEffect Effect) { Bar(0, 0, FWidth - 1, FHeight - 1, C, Effect); }
  void Bar(const TRect& R, TColor C, TEffect Effect) { Bar(R.Left, R.Top, R.Right, R.Bottom, C, Effect); }
  void LineFast(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color, TEffect Effect);
  void Line(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color, TEffect Effect);
  void Border(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor C1, TColor C2, int32_t Lines, TEffect Effect);
  void Border(TColor C1, TColor C2, int32_t Lines, TEffect Effect);
  void Border(const TRect& R, TColor C1, TColor C2, int32_t Lines, TEffect Effect) {
    Border(R.Left, R.Top, R.Right, R.Bottom, C1, C2, Lines, Effect);
  }
  void GenerateRGB(TGenFunc Func, TColor (&Colors)[4], TEffect Effect,
                   const TInterruptProcedure& InterruptProcedure = {});
  void GenerateRGBEx(int32_t XD1, int32_t YD1, int32_t XD2, int32_t YD2, TGenFunc Func, TColor (&Colors)[4],
                     TEffect Effect, int32_t Phase, const TInterruptProcedure& InterruptProcedure = {});
  void Texture(const TDBitmap* BmpS, TEffect Effect);
  void Texture(const TDBitmap* BmpS, TRect& Range, TEffect Effect);
  void FormBitmap(TColor Color);

  // ---- Shapes (shapes.cpp) --------------------------------------------------------------------
  // Pixel centres lie at whole coordinates; a pixel covers half a unit around its centre. The
  // floating-point forms are antialiased: a partly covered pixel gets the effect's result mixed
  // into it by the covered share. All respect the clip window and plot each pixel once.
  // A line Width pixels wide (ends reaching half a pixel past the end points), not antialiased.
  void LineFast(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color, TEffect Effect, int32_t Width);
  void Line(double X1, double Y1, double X2, double Y2, TColor Color, TEffect Effect, double Width = 1.0);
  // The ellipse inside the box X1..X2 × Y1..Y2 (through the centres of the extreme pixels): an
  // outline of Width in Color (none with clNone) around a fill in FillColor (none with clNone).
  void Ellipse(double X1, double Y1, double X2, double Y2, TColor Color, TEffect Effect, double Width = 1.0,
               TColor FillColor = clNone);
  // Rectangle outline through the pixels X1..X2 × Y1..Y2; the floating form centres a frame of
  // Width on the lines through the corners (whole numbers and Width 1 give the integer form).
  void Rec(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color, TEffect Effect);
  void Rec(double X1, double Y1, double X2, double Y2, TColor Color, TEffect Effect, double Width = 1.0);
  // A horizontal and a vertical line of half-length Size through (X, Y), the centre once.
  void Cross(int32_t X, int32_t Y, int32_t Size, TColor Color, TEffect Effect);
  // Antialiased rectangle; whole numbers give exactly the integer Bar.
  void Bar(double X1, double Y1, double X2, double Y2, TColor C, TEffect Effect);
  // Fills the clip window except the rectangle (a frame around a spared area).
  void AntiBar(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor C, TEffect Effect);
  // Orders the corners and cuts the rectangle to the clip window; false when nothing is left.
  bool Clip(int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2) const;
  // Antialiased bevel of Lines pixels inside the area of Bar(X1, Y1, X2, Y2): C1 on the top and
  // left, C2 on the bottom and right, split along the corner diagonals.
  void Border(double X1, double Y1, double X2, double Y2, TColor C1, TColor C2, double Lines, TEffect Effect);
  // A filled rectangle inside a frame of BorderWidth pixels in BorderColor.
  void BarBorder(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor FillColor, TColor BorderColor,
                 int32_t BorderWidth, TEffect Effect);
  // A filled rectangle inside a bevel border (C1 top and left, C2 bottom and right).
  void BarBrg(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor FillColor, TColor C1, TColor C2, int32_t Lines,
              TEffect Effect);
  // A filled polygon (non-zero winding), antialiased; used by the shapes above.
  void Polygon(const double* XY, int32_t Points, TColor Color, TEffect Effect, TEdgeMode Edges = emSmooth);

  // ---- Colour changes (colorchange.cpp) -------------------------------------------------------
  // Pixels of colour From within the rectangle (cut to the clip window) become To; returns how
  // many changed. The fourth byte is kept.
  int64_t ChangeColor(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor From, TColor To);
  int64_t ChangeColor2(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor From1, TColor To1, TColor From2,
                       TColor To2);
  // Grey pixels (equal colour bytes) take the colour C at their brightness: black stays black,
  // white becomes C. Coloured pixels are kept.
  void ChangeBW(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor C);
  // Adds uniform noise of at most Amount (0..255) to each colour byte, sparing pixels of the key
  // colour when Transparent is set.
  void Rand(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Amount);
  // Brightness (-255..255 added), contrast (-100..100 percent about the middle grey), gamma (> 0,
  // 1 leaves the bytes) and optionally grey first, on the channels chosen, over the clip window.
  void Colors(int32_t Brightness, int32_t Contrast, double Gamma, TGreyMode Grey, uint8_t Channels = chAll);

  // ---- Statistics (statistics.cpp) -------------------------------------------------------------
  // The distinct colours of the clip window with their pixel counts, most frequent first; false
  // (and an empty list) when there are more than Limit of them.
  bool Histogram(std::vector<TColorCount>& Result, int32_t Limit) const;
  // The number of distinct colours in the clip window, counting stops at Limit.
  int32_t ColorCount(int32_t Limit) const;
  // Bilinear sample at (X, Y) as a platform colour; positions outside take the nearest edge.
  TColor GetMixedColor(double X, double Y) const;

  // ---- Blurs (blur.cpp) ------------------------------------------------------------------------
  // Over the clip window, which counts as the whole picture (its edges repeat outwards). Running
  // sums make the time independent of the radius. The fourth byte is kept.
  // Mean of the (2 Radius + 1)² box around each pixel, rounded to nearest.
  void BoxBlur(int32_t Radius);
  // Gaussian blur of standard deviation Radius / 2 by three box passes in each direction.
  void GBlur(double Radius);
  // The same into Dest (sized like this bitmap); this bitmap is not changed.
  void GBlurTo(TDBitmap& Dest, double Radius) const;
  // Motion blur: each pixel becomes the mean of the picture along a line of Length pixels
  // centred on it in the direction Angle (degrees, counter-clockwise from the right). quLow
  // takes the nearest pixels, quHigh bilinear samples half a pixel apart.
  void DirectionalBlur(double Angle, int32_t Length, TQuality Quality);
  // Motion blur with a direction per pixel: Directions (same size) gives in byte 0 the angle in
  // 256ths of a turn and in byte 1 the share of Length (0..255) for the pixel at the same place.
  void ApplyDirectionBitmap(const TDBitmap& Directions, int32_t Length, TQuality Quality);

  // ---- Lens and arrows (lens.cpp) -------------------------------------------------------------
  // A round magnifying glass of Radius at (CX, CY): magnification Zoom1 in the middle, Zoom2 at
  // the rim (1 at the rim joins the surroundings seamlessly).
  void Lens(int32_t CX, int32_t CY, int32_t Radius, double Zoom1, double Zoom2);
  // A line from (X1, Y1) to (X2, Y2) with a filled head of HeadSize pixels at (X2, Y2).
  void Arrow(double X1, double Y1, double X2, double Y2, TColor Color, TEffect Effect, double Width = 1.0,
             double HeadSize = 8.0);
  // A clock hand from (CX, CY) at Angle degrees clockwise from twelve o'clock: Length long,
  // Width wide at the hub, tapering to a point, with a short tail behind the hub.
  void DrawHand(double CX, double CY, double Angle, double Length, double Width, TColor Color, TEffect Effect);
  // A scroll-bar arrow: a filled triangle pointing in Direction, centred in the rectangle.
  void DrawArrow(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TArrowDirection Direction, TColor Color,
                 TEffect Effect);

  // ---- Styles (drawstyle.cpp) -----------------------------------------------------------------
  // Lays Texture over the clip window as a relief: each colour byte moves by (grey − 128) of the
  // texture pixel times Depth / 100 (Depth 0..100), tiles repeating from the top left.
  void Texturize(const TDBitmap* Texture, int32_t Depth);
  // Fills the rectangle as the style says (see TDrawStyle); a texture named by file is loaded
  // into the record the first time.
  void DrawStyle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TDrawStyle& Style);

  // ---- Text (rasterfont.cpp) ------------------------------------------------------------------
  // Text in a built-in raster font with its top left at (X, Y): glyph pixels in Color, the cell
  // background in BackColor (clNone: left as it is), both with Effect. Line feeds start a new
  // line. Returns the width of the longest line in pixels.
  int32_t FTextOut(int32_t X, int32_t Y, const std::string& Text, TFontStyle Font, TColor Color, TColor BackColor,
                   TEffect Effect);

 private:
  // The clip window limited to the store (the clip window may be set to anything).
  bool ClipBox(int32_t& MinX, int32_t& MinY, int32_t& MaxX, int32_t& MaxY) const;
  void Plot(int32_t X, int32_t Y, uint32_t Pixel, TEffect Effect);
  // Fills the area inside the contours (x, y pairs; non-zero winding) with exact area coverage.
  void FillPath(const std::vector<std::vector<double>>& Contours, TColor Color, TEffect Effect, TEdgeMode Edges,
                TEffectRounding Rounding);
  bool ReadFromStream(std::string_view Bytes, const std::string& Ext);
  void AdoptStore(TDBitmap& Other);
  // A load frees the old picture first; its block is kept aside until the load ends, and a
  // decoder that needs a store of the same size takes it back, so reloading a picture of the
  // same size touches no new memory.
  friend class TStoreReuse;

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FByteX = 0;
  PPixel FData = nullptr;
  PPixel FGLData = nullptr;
  TColor FBrushColor = clWhite;
  uint8_t* FStore = nullptr;
  uint8_t* FSpare = nullptr;
  uint64_t FSpareBytes = 0;
};

// The "JPEG Quality" question: the frame installs its integer input dialog here. Called with the
// caption, range, default and the starting value; true with the chosen value, false on cancel.
using TAskJpegQuality = std::function<bool(const std::string& Caption, int32_t Min, int32_t Max, int32_t Default,
                                           int32_t& Value)>;
void SetJpegQualityQuestion(TAskJpegQuality Ask);

// Folder where FormBitmap looks for its "Form" texture (the program's graphics folder); empty:
// "Graphics" beside the program.
void SetFormTextureFolder(const std::string& Folder);
// Forgets the loaded "Form" texture so the next FormBitmap looks again (tests).
void ResetFormTexture();
