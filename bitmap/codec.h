// The picture codecs: one file each, with a signature test, a decoder from bytes and an encoder
// where the type is written. Loads find them in one table by extension and, when the
// extension's decoder rejects the bytes, by the signature the bytes carry; the lists of picture
// types the program offers are made from the same table.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap/dbitmap.h"
#include "bitmap/limits.h"

struct TPictureCodec {
  const char* Name;
  const char* Description;              // the type's name in the save dialog's list
  std::vector<std::string> Extensions;  // lower case, without the point
  bool Listed;                          // among the types a picture folder shows (icons are not)
  // True when the bytes carry the type's mark (its first bytes; Targa's footer at the end).
  bool (*Signature)(std::string_view Bytes);
  // Sizes Bmp and fills it in B, G, R order (ChangeRB is off while decoding), with Transparent
  // and TransparentColor. Throws EPictureError (or Exception) with the message for the user.
  void (*Decode)(std::string_view Bytes, TDBitmap& Bmp);
  // Writes Bmp; Quality is resolved already (JPEG: 1..100). Null where the type is not written.
  void (*Encode)(const TDBitmap& Bmp, int32_t Quality, std::string& Out);
};

// Bytes begin with Mark.
inline bool BeginsWith(std::string_view Bytes, std::string_view Mark) { return Bytes.substr(0, Mark.size()) == Mark; }

// A fault in the headers of a common bitmap file, which a file load shows to the person with
// the file's name; every other decoding fault goes to the log.
class EPictureFileError : public EPictureError {
 public:
  using EPictureError::EPictureError;
};

const std::vector<TPictureCodec>& PictureCodecs();
const TPictureCodec* FindPictureCodec(const std::string& Ext);
// The codec whose signature the bytes carry; null when none does.
const TPictureCodec* PictureCodecByContent(std::string_view Bytes);
// Decodes with Codec (the one the file's extension chose; null when it chose none) and, when
// that rejects the bytes, with the codec their signature names. When neither reads them, throws
// Codec's own error, or "Picture format not supported." when there was no codec to try.
void DecodePicture(std::string_view Bytes, const TPictureCodec* Codec, TDBitmap& Bmp);

// The extensions of the types a picture folder shows, in the table's order.
std::vector<std::string> ListedPictureExtensions();
// The extensions of the written types, each with its type's description, in the table's order.
void WrittenPictureTypes(std::vector<std::string>& Extensions, std::vector<std::string>& Descriptions);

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
