// The pixel store of TDBitmap: size changes, clip window, colour conversion and the operations
// that work on the whole image.
#include "bitmap/dbitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#include "bitmap/codec.h"
#include "bitmap/effectmath.h"
#include "bitmap/effects.h"
#include "bitmap/limits.h"
#include "core/exceptions.h"
#include "services/messages.h"

namespace {
// 0x00BBGGRR and the B, G, R byte order of a stored pixel are each other's byte reversal.
constexpr uint32_t SwapBytes02(uint32_t v) { return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16); }

PLX_CLONES void SwapRBRow(uint32_t* p, int32_t n) {
  for (int32_t i = 0; i < n; i++) p[i] = SwapBytes02(p[i]);
}
// The mask inverts the three colour bytes and leaves the fourth byte alone.
PLX_CLONES void NegRow(uint32_t* p, int32_t n) {
  for (int32_t i = 0; i < n; i++) p[i] ^= 0x00FFFFFFu;
}
PLX_CLONES void FillRow(uint32_t* p, uint32_t v, size_t n) {
  for (size_t i = 0; i < n; i++) p[i] = v;
}

// Rows are stored bottom-up, so the address falls by one row length as Y grows, while the pixels
// inside a row run upwards.
uint32_t* Row(const TDBitmap& B, int32_t Y) { return reinterpret_cast<uint32_t*>(B.GetPixelAddr(0, Y)); }
}  // namespace

void ReportBitmapException(const std::exception& e) {
  LogAdd(std::string(e.what()) + " in class \"TDBitmap\"", mlFatalError);
}

TDBitmap::TDBitmap() = default;

TDBitmap::TDBitmap(const std::string& FileName) { LoadFromFile(FileName); }

// SetSize frees FStore but does not release a spare block, so that is freed separately.
TDBitmap::~TDBitmap() {
  SetSize(0, 0, clNone);
  std::free(FSpare);
}

// Moves the store into the spare slot and leaves the bitmap empty, so the old picture is gone
// whether or not the load succeeds. SetSize takes the block back when the new picture needs a
// block of the same size.
TStoreReuse::TStoreReuse(TDBitmap& B) : FBmp(B) {
  std::free(B.FSpare);
  B.FSpare = B.FStore;
  // This must round as SetSize does, because the block is reused only on an exact match: 10 x 5
  // pixels take 200 bytes, rounded up to 256.
  B.FSpareBytes = B.FStore ? (uint64_t(B.FByteX) * uint64_t(B.FHeight) + 63) & ~uint64_t(63) : 0;
  B.FStore = nullptr;
  B.FData = B.FGLData = nullptr;
  B.FWidth = B.FHeight = B.FByteX = 0;
  B.SetFullRect();
}

// If SetSize took the block back, FSpare is already null and free does nothing.
TStoreReuse::~TStoreReuse() {
  std::free(FBmp.FSpare);
  FBmp.FSpare = nullptr;
  FBmp.FSpareBytes = 0;
}

void TDBitmap::Init(TColor InitialColor) { FBrushColor = InitialColor; }

// Replaces the store and drops the old pixels, unless the size is unchanged; then the pixels, clip
// window and brush colour all stay. Callers must check the size afterwards, since a failed
// allocation is logged rather than thrown and leaves 0 x 0.
void TDBitmap::SetSize(int32_t NewWidth, int32_t NewHeight, TColor InitialColor) {
  NewWidth = std::clamp<int32_t>(NewWidth, 0, 0x20000000);
  NewHeight = std::clamp<int32_t>(NewHeight, 0, 0x40000000);
  if (NewWidth == FWidth && NewHeight == FHeight) return;
  Init(InitialColor);
  std::free(FStore);
  FStore = nullptr;
  FData = FGLData = nullptr;
  FWidth = FHeight = FByteX = 0;
  if (NewWidth > 0 && NewHeight > 0) {
    try {
      // In 64 bits the product cannot overflow: the largest clamped sizes give 2^29 * 2^30 * 4 =
      // 2^61.
      uint64_t bytes = uint64_t(NewWidth) * uint64_t(NewHeight) * 4;
      if (bytes > MaxStoreBytes())
        throw Exception("Not enough memory for a picture of " + std::to_string(NewWidth) + " x " +
                        std::to_string(NewHeight) + " pixels");
      uint64_t block = (bytes + 63) & ~uint64_t(63);
      // Equal block sizes are enough, so a 5 x 10 picture can take over the block of a 10 x 5 one.
      if (FSpare && FSpareBytes == block) {
        FStore = FSpare;
        FSpare = nullptr;
        FSpareBytes = 0;
      } else {
        FStore = static_cast<uint8_t*>(std::aligned_alloc(64, block));
      }
      if (!FStore) throw std::bad_alloc();
    } catch (const std::exception& e) {
      ReportBitmapException(e);
      // The size fields are already zero here, so this makes the clip window empty as well.
      SetFullRect();
      return;
    }
  }
  FWidth = NewWidth;
  FHeight = NewHeight;
  FByteX = ((FWidth * 32 + 31) & ~31) / 8;
  if (FStore) {
    FGLData = reinterpret_cast<PPixel>(FStore);
    // Row 0 is the last row in memory: for 10 x 5 pixels FData lies 160 bytes above FStore, and
    // row 4 is at FStore itself.
    FData = reinterpret_cast<PPixel>(FStore + size_t(FByteX) * size_t(FHeight - 1));
    if (InitialColor != clNone)
      FillRow(reinterpret_cast<uint32_t*>(FStore), ColorToRGBStack(InitialColor).Value, size_t(FWidth) * FHeight);
  }
  SetFullRect();
}

// Takes over the block without copying pixels and leaves Other empty, so the block keeps a single
// owner and is freed once. ChangeRB and the transparent colour are not transferred; the stored
// bytes must already be in this bitmap's order.
void TDBitmap::AdoptStore(TDBitmap& Other) {
  std::free(FStore);
  FStore = Other.FStore;
  FWidth = Other.FWidth;
  FHeight = Other.FHeight;
  FByteX = Other.FByteX;
  FData = Other.FData;
  FGLData = Other.FGLData;
  Other.FStore = nullptr;
  Other.FData = Other.FGLData = nullptr;
  Other.FWidth = Other.FHeight = Other.FByteX = 0;
  Other.SetFullRect();
  SetFullRect();
}

// ---- Clip window ---------------------------------------------------------------------------------

void TDBitmap::SetFullRect() {
  GraphMinX = 0;
  GraphMinY = 0;
  GraphMaxX = FWidth - 1;
  GraphMaxY = FHeight - 1;
}

// Cuts the bounds to the picture and keeps each maximum at or above its minimum. A window wholly
// outside shrinks to the nearest edge: at width 100, columns 120 to 150 become 99 to 99.
void TDBitmap::SetRect(int32_t XMin, int32_t YMin, int32_t XMax, int32_t YMax) {
  GraphMinX = std::max(0, std::min(XMin, FWidth - 1));
  GraphMaxX = std::max(GraphMinX, std::min(XMax, FWidth - 1));
  GraphMinY = std::max(0, std::min(YMin, FHeight - 1));
  GraphMaxY = std::max(GraphMinY, std::min(YMax, FHeight - 1));
}

void TDBitmap::SetCutWindow(const TRect& R) {
  GraphMinX = R.Left;
  GraphMinY = R.Top;
  GraphMaxX = R.Right;
  GraphMaxY = R.Bottom;
}

bool TDBitmap::ClipBox(int32_t& MinX, int32_t& MinY, int32_t& MaxX, int32_t& MaxY) const {
  // The clip window can be written without checks; drawing never leaves the store.
  MinX = std::max(GraphMinX, 0);
  MinY = std::max(GraphMinY, 0);
  MaxX = std::min(GraphMaxX, FWidth - 1);
  MaxY = std::min(GraphMaxY, FHeight - 1);
  return FData && MinX <= MaxX && MinY <= MaxY;
}

// ---- Colours -------------------------------------------------------------------------------------

TRGBA TDBitmap::ColorToRGBStack(TColor C) const {
  TRGBA r;
  uint32_t v = uint32_t(::ColorToRGB(C)) & 0xFFFFFFu;
  // Red is 0x0000FF as a platform colour; for B, G, R order the stored value is 0xFF0000, with
  // bytes 00 00 FF in memory.
  r.Value = ChangeRB ? v : SwapBytes02(v);
  return r;
}

TRGBA TDBitmap::ColorToRGB(TColor C) const {
  TRGBA r;
  uint32_t v = uint32_t(::ColorToRGB(C)) & 0xFFFFFFu;
  r.Value = ChangeRB ? SwapBytes02(v) : v;
  return r;
}

// ---- Whole image ---------------------------------------------------------------------------------

void TDBitmap::SwapRB() {
  if (!FData) return;
  int32_t y0 = std::max(GraphMinY, 0), y1 = std::min(GraphMaxY, FHeight - 1);
  for (int32_t y = y0; y <= y1; y++) SwapRBRow(Row(*this, y), FWidth);
}

void TDBitmap::Neg() {
  if (!FData) return;
  int32_t y0 = std::max(GraphMinY, 0), y1 = std::min(GraphMaxY, FHeight - 1);
  for (int32_t y = y0; y <= y1; y++) NegRow(Row(*this, y), FWidth);
}

void TDBitmap::SwapUD() {
  if (!FData) return;
  // The two row numbers meet in the middle, so the middle row of an odd height stays where it is.
  // The clip window plays no part.
  for (int32_t y = 0, z = FHeight - 1; y < z; y++, z--) std::swap_ranges(Row(*this, y), Row(*this, y) + FWidth, Row(*this, z));
}

void TDBitmap::SwapHorz() {
  if (!FData) return;
  for (int32_t y = 0; y < FHeight; y++) std::reverse(Row(*this, y), Row(*this, y) + FWidth);
}

// Builds the turned picture in a second bitmap, then either takes over its store (ef16) or
// combines it row by row with this one.
void TDBitmap::RotateRight(TEffect Effect) {
  if (!FData || Effect == ef00 || Effect == efDif) return;
  // Clockwise: the new pixel (x, y) is the old pixel (y, H - 1 - x).
  TDBitmap turned;
  turned.SetSize(FHeight, FWidth, clNone);
  if (turned.Empty()) return;
  for (int32_t y = 0; y < turned.FHeight; y++) {
    uint32_t* d = Row(turned, y);
    // In a 3 x 2 picture the new pixel (0, 0) comes from old row 2 - 1 - 0 = 1, column 0, which is
    // the bottom left corner.
    for (int32_t x = 0; x < turned.FWidth; x++) d[x] = Row(*this, FHeight - 1 - x)[y];
  }
  if (turned.FWidth != FWidth || Effect == ef16) {
    // Width and height trade places, so the old pixels cannot serve as the background; the effect
    // then works on black. If this allocation fails, FHeight is 0 and the loop below does not run.
    if (turned.FWidth != FWidth) SetSize(turned.FWidth, turned.FHeight, clBlack);
    if (Effect == ef16) {
      AdoptStore(turned);
      return;
    }
  }
  for (int32_t y = 0; y < FHeight; y++) CopyRows[Effect](Row(*this, y), Row(turned, y), FWidth);
}

void TDBitmap::RotateX(TEffect Effect, int32_t Angle) {
  if (!FData || Effect == ef00 || Effect == efDif) return;
  // The turned copy is made from a snapshot, so the drawing never reads its own output. Each
  // destination pixel takes the nearest source pixel under the inverse turn (about the centre,
  // positive angles clockwise on the screen); pixels that come from outside are not drawn.
  TDBitmap src;
  src.FromBitmap(*this);
  if (src.Empty()) return;
  // Angle counts 1024ths of a turn: 256 gives c = 0 and s = 1, so the pixel right of the centre is
  // read from the one above it, a clockwise quarter turn.
  double a = 2 * M_PI * (Angle % 1024) / 1024.0, c = std::cos(a), s = std::sin(a);
  // Pixel centres have whole coordinates, so a width of 5 turns about 2.0 and a width of 4 about
  // 1.5.
  double cx = (FWidth - 1) / 2.0, cy = (FHeight - 1) / 2.0;
  for (int32_t y = 0; y < FHeight; y++) {
    uint32_t* d = Row(*this, y);
    for (int32_t x = 0; x < FWidth; x++) {
      double dx = x - cx, dy = y - cy;
      long sx = std::lround(cx + dx * c + dy * s), sy = std::lround(cy - dx * s + dy * c);
      if (sx >= 0 && sx < FWidth && sy >= 0 && sy < FHeight) d[x] = EffectPixelRef(Effect, d[x], Row(src, int32_t(sy))[sx], erDown, ntSource);
    }
  }
}

// Range is changed for the caller: first ordered, then cut to the picture. In a picture 20 wide,
// Left 8 and Right -2 become 0 and 8, which makes 9 columns. Without any overlap the result is an
// empty bitmap, not a null pointer.
std::unique_ptr<TDBitmap> TDBitmap::GetBitmap(TRect& Range) const {
  auto result = std::make_unique<TDBitmap>();
  result->ChangeRB = ChangeRB;
  result->Transparent = Transparent;
  result->TransparentColor = TransparentColor;
  if (Range.Left > Range.Right) std::swap(Range.Left, Range.Right);
  if (Range.Top > Range.Bottom) std::swap(Range.Top, Range.Bottom);
  Range.Left = std::max(Range.Left, 0);
  Range.Top = std::max(Range.Top, 0);
  Range.Right = std::min(Range.Right, FWidth - 1);
  Range.Bottom = std::min(Range.Bottom, FHeight - 1);
  if (!FData || Range.Left > Range.Right || Range.Top > Range.Bottom) return result;
  int32_t w = Range.Right - Range.Left + 1;
  result->SetSize(w, Range.Bottom - Range.Top + 1, clNone);
  if (result->Empty()) return result;
  for (int32_t y = 0; y < result->FHeight; y++)
    std::memcpy(Row(*result, y), Row(*this, Range.Top + y) + Range.Left, size_t(w) * 4);
  return result;
}

// Rect comes back ordered and cut to the picture, as GetBitmap leaves it. A rectangle wholly
// outside empties this bitmap.
void TDBitmap::Crop(TRect& Rect) {
  auto part = GetBitmap(Rect);
  AdoptStore(*part);
}

int64_t TDBitmap::BmpColorIn(TColor C) const {
  if (!FData) return 0;
  uint32_t key = ColorToRGBStack(C).Value;
  int64_t n = 0;
  for (int32_t y = 0; y < FHeight; y++) {
    const uint32_t* p = Row(*this, y);
    for (int32_t x = 0; x < FWidth; x++) n += (p[x] & 0xFFFFFFu) == key;
  }
  return n;
}

void TDBitmap::GetDirtyImage(TRect& R) const {
  // The box starts inside out, so the first differing pixel sets all four sides. If none is found,
  // Left stays greater than Right, which tells the caller that there is nothing to see.
  R = {FWidth, FHeight, -1, -1};
  if (!FData) return;
  // The fourth byte carries no meaning, so only the colour bytes are compared.
  uint32_t key = ColorToRGBStack(TransparentColor).Value;
  for (int32_t y = 0; y < FHeight; y++) {
    const uint32_t* p = Row(*this, y);
    for (int32_t x = 0; x < FWidth; x++) {
      if ((p[x] & 0xFFFFFFu) == key) continue;
      R.Left = std::min(R.Left, x);
      R.Right = std::max(R.Right, x);
      R.Top = std::min(R.Top, y);
      R.Bottom = std::max(R.Bottom, y);
    }
  }
}

void TDBitmap::Sample(int32_t AWidth, int32_t AHeight) {
  SetSize(AWidth, AHeight, clRed);
  Border(clWhite, clBlack, 2, ef16);
  Line(0, 0, FWidth - 1, FHeight - 1, clBlue, ef16);
  Line(FWidth - 1, 0, 0, FHeight - 1, clGreen, ef16);
}

// Guesses the background colour by a vote of pixels at and beside the corners. From height 3 on,
// the four corners are joined by four neighbours, and a tie brings in four more. Without a single
// leader the bitmap stays marked as not transparent.
void TDBitmap::TryTransparent() {
  Transparent = false;
  TransparentColor = clNone;
  if (!FData || FWidth < 2 || FHeight < 2) return;
  int32_t W = FWidth, H = FHeight;
  std::map<uint32_t, int> votes;
  auto vote = [&](int32_t x, int32_t y) { votes[Row(*this, y)[x]]++; };
  auto winner = [&](uint32_t& v) {
    int best = 0, count = 0;
    for (auto& [value, n] : votes) {
      if (n > best) {
        best = n;
        count = 1;
        v = value;
      } else if (n == best) {
        count++;
      }
    }
    // Two white and two black corners give best = 2 and count = 2, a tie, so there is no winner.
    return count == 1;
  };
  vote(0, 0), vote(W - 1, 0), vote(W - 1, H - 1), vote(0, H - 1);
  uint32_t v = 0;
  bool found;
  if (H < 3) {
    found = winner(v);
  } else {
    vote(0, H - 2), vote(W - 1, H - 2), vote(W - 2, 0), vote(W - 2, H - 1);
    found = winner(v);
    if (!found) {
      // These votes add to the eight already counted, so the last decision rests on twelve.
      vote(0, 1), vote(W - 1, 1), vote(1, 0), vote(1, H - 1);
      found = winner(v);
    }
  }
  if (!found) return;
  v &= 0xFFFFFFu;
  // The winner is a stored pixel value, so it is turned back into a platform colour, the reverse
  // of ColorToRGBStack.
  TransparentColor = TColor(ChangeRB ? v : SwapBytes02(v));
  Transparent = true;
}

void TDBitmap::FromBitmap(const TDBitmap& BmpS) {
  if (&BmpS == this) return;
  SetSize(BmpS.FWidth, BmpS.FHeight, clNone);
  // The sizes differ after a failed SetSize, and then nothing is copied. FGLData is the lowest
  // address of the block, so one copy starting there covers all rows.
  if (FData && BmpS.FData && FWidth == BmpS.FWidth && FHeight == BmpS.FHeight)
    std::memcpy(FGLData, BmpS.FGLData, size_t(DataSize()));
  TransparentColor = BmpS.TransparentColor;
  Transparent = BmpS.Transparent;
}

void TDBitmap::FromBitmap(const TPictureData& BmpS) {
  SetSize(BmpS.Width, BmpS.Height, clNone);
  Transparent = BmpS.Transparent;
  TransparentColor = BmpS.TransparentColor;
  if (!FData) return;
  int bpp = BmpS.BytesPerPixel();
  size_t rowBytes = size_t(FWidth) * bpp;
  for (int32_t y = 0; y < FHeight; y++) {
    uint32_t* d = Row(*this, y);
    size_t at = size_t(y) * rowBytes;
    if (at + rowBytes > BmpS.Pixels.size()) {  // short pixel data: the rest stays black
      std::fill(d, d + FWidth, 0u);
      continue;
    }
    const uint8_t* s = reinterpret_cast<const uint8_t*>(BmpS.Pixels.data()) + at;
    for (int32_t x = 0; x < FWidth; x++, s += bpp) {
      uint32_t a = bpp == 4 ? s[3] : 0;
      uint32_t rgb = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16;
      // Source bytes 10, 20, 30 (hex) form 0x302010 and are stored as 0x102030 in B, G, R order.
      // The fourth byte takes the alpha, or 0 from a 24-bit source.
      d[x] = (ChangeRB ? rgb : SwapBytes02(rgb)) | a << 24;
    }
  }
}

void TDBitmap::ToBitmap(TPictureData& BmpD, TPixelFormat DPixelFormat) const {
  // Without a store both sizes become 0, so the pixel string is empty and the loops do not run.
  BmpD.Width = FData ? FWidth : 0;
  BmpD.Height = FData ? FHeight : 0;
  BmpD.PixelFormat = DPixelFormat;
  BmpD.Transparent = Transparent;
  BmpD.TransparentColor = TransparentColor;
  int bpp = BmpD.BytesPerPixel();
  BmpD.Pixels.assign(size_t(BmpD.Width) * BmpD.Height * bpp, '\0');
  uint8_t* d = reinterpret_cast<uint8_t*>(BmpD.Pixels.data());
  for (int32_t y = 0; y < BmpD.Height; y++) {
    const uint32_t* s = Row(*this, y);
    for (int32_t x = 0; x < BmpD.Width; x++, d += bpp) {
      uint32_t v = ChangeRB ? s[x] : SwapBytes02(s[x]);
      d[0] = uint8_t(v), d[1] = uint8_t(v >> 8), d[2] = uint8_t(v >> 16);
      if (bpp == 4) d[3] = uint8_t(v >> 24);
    }
  }
}

void TDBitmap::DrawToDC(const TDrawToDCProc& DC, int32_t Left, int32_t Top) const {
  if (!FData || !DC) return;
  // FData is the top row, and the negative step leads down the picture towards lower addresses.
  DC(Left, Top, FWidth, FHeight, reinterpret_cast<const uint8_t*>(FData), -ptrdiff_t(FByteX), ChangeRB);
}

// The mask colour is tested after resampling, so edge pixels that no longer match it exactly
// become opaque. The alpha bytes are all rewritten here, and a size of zero or less gives an icon
// without pixels.
TPictureData TDBitmap::CreateIcon(int32_t Wid, int32_t Hei) const {
  TDBitmap copy;
  copy.ChangeRB = ChangeRB;
  if (Wid > 0 && Hei > 0) copy.Resize(uint32_t(Wid), uint32_t(Hei), this);
  TPictureData icon;
  copy.ToBitmap(icon, pf32bit);
  uint32_t key = ColorToRGBA(0x800080).Value;  // R, G, B bytes of the mask colour
  uint8_t* p = reinterpret_cast<uint8_t*>(icon.Pixels.data());
  for (size_t i = 0; i + 4 <= icon.Pixels.size(); i += 4) {
    uint32_t rgb = uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16;
    p[i + 3] = rgb == key ? 0 : 255;
  }
  icon.Transparent = false;
  icon.TransparentColor = clNone;
  return icon;
}

void TDBitmap::LoadFromIcon(const TPictureData& Icon) {
  constexpr TColor kMask = 0x800080;
  SetSize(Icon.Width, Icon.Height, clNone);
  // Rows that the icon's data does not reach keep the mask colour and so count as transparent.
  Bar(kMask, ef16);
  if (FData) {
    TRGBA m = ColorToRGBA(kMask);  // R, G, B order
    int bpp = Icon.BytesPerPixel();
    for (int32_t y = 0; y < FHeight; y++) {
      uint32_t* d = Row(*this, y);
      size_t at = size_t(y) * FWidth * bpp;
      if (at + size_t(FWidth) * bpp > Icon.Pixels.size()) break;
      const uint8_t* s = reinterpret_cast<const uint8_t*>(Icon.Pixels.data()) + at;
      for (int32_t x = 0; x < FWidth; x++, s += bpp) {
        uint32_t a = bpp == 4 ? s[3] : 255;
        // Blends over the mask colour, rounded to nearest: c = 200 with a = 128 over 128 gives
        // (25600 + 16256 + 127) / 255 = 164. Alpha 0 gives exactly the mask colour, so such pixels
        // end up transparent.
        auto mix = [a](uint32_t c, uint32_t bg) { return (c * a + bg * (255 - a) + 127) / 255; };
        uint32_t rgb = mix(s[0], m.R) | mix(s[1], m.G) << 8 | mix(s[2], m.B) << 16;
        d[x] = ChangeRB ? rgb : SwapBytes02(rgb);
      }
    }
  }
  Transparent = true;
  TransparentColor = kMask;
}
