// TTGAImage: true-colour Targa pictures of 24 or 32 bits, uncompressed or run-length coded,
// read in either row order; written uncompressed with 32 bits, rows bottom-up.
#include <algorithm>
#include <cstring>

#include "bitmap/codec.h"

static void DecodeTga(std::string_view Bytes, TDBitmap& Bmp) {
  TByteReader in(Bytes);
  if (in.Size() < 18) throw EPictureError("File is truncated.");
  uint8_t idLength = in.U8(), mapType = in.U8(), type = in.U8();
  in.Skip(9);
  int32_t w = in.U16LE(), h = in.U16LE();
  uint8_t depth = in.U8(), descriptor = in.U8();
  if (mapType != 0 || (type != 2 && type != 10) || (depth != 24 && depth != 32))
    throw EPictureError("Only 24/32 bit color uncompressed tga image is supported.");
  in.Skip(idLength);
  const int bpp = depth / 8;
  // Raw rows must be in the file; a run-length packet of 1 + bpp bytes gives at most 128 pixels.
  CheckPictureSize(w, h, in.Left(), type == 2 ? 1 : 32);
  SizeForDecode(Bmp, w, h, clBlack);
  Bmp.Transparent = false;
  const bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
  auto put = [&](int64_t i, const uint8_t* p) {
    int64_t r = i / w, x = i % w;
    if (rightToLeft) x = w - 1 - x;
    PixelRow(Bmp, int32_t(topDown ? r : h - 1 - r))[x] =
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | (bpp == 4 ? uint32_t(p[3]) << 24 : 0);
  };
  const int64_t total = int64_t(w) * h;
  // Pixels are read as far as the data goes; the rest stays black.
  if (type == 2) {
    for (int64_t i = 0; i < total && in.Left() >= size_t(bpp); i++) put(i, in.Take(bpp));
    return;
  }
  for (int64_t i = 0; i < total && !in.AtEnd();) {
    uint8_t head = in.U8();
    int n = (head & 0x7F) + 1;
    if (head & 0x80) {
      if (in.Left() < size_t(bpp)) return;
      const uint8_t* p = in.Take(bpp);
      for (int k = 0; k < n && i < total; k++) put(i++, p);  // runs past the picture are cut
    } else {
      for (int k = 0; k < n && i < total; k++) {
        if (in.Left() < size_t(bpp)) return;
        put(i++, in.Take(bpp));
      }
    }
  }
}

static void EncodeTga(const TDBitmap& Bmp, int32_t, std::string& Out) {
  int32_t w = Bmp.Data() ? Bmp.Width() : 0, h = Bmp.Data() ? Bmp.Height() : 0;
  if (w > 65535 || h > 65535) throw EPictureError("Picture is too large.");
  Out.assign(18, '\0');
  Out[2] = 2;
  Out[12] = char(w & 255), Out[13] = char(w >> 8);
  Out[14] = char(h & 255), Out[15] = char(h >> 8);
  Out[16] = 32;
  Out[17] = 0;  // rows bottom-up; the fourth byte is not declared as alpha: it carries no meaning here
  if (!w || !h) return;
  Out.append(reinterpret_cast<const char*>(Bmp.GLData()), size_t(Bmp.DataSize()));
  if (Bmp.ChangeRB) {
    auto* p = reinterpret_cast<uint8_t*>(Out.data()) + 18;
    for (size_t i = 0; i < size_t(Bmp.DataSize()); i += 4) std::swap(p[i], p[i + 2]);
  }
}

// Targa files begin with no mark; the newer ones end with a footer that names the format.
static bool IsTga(std::string_view Bytes) {
  constexpr std::string_view footer("TRUEVISION-XFILE.\0", 18);
  return Bytes.size() >= 18 + 26 && Bytes.substr(Bytes.size() - footer.size()) == footer;
}

const TPictureCodec TgaCodec = {"TGA", "Targa", {"tga"}, true, IsTga, DecodeTga, EncodeTga};
