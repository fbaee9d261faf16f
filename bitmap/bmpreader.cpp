// The program's own fast BMP reader for the common uncompressed files (4, 8, 24 and 32 bits,
// bottom-up rows, 40-byte header). Anything else it hands on to the complete decoder.
#include <algorithm>
#include <cstring>

#include "bitmap/codec.h"
#include "services/messages.h"

namespace {
uint32_t U32(std::string_view f, size_t at) {
  uint32_t v;
  std::memcpy(&v, f.data() + at, 4);
  return v;
}
uint16_t U16(std::string_view f, size_t at) { return uint16_t(uint8_t(f[at]) | uint8_t(f[at + 1]) << 8); }
}  // namespace

// 1: read; 0: failed and reported; -1: a bitmap for the complete decoder.
int ReadBitmapFromBytes(std::string_view F, TDBitmap& Bmp, const std::string& FileName) {
  if (F.size() < 54) {
    IOErrorMessage(FileName, "File is truncated.");
    return 0;
  }
  if (F[0] != 'B' || F[1] != 'M') {
    IOErrorMessage(FileName, "File is not bitmap.");
    return 0;
  }
  const uint64_t bfSize = U32(F, 2), bfOffBits = U32(F, 10), biSize = U32(F, 14);
  const int32_t biWidth = int32_t(U32(F, 18)), biHeight = int32_t(U32(F, 22));
  const uint16_t bits = U16(F, 28);
  const uint32_t compression = U32(F, 30);
  uint64_t biSizeImage = U32(F, 34);
  // Top-down rows, longer headers (whose colour table does not start at 54), empty sizes and
  // 32-bit pixels away from offset 54 are the complete decoder's work.
  if (compression != 0 || biSize != 40 || biWidth <= 0 || biHeight <= 0 ||
      !(bits == 4 || bits == 8 || bits == 24 || bits == 32) || (bits == 32 && bfOffBits != 54))
    return -1;
  // The file holds what it holds, whatever bfSize claims.
  std::string_view data = F.substr(0, size_t(std::min<uint64_t>(bfSize < 54 ? 54 : bfSize, F.size())));
  const uint64_t stride = ((uint64_t(biWidth) * bits + 31) / 32) * 4;
  try {
    CheckPictureSize(biWidth, biHeight, F.size() > bfOffBits ? F.size() - bfOffBits : 0, std::max(1, 8 / bits));
    SizeForDecode(Bmp, biWidth, biHeight, clWhite);
  } catch (const std::exception& e) {
    IOErrorMessage(FileName, e.what());
    return 0;
  }
  Bmp.Transparent = false;
  const int32_t w = biWidth, h = biHeight;
  if (bits == 32) {
    if (bfSize != biSizeImage + 54) biSizeImage = bfSize > 54 ? bfSize - 54 : 0;
    // Copied straight into the store, never more than the store or the file holds.
    uint64_t n = std::min<uint64_t>({biSizeImage, uint64_t(Bmp.DataSize()), F.size() - 54});
    std::memcpy(Bmp.GLData(), F.data() + 54, size_t(n));
    return 1;
  }
  auto palette = [&](uint32_t i) -> uint32_t {
    uint64_t at = 54 + 4 * uint64_t(i);
    if (at + 3 > data.size()) return 0;
    return uint32_t(uint8_t(data[at])) | uint32_t(uint8_t(data[at + 1])) << 8 | uint32_t(uint8_t(data[at + 2])) << 16;
  };
  for (int32_t r = 0; r < h; r++) {
    uint64_t at = bfOffBits + uint64_t(r) * stride;
    if (at + stride > data.size()) break;  // rows past the data stay white
    const uint8_t* p = reinterpret_cast<const uint8_t*>(data.data()) + at;
    uint32_t* d = PixelRow(Bmp, h - 1 - r);
    if (bits == 4) {
      for (int32_t x = 0; x < w; x++) d[x] = palette(x & 1 ? p[x / 2] & 15 : p[x / 2] >> 4);
    } else if (bits == 8) {
      for (int32_t x = 0; x < w; x++) d[x] = palette(p[x]);
    } else {
      for (int32_t x = 0; x < w; x++) d[x] = uint32_t(p[3 * x]) | uint32_t(p[3 * x + 1]) << 8 | uint32_t(p[3 * x + 2]) << 16;
    }
  }
  return 1;
}
