// TPPMImage: portable pixmaps, "P6" (binary) and "P3" (text), read and written.
#include <algorithm>

#include "bitmap/codec.h"

namespace {
bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Header words and text samples, with "#" comments running to the end of the line.
struct TPpmText {
  TByteReader& In;
  void SkipSpace() {
    while (!In.AtEnd()) {
      size_t p = In.Pos();
      uint8_t c = In.U8();
      if (c == '#') {
        while (!In.AtEnd() && In.U8() != '\n') {}
      } else if (!IsSpace(c)) {
        In.Seek(p);
        return;
      }
    }
  }
  // A decimal number, or -1 when the next word is not one (or the data ends).
  int64_t Number() {
    SkipSpace();
    int64_t v = -1;
    while (!In.AtEnd()) {
      size_t p = In.Pos();
      uint8_t c = In.U8();
      if (c < '0' || c > '9') {
        In.Seek(p);
        break;
      }
      v = std::min<int64_t>((v < 0 ? 0 : v) * 10 + (c - '0'), int64_t(1) << 40);
    }
    return v;
  }
};
}  // namespace

static void DecodePpm(std::string_view Bytes, TDBitmap& Bmp) {
  TByteReader in(Bytes);
  if (Bytes.size() < 2 || Bytes[0] != 'P' || (Bytes[1] != '6' && Bytes[1] != '3'))
    throw EPictureError("Only P3/P6 ppm picture is supported.");
  bool binary = Bytes[1] == '6';
  in.Skip(2);
  TPpmText text{in};
  int64_t w = text.Number(), h = text.Number();
  if (w < 0 || h < 0) throw EPictureError("File is truncated.");
  int64_t maxv = text.Number();
  if (maxv < 0) maxv = 255;
  maxv = std::clamp<int64_t>(maxv, 1, 65535);  // a maximum of 0 would divide by zero
  if (binary && !in.AtEnd()) in.Skip(1);         // the one white-space character before the samples
  CheckPictureSize(w, h, in.Left(), 1);
  SizeForDecode(Bmp, int32_t(w), int32_t(h), clBlack);
  Bmp.Transparent = false;
  auto scale = [maxv](int64_t v) -> uint32_t {
    if (v >= maxv) return 255;
    return maxv == 255 ? uint32_t(v) : uint32_t((v * 255 + maxv / 2) / maxv);
  };
  const int sampleBytes = maxv > 255 ? 2 : 1;
  // Samples are read as far as the data goes; the rest of the picture stays black.
  for (int64_t y = 0; y < h; y++) {
    uint32_t* d = PixelRow(Bmp, int32_t(y));
    for (int64_t x = 0; x < w; x++) {
      int64_t s[3];
      for (auto& v : s) {
        if (binary) {
          if (in.Left() < size_t(sampleBytes)) return;
          v = sampleBytes == 2 ? in.U16BE() : in.U8();
        } else {
          v = text.Number();
          if (v < 0) return;
        }
      }
      d[x] = scale(s[2]) | scale(s[1]) << 8 | scale(s[0]) << 16;
    }
  }
}

static void EncodePpm(const TDBitmap& Bmp, int32_t, std::string& Out) {
  int32_t w = Bmp.Data() ? Bmp.Width() : 0, h = Bmp.Data() ? Bmp.Height() : 0;
  Out = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  size_t at = Out.size();
  Out.resize(at + size_t(w) * h * 3);
  auto* p = reinterpret_cast<uint8_t*>(Out.data()) + at;
  for (int32_t y = 0; y < h; y++) {
    const uint32_t* s = PixelRow(Bmp, y);
    for (int32_t x = 0; x < w; x++, p += 3) PixelToRGB(Bmp, s[x], p[0], p[1], p[2]);
  }
}

// Only the two forms the decoder reads: "P3" or "P6" and the white space or comment after it.
static bool IsPpm(std::string_view Bytes) {
  return Bytes.size() > 2 && Bytes[0] == 'P' && (Bytes[1] == '3' || Bytes[1] == '6') &&
         (Bytes[2] == '#' || Bytes[2] == ' ' || (Bytes[2] >= '\t' && Bytes[2] <= '\r'));
}

const TPictureCodec PpmCodec = {"PPM", "Portable Pixmap", {"ppm"}, true, IsPpm, DecodePpm, EncodePpm};
