// The picture codecs: one file each, with a decoder from bytes and an encoder where the type is
// written. LoadFromFileEx and SaveToFileEx find them in one table by extension.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap/dbitmap.h"
#include "bitmap/limits.h"

struct TPictureCodec {
  const char* Name;
  std::vector<std::string> Extensions;  // lower case, without the point
  // Sizes Bmp and fills it in B, G, R order (ChangeRB is off while decoding), with Transparent
  // and TransparentColor. Throws EPictureError (or Exception) with the message for the user.
  void (*Decode)(std::string_view Bytes, TDBitmap& Bmp);
  // Writes Bmp; Quality is resolved already (JPEG: 1..100). Null where the type is not written.
  void (*Encode)(const TDBitmap& Bmp, int32_t Quality, std::string& Out);
};

const std::vector<TPictureCodec>& PictureCodecs();
const TPictureCodec* FindPictureCodec(const std::string& Ext);

// Every codec, defined in its own file.
extern const TPictureCodec BmpCodec, JpegCodec, PngCodec, GifCodec, TiffCodec, IcoCodec, PpmCodec, TgaCodec;

// The BMP decoder for a bitmap without the file header (icon entries): Bytes start at the
// information header; an icon's height counts the mask too.
uint64_t DecodeDib(std::string_view Bytes, TDBitmap& Bmp, bool IconEntry);  // returns the offset past the colour rows

// Colour bytes of a stored pixel as R, G, B whatever the bitmap's byte order.
inline void PixelToRGB(const TDBitmap& B, uint32_t V, uint8_t& R, uint8_t& G, uint8_t& Bl) {
  if (B.ChangeRB) {
    R = uint8_t(V), G = uint8_t(V >> 8), Bl = uint8_t(V >> 16);
  } else {
    Bl = uint8_t(V), G = uint8_t(V >> 8), R = uint8_t(V >> 16);
  }
}
inline uint32_t* PixelRow(const TDBitmap& B, int32_t Y) { return reinterpret_cast<uint32_t*>(B.GetPixelAddr(0, Y)); }
// Sizes the bitmap for a decoder; throws when the store could not be made.
void SizeForDecode(TDBitmap& Bmp, int32_t Width, int32_t Height, TColor Fill);

// Empties a bitmap at the start of a load, keeping its block aside for the decoder's SetSize of
// the same size; whatever is not taken back is freed when the load ends.
class TStoreReuse {
 public:
  explicit TStoreReuse(TDBitmap& B);
  ~TStoreReuse();
  TStoreReuse(const TStoreReuse&) = delete;
  TStoreReuse& operator=(const TStoreReuse&) = delete;

 private:
  TDBitmap& FBmp;
};
