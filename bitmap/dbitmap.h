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

#include "bitmap/drawstyle.h"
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

 private:
  // The clip window limited to the store (the clip window may be set to anything).
  bool ClipBox(int32_t& MinX, int32_t& MinY, int32_t& MaxX, int32_t& MaxY) const;
  void Plot(int32_t X, int32_t Y, uint32_t Pixel, TEffect Effect);
  bool ReadFromStream(std::string_view Bytes, const std::string& Ext);
  void AdoptStore(TDBitmap& Other);

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FByteX = 0;
  PPixel FData = nullptr;
  PPixel FGLData = nullptr;
  TColor FBrushColor = clWhite;
  uint8_t* FStore = nullptr;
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
