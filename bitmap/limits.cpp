// The decoders' caps and the size check before allocation.
#include "bitmap/limits.h"

namespace {
TPictureLimits gLimits;
}

uint64_t MaxStoreBytes() { return uint64_t(1) << 32; }

const TPictureLimits& PictureLimits() { return gLimits; }

// Overwrites the caps in place, so a reference taken earlier from PictureLimits sees the new
// values.
void SetPictureLimits(const TPictureLimits& Limits) { gLimits = Limits; }

void CheckPictureSize(int64_t Width, int64_t Height, uint64_t InputBytes, uint64_t PixelsPerByte) {
  if (Width <= 0 || Height <= 0) throw EPictureError("Picture has no pixels.");
  if (Width > gLimits.MaxSide || Height > gLimits.MaxSide) throw EPictureError("Picture is too large.");
  uint64_t pixels = uint64_t(Width) * uint64_t(Height);  // both at most 2^31: no overflow
  // At four bytes a pixel the store cap holds at 2^30 pixels, even if MaxPixels is set higher.
  if (pixels > gLimits.MaxPixels || pixels * 4 > MaxStoreBytes()) throw EPictureError("Picture is too large.");
  if (PixelsPerByte) {
    uint64_t most;
    // With 10 input bytes at 100 pixels each, up to 5096 pixels pass; an overflowing product skips
    // this bound.
    if (!MulOverflows(InputBytes, PixelsPerByte, most) && pixels > most + 4096)
      throw EPictureError("File is truncated.");
  }
}
