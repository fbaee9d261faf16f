// Icons: the largest entry of an .ico file (BMP or PNG inside), drawn over the key colour
// 0x818283 so that the transparent parts can be told apart.
#include <algorithm>
#include <cstring>

#include "bitmap/codec.h"

static void DecodeIco(std::string_view Bytes, TDBitmap& Bmp) {
  TByteReader in(Bytes);
  if (in.Size() < 6) throw EPictureError("File is truncated.");
  uint16_t reserved = in.U16LE(), type = in.U16LE(), count = in.U16LE();
  if (reserved != 0 || (type != 1 && type != 2) || count == 0) throw EPictureError("Picture format not supported.");
  // The largest picture, then the deepest colours.
  int best = -1;
  uint64_t bestArea = 0, bestBits = 0, off = 0, size = 0;
  for (int i = 0; i < count; i++) {
    const uint8_t* e = in.At(6 + 16 * uint64_t(i), 16);
    if (!e) break;
    uint64_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256, bits = uint64_t(e[6]) | uint64_t(e[7]) << 8;
    uint32_t sz, at;
    std::memcpy(&sz, e + 8, 4);
    std::memcpy(&at, e + 12, 4);
    if (!in.At(at, sz) || sz == 0) continue;  // entries whose data is not in the file are skipped
    if (best < 0 || w * h > bestArea || (w * h == bestArea && bits > bestBits))
      best = i, bestArea = w * h, bestBits = bits, off = at, size = sz;
  }
  if (best < 0) throw EPictureError("File is truncated.");
  std::string_view data = Bytes.substr(size_t(off), size_t(size));

  TDBitmap pic;
  bool useAlpha = false;
  if (data.size() >= 8 && std::memcmp(data.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    PngCodec.Decode(data, pic);  // its transparent parts already show the key colour
  } else {
    uint64_t maskAt = DecodeDib(data, pic, true);
    TByteReader dib(data);
    uint32_t bits = 0;
    if (const uint8_t* h = dib.At(14, 2)) bits = h[0] | h[1] << 8;
    int32_t w = pic.Width(), h = pic.Height();
    if (bits == 32) {  // an alpha channel, when any pixel uses it
      for (int32_t y = 0; y < h && !useAlpha; y++)
        for (int32_t x = 0; x < w; x++)
          if (PixelRow(pic, y)[x] >> 24) { useAlpha = true; break; }
    }
    uint64_t stride = ((uint64_t(w) + 31) / 32) * 4;
    // Without alpha, the AND mask marks transparent pixels (rows bottom-up); alpha 255 elsewhere.
    for (int32_t r = 0; r < h && !useAlpha; r++) {
      const uint8_t* m = dib.At(maskAt + uint64_t(r) * stride, stride);
      uint32_t* d = PixelRow(pic, h - 1 - r);
      for (int32_t x = 0; x < w; x++) {
        bool clear = m && ((m[x >> 3] >> (7 - (x & 7))) & 1);
        d[x] = (d[x] & 0xFFFFFFu) | (clear ? 0u : 0xFF000000u);
      }
    }
    useAlpha = true;
  }
  constexpr TColor kKey = 0x818283;
  SizeForDecode(Bmp, pic.Width(), pic.Height(), kKey);
  Bmp.Transparent = true;
  Bmp.TransparentColor = kKey;
  if (!useAlpha) {  // a PNG entry: already composed
    std::memcpy(Bmp.GLData(), pic.GLData(), size_t(pic.DataSize()));
    return;
  }
  const uint32_t key = Bmp.ColorToRGBStack(kKey).Value;
  for (int32_t y = 0; y < pic.Height(); y++) {
    const uint32_t* s = PixelRow(pic, y);
    uint32_t* d = PixelRow(Bmp, y);
    for (int32_t x = 0; x < pic.Width(); x++) {
      uint32_t a = s[x] >> 24, v = 0;
      for (int k = 0; k < 3; k++)
        v |= (((s[x] >> (8 * k)) & 255) * a + ((key >> (8 * k)) & 255) * (255 - a) + 127) / 255 << (8 * k);
      d[x] = v;
    }
  }
}

// Icons and cursors (the decoder reads both): the four bytes alone would also be the start of an
// uncompressed Targa file, so the directory must hold an entry, whose data lies past it.
static bool IsIco(std::string_view Bytes) {
  if (Bytes.size() < 22 || !(BeginsWith(Bytes, std::string_view("\0\0\1\0", 4)) || BeginsWith(Bytes, std::string_view("\0\0\2\0", 4))))
    return false;
  auto u = [&](size_t At) { return uint32_t(uint8_t(Bytes[At])) | uint32_t(uint8_t(Bytes[At + 1])) << 8; };
  const uint32_t count = u(4), dataAt = u(18) | u(20) << 16;
  return count > 0 && Bytes[9] == 0 && dataAt >= 6 + 16 * count;
}

const TPictureCodec IcoCodec = {"ICO", "Icon", {"ico"}, false, IsIco, DecodeIco, nullptr};
