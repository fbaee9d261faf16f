// BMP: the complete decoder (every header size, 1/4/8/16/24/32 bits, run-length coding, bit
// fields, top-down rows) with its branch for the common files, and the writer (32 bits, the
// 54-byte header).
#include <algorithm>
#include <cstring>

#include "bitmap/codec.h"

namespace {
enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5, BI_ALPHABITFIELDS = 6 };

// One colour channel of a bit-field pixel, scaled to 0..255.
struct TField {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;
  explicit TField(uint32_t m = 0) : Mask(m) {
    if (!m) return;
    while (!((m >> Shift) & 1)) Shift++;
    Max = m >> Shift;
  }
  uint32_t Get(uint32_t v) const { return Max ? (((v & Mask) >> Shift) * 255 + Max / 2) / Max : 0; }
};

uint32_t Bgr(uint8_t b, uint8_t g, uint8_t r) { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16; }

void DecodeRle(TByteReader& in, TDBitmap& bmp, int bits, const std::vector<uint32_t>& pal, int32_t w, int32_t h) {
  auto put = [&](int64_t x, int64_t fileRow, uint32_t index) {
    if (x < 0 || x >= w || fileRow < 0 || fileRow >= h) return;  // overruns are dropped
    PixelRow(bmp, int32_t(h - 1 - fileRow))[x] = index < pal.size() ? pal[index] : 0;
  };
  int64_t x = 0, row = 0;
  try {
    while (row < h) {
      uint8_t count = in.U8(), code = in.U8();
      if (count) {  // a run of one or two alternating values
        for (int i = 0; i < count; i++, x++) put(x, row, bits == 8 ? code : (i & 1 ? code & 15 : code >> 4));
        continue;
      }
      if (code == 0) {  // end of line
        x = 0, row++;
      } else if (code == 1) {  // end of picture
        return;
      } else if (code == 2) {  // move right and up
        x += in.U8();
        row += in.U8();
      } else {  // literal pixels, padded to a 16-bit boundary
        size_t bytes = bits == 8 ? code : (code + 1) / 2;
        const uint8_t* p = in.Take(bytes);
        for (int i = 0; i < code; i++, x++) put(x, row, bits == 8 ? p[i] : (i & 1 ? p[i / 2] & 15 : p[i / 2] >> 4));
        if (bytes & 1) in.Skip(1);
      }
    }
  } catch (const EPictureError&) {
    // A run-length stream that ends early keeps the rows it had.
  }
}
}  // namespace

// Decodes the information header at infoAt; pixelsAt is the file's pixel offset (UINT64_MAX:
// right after the palette). Returns the offset just past the pixel rows (where an icon's mask
// starts). With FileFaults, a size the data cannot hold is the file's fault (EPictureFileError).
static uint64_t DecodeBmpAt(TByteReader& in, size_t infoAt, uint64_t pixelsAt, TDBitmap& Bmp, bool IconEntry,
                            bool FileFaults = false) {
  in.Seek(infoAt);
  uint32_t hs = in.U32LE();
  int64_t w, h;
  uint32_t bits, comp = BI_RGB, clrUsed = 0;
  bool core = hs == 12;
  if (core) {
    w = in.U16LE(), h = in.U16LE();
    in.Skip(2);
    bits = in.U16LE();
  } else if (hs >= 16 && hs <= 0x10000) {
    w = in.I32LE(), h = in.I32LE();
    in.Skip(2);
    bits = in.U16LE();
    if (hs >= 20) comp = in.U32LE();
    if (hs >= 36) in.Seek(infoAt + 32), clrUsed = in.U32LE();
    // OS/2 2.x headers (16 or 64 bytes) number their compressions differently.
    if ((hs == 16 || hs == 64) && (comp == 3 || comp == 4)) throw EPictureError("Picture format not supported.");
  } else {
    throw EPictureError("File is not bitmap.");
  }
  bool topDown = h < 0;
  if (topDown) h = -h;  // h came from 32 bits: no overflow in 64
  if (IconEntry) h /= 2;  // the mask rows follow the colour rows
  if (comp == BI_JPEG || comp == BI_PNG) throw EPictureError("Picture format not supported.");
  bool rle = comp == BI_RLE8 || comp == BI_RLE4;
  if ((comp == BI_RLE8 && bits != 8) || (comp == BI_RLE4 && bits != 4) || (rle && topDown) || comp > BI_ALPHABITFIELDS ||
      !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) ||
      ((comp == BI_BITFIELDS || comp == BI_ALPHABITFIELDS) && bits != 16 && bits != 32))
    throw EPictureError("Picture format not supported.");

  // Bit-field masks: inside a long header, or right after a 40-byte one.
  uint32_t masks[3] = {0, 0, 0};
  size_t afterHeader = infoAt + (core ? 12 : hs);
  if (comp == BI_BITFIELDS || comp == BI_ALPHABITFIELDS) {
    in.Seek(infoAt + 40);
    for (auto& m : masks) m = in.U32LE();
    if (hs == 40) afterHeader += comp == BI_ALPHABITFIELDS ? 16 : 12;
  } else if (bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bits == 32) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }

  // The palette: never more than 256 entries, never past the data.
  std::vector<uint32_t> pal;
  if (bits <= 8) {
    uint64_t n = clrUsed && clrUsed < (1u << bits) ? clrUsed : (1u << bits);
    size_t entry = core ? 3 : 4;
    for (uint64_t i = 0; i < n; i++) {
      const uint8_t* p = in.At(afterHeader + i * entry, 3);
      if (!p) break;
      pal.push_back(Bgr(p[0], p[1], p[2]));
    }
    afterHeader += n * entry;
  }
  uint64_t at = pixelsAt == UINT64_MAX || pixelsAt == 0 ? afterHeader : pixelsAt;
  uint64_t stride = ((uint64_t(std::max<int64_t>(w, 0)) * bits + 31) / 32) * 4;
  try {
    if (at > in.Size()) throw EPictureError("File is truncated.");
    // Size checks before the store is made: uncompressed rows may be cut short (read as far as
    // they go) but the file must hold a fair share of them; run-length data gets a wide bound.
    CheckPictureSize(w, h, in.Size() - at, rle ? 512 : std::max<uint64_t>(1, 8 / bits));
    SizeForDecode(Bmp, int32_t(w), int32_t(h), clWhite);
  } catch (const EPictureError& e) {
    if (FileFaults) throw EPictureFileError(e.what());
    throw;
  }
  Bmp.Transparent = false;

  if (rle) {
    in.Seek(at);
    DecodeRle(in, Bmp, int(bits), pal, int32_t(w), int32_t(h));
    return in.Pos();
  }
  TField f[3] = {TField(masks[0]), TField(masks[1]), TField(masks[2])};
  auto palette = [&](uint32_t i) { return i < pal.size() ? pal[i] : 0u; };
  for (int64_t r = 0; r < h; r++) {
    const uint8_t* p = in.At(at + uint64_t(r) * stride, stride);
    if (!p) break;  // the file ends: the remaining rows stay white
    uint32_t* d = PixelRow(Bmp, int32_t(topDown ? r : h - 1 - r));
    switch (bits) {
      case 1: for (int64_t x = 0; x < w; x++) d[x] = palette((p[x >> 3] >> (7 - (x & 7))) & 1); break;
      case 4: for (int64_t x = 0; x < w; x++) d[x] = palette(x & 1 ? p[x >> 1] & 15 : p[x >> 1] >> 4); break;
      case 8: for (int64_t x = 0; x < w; x++) d[x] = palette(p[x]); break;
      case 24: for (int64_t x = 0; x < w; x++) d[x] = Bgr(p[3 * x], p[3 * x + 1], p[3 * x + 2]); break;
      case 16:
        for (int64_t x = 0; x < w; x++) {
          uint32_t v = uint32_t(p[2 * x]) | uint32_t(p[2 * x + 1]) << 8;
          d[x] = Bgr(uint8_t(f[2].Get(v)), uint8_t(f[1].Get(v)), uint8_t(f[0].Get(v)));
        }
        break;
      case 32:
        if (comp == BI_RGB) {
          std::memcpy(d, p, size_t(w) * 4);
        } else {
          for (int64_t x = 0; x < w; x++) {
            uint32_t v;
            std::memcpy(&v, p + 4 * x, 4);
            d[x] = Bgr(uint8_t(f[2].Get(v)), uint8_t(f[1].Get(v)), uint8_t(f[0].Get(v)));
          }
        }
        break;
    }
  }
  return at + uint64_t(h) * stride;
}

uint64_t DecodeDib(std::string_view Bytes, TDBitmap& Bmp, bool IconEntry) {
  TByteReader in(Bytes);
  return DecodeBmpAt(in, 0, UINT64_MAX, Bmp, IconEntry);
}

static bool IsBmp(std::string_view Bytes) { return BeginsWith(Bytes, "BM"); }

// The common files: the 14-byte file header and the 40-byte information header, no
// compression, rows bottom-up, 4, 8, 24 or 32 bits (32 only with the pixels right after the
// headers). Their header faults are the file's, shown with its name; the other forms and their
// faults are the complete decoder's alone.
static bool CommonBmp(TByteReader& in) {
  in.Seek(14);
  uint32_t hs = in.U32LE();
  int32_t w = in.I32LE(), h = in.I32LE();
  in.Skip(2);
  uint32_t bits = in.U16LE(), comp = in.U32LE();
  in.Seek(10);
  uint32_t off = in.U32LE();
  return hs == 40 && comp == BI_RGB && w > 0 && h > 0 && (bits == 4 || bits == 8 || bits == 24 || bits == 32) &&
         (bits != 32 || off == 54);
}

static void DecodeBmp(std::string_view Bytes, TDBitmap& Bmp) {
  TByteReader in(Bytes);
  // Shorter than the two common headers: only the oldest form (a 12-byte information header)
  // has room for pixels.
  if (in.Size() < 54) {
    const uint8_t* core = in.At(14, 4);
    if (!IsBmp(Bytes) || !core || core[0] != 12 || core[1] || core[2] || core[3]) throw EPictureFileError("File is truncated.");
  } else if (!IsBmp(Bytes)) {
    throw EPictureFileError("File is not bitmap.");
  }
  bool common = in.Size() >= 54 && CommonBmp(in);
  in.Seek(10);
  uint32_t off = in.U32LE();
  DecodeBmpAt(in, 14, off, Bmp, false, common);
}

// The platform bitmap's own stream: 32 bits, no compression, rows bottom-up, straight from the store.
static void EncodeBmp(const TDBitmap& Bmp, int32_t, std::string& Out) {
  uint32_t w = uint32_t(std::max(Bmp.Width(), 0)), h = uint32_t(std::max(Bmp.Height(), 0));
  if (!Bmp.Data()) w = h = 0;
  uint64_t image = uint64_t(w) * h * 4;
  if (image + 54 > 0xFFFFFFFFu) throw EPictureError("Picture is too large.");
  Out.assign(54, '\0');
  auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; i++) Out[at + i] = char(v >> (8 * i)); };
  Out[0] = 'B', Out[1] = 'M';
  put32(2, uint32_t(image + 54));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  Out[26] = 1;
  Out[28] = 32;
  put32(34, uint32_t(image));
  put32(38, 3780), put32(42, 3780);  // 96 dpi
  if (!image) return;
  Out.append(reinterpret_cast<const char*>(Bmp.GLData()), size_t(image));
  if (Bmp.ChangeRB) {  // the file is always B, G, R
    auto* p = reinterpret_cast<uint8_t*>(Out.data()) + 54;
    for (uint64_t i = 0; i < image; i += 4) std::swap(p[i], p[i + 2]);
  }
}

const TPictureCodec BmpCodec = {"BMP", "Bitmap", {"bmp"}, true, IsBmp, DecodeBmp, EncodeBmp};
