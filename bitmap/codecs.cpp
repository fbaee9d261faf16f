// The codec table, the choice of a codec by extension and by content, the lists of types made
// from the table, and the decoding and encoding of pictures in memory.
#include <algorithm>
#include <exception>

#include "bitmap/codec.h"
#include "core/exceptions.h"
#include "core/strings.h"
#include "services/messages.h"

// Chooses a codec for picture bytes and runs it, for loading and for saving. A load passes from
// LoadFromMemory through ReadFromStream to DecodePicture, where the codec found by extension tries
// first and the one whose signature matches the content comes second. A save finds its codec by
// extension alone and settles the quality before a JPEG is encoded. Both directions share one
// table, whose order decides when several codecs match. Exceptions travel up to LoadFromMemory and
// SaveToMemory, which report them and return false.
void ReportBitmapException(const std::exception& e);

const std::vector<TPictureCodec>& PictureCodecs() {
  static const std::vector<TPictureCodec> codecs = {BmpCodec, JpegCodec, GifCodec, PngCodec,
                                                    PpmCodec, TgaCodec,  TiffCodec, IcoCodec};
  return codecs;
}

const TPictureCodec* FindPictureCodec(const std::string& Ext) {
  std::string e = LowerCaseAscii(Ext);
  for (auto& c : PictureCodecs())
    if (std::find(c.Extensions.begin(), c.Extensions.end(), e) != c.Extensions.end()) return &c;
  return nullptr;
}

const TPictureCodec* PictureCodecByContent(std::string_view Bytes) {
  for (auto& c : PictureCodecs())
    if (c.Signature(Bytes)) return &c;
  return nullptr;
}

void DecodePicture(std::string_view Bytes, const TPictureCodec* Codec, TDBitmap& Bmp) {
  const bool transparent = Bmp.Transparent;
  const TColor transparentColor = Bmp.TransparentColor;
  std::exception_ptr first;
  if (Codec) {
    try {
      Codec->Decode(Bytes, Bmp);
      return;
    } catch (const Exception&) {
      first = std::current_exception();
    }
  }
  const TPictureCodec* byContent = PictureCodecByContent(Bytes);
  // The codec that has just failed is not run again on the same bytes; its own error is thrown.
  // The general message appears only when no codec was tried.
  if (!byContent || byContent == Codec) {
    if (first) std::rethrow_exception(first);
    throw Exception("Picture format not supported.");
  }
  // The second decoder starts from the bitmap the first one was given.
  Bmp.FreeImage();
  Bmp.Transparent = transparent;
  Bmp.TransparentColor = transparentColor;
  try {
    byContent->Decode(Bytes, Bmp);
  } catch (const Exception&) {
    if (first) std::rethrow_exception(first);
    throw;
  }
}

std::vector<std::string> ListedPictureExtensions() {
  std::vector<std::string> r;
  for (auto& c : PictureCodecs())
    if (c.Listed) r.insert(r.end(), c.Extensions.begin(), c.Extensions.end());
  return r;
}

void WrittenPictureTypes(std::vector<std::string>& Extensions, std::vector<std::string>& Descriptions) {
  Extensions.clear();
  Descriptions.clear();
  for (auto& c : PictureCodecs())
    if (c.Encode)
      for (auto& e : c.Extensions) Extensions.push_back(e), Descriptions.push_back(c.Description);
}

void SizeForDecode(TDBitmap& Bmp, int32_t Width, int32_t Height, TColor Fill) {
  Bmp.SetSize(Width, Height, Fill);
  // SetSize logs a failed allocation and leaves the bitmap 0 x 0 without throwing, so a decoder
  // would go on without a store. A zero width or height ends here too.
  if (Bmp.Width() != Width || Bmp.Height() != Height || !Bmp.Data()) throw EPictureError("Not enough memory for the picture.");
}

bool TDBitmap::ReadFromStream(std::string_view Bytes, const std::string& Ext) {
  const TPictureCodec* codec = FindPictureCodec(Ext);
  // Decoders write B, G, R; a bitmap kept in R, G, B order is turned afterwards.
  bool rb = ChangeRB;
  ChangeRB = false;
  try {
    DecodePicture(Bytes, codec, *this);
  } catch (...) {
    ChangeRB = rb;
    FreeImage();
    throw;
  }
  ChangeRB = rb;
  if (ChangeRB) {
    // SwapRB turns just the rows inside the clip window, so the window is opened first.
    SetFullRect();
    SwapRB();
  }
  return true;
}

bool TDBitmap::LoadFromMemory(std::string_view Bytes, const std::string& Ext) {
  TStoreReuse reuse(*this);
  try {
    return ReadFromStream(Bytes, LowerCaseAscii(Ext));
  } catch (const std::exception& e) {
    ReportBitmapException(e);
    FreeImage();
    return false;
  }
}

// "JPEG Quality" asks through the integer input dialog the frame installs.
namespace {
TAskJpegQuality gAskQuality;
}
void SetJpegQualityQuestion(TAskJpegQuality Ask) { gAskQuality = std::move(Ask); }

// A positive Quality is the starting value for the question, a negative one is used without
// asking, and 0 means 90. So -75 gives 75 silently, 75 asks with 75 preset, and -250 is cut to
// 100.
bool ResolveJpegQuality(int32_t& Quality) {
  if (Quality == 0) Quality = -90;
  if (Quality <= 0) {
    Quality = std::clamp(-Quality, 1, 100);
    return true;
  }
  int32_t value = std::clamp(Quality, 1, 100);
  if (!gAskQuality) {
    LogAdd("\"JPEG Quality\" cannot be asked: no input dialog is available; nothing written", mlWarning);
    return false;
  }
  if (!gAskQuality("JPEG Quality", 1, 100, 90, value)) return false;
  Quality = std::clamp(value, 1, 100);
  return true;
}

bool TDBitmap::SaveToMemory(std::string& Bytes, const std::string& Ext, int32_t& Quality) {
  Bytes.clear();
  std::string e = LowerCaseAscii(Ext);
  const TPictureCodec* codec = FindPictureCodec(e);
  if (!codec || !codec->Encode) return false;
  try {
    // The table holds copies of the codec objects, so the address of JpegCodec would not match an
    // entry; the names are compared instead.
    if (std::string(codec->Name) == JpegCodec.Name && !ResolveJpegQuality(Quality)) return false;
    codec->Encode(*this, Quality, Bytes);
    return true;
  } catch (const std::exception& ex) {
    ReportBitmapException(ex);
    Bytes.clear();
    return false;
  }
}
