// TIFF through libtiff's RGBA reader (every photometric kind it knows), with the library's
// allocation limit; the rows land bottom-up, which is the store's own order.
#include <algorithm>
#include <cstring>

#include <tiffio.h>

#include "bitmap/codec.h"

namespace {
struct TTiffSource {
  std::string_view Bytes;
  toff_t Pos = 0;
  std::string Error;
};
tmsize_t ReadFn(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<TTiffSource*>(h);
  if (n < 0 || s->Pos >= s->Bytes.size()) return 0;
  size_t k = std::min<size_t>(size_t(n), s->Bytes.size() - size_t(s->Pos));
  std::memcpy(buf, s->Bytes.data() + s->Pos, k);
  s->Pos += k;
  return tmsize_t(k);
}
tmsize_t WriteFn(thandle_t, void*, tmsize_t) { return 0; }
toff_t SeekFn(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<TTiffSource*>(h);
  uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->Pos : s->Bytes.size();
  uint64_t to;
  if (AddOverflows(base, off, to)) return toff_t(-1);
  s->Pos = to;  // reads past the end return nothing
  return to;
}
int CloseFn(thandle_t) { return 0; }
toff_t SizeFn(thandle_t h) { return static_cast<TTiffSource*>(h)->Bytes.size(); }
int MapFn(thandle_t, void**, toff_t*) { return 0; }
void UnmapFn(thandle_t, void*, toff_t) {}
int ErrorFn(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* s = static_cast<TTiffSource*>(user);
  if (s->Error.empty()) {
    char msg[256];
    vsnprintf(msg, sizeof msg, fmt, ap);
    s->Error = msg;
  }
  return 1;
}
int WarningFn(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TTiffOptions {
  TIFFOpenOptions* O = TIFFOpenOptionsAlloc();
  ~TTiffOptions() { TIFFOpenOptionsFree(O); }
};
struct TTiff {
  TIFF* T = nullptr;
  ~TTiff() {
    if (T) TIFFClose(T);
  }
};
}  // namespace

static void DecodeTiff(std::string_view Bytes, TDBitmap& Bmp) {
  TTiffSource src{Bytes, 0, {}};
  TTiffOptions opts;
  if (!opts.O) throw EPictureError("Not enough memory for the picture.");
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts.O, tmsize_t(std::min<uint64_t>(MaxStoreBytes(), PictureLimits().MaxPixels * 4 + (16 << 20))));
  TIFFOpenOptionsSetErrorHandlerExtR(opts.O, ErrorFn, &src);
  TIFFOpenOptionsSetWarningHandlerExtR(opts.O, WarningFn, &src);
  TTiff t;
  t.T = TIFFClientOpenExt("picture", "rm", &src, ReadFn, WriteFn, SeekFn, CloseFn, SizeFn, MapFn, UnmapFn, opts.O);
  if (!t.T) throw EPictureError("TIFF: " + (src.Error.empty() ? std::string("Picture format not supported.") : src.Error));
  uint32_t w = 0, h = 0;
  TIFFGetField(t.T, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t.T, TIFFTAG_IMAGELENGTH, &h);
  char why[1024] = "";
  if (!TIFFRGBAImageOK(t.T, why)) throw EPictureError(std::string("TIFF: ") + why);
  // Fax and deflate codings reach very high ratios; only the caps bound the size.
  CheckPictureSize(w, h, Bytes.size(), 0);
  SizeForDecode(Bmp, int32_t(w), int32_t(h), clWhite);
  Bmp.Transparent = false;
  // The RGBA reader writes R, G, B, A words with the bottom row first: the store's row order.
  auto* raster = reinterpret_cast<uint32_t*>(Bmp.GLData());
  int ok = TIFFReadRGBAImageOriented(t.T, w, h, raster, ORIENTATION_BOTLEFT, 0);
  if (!ok && src.Error.empty()) throw EPictureError("TIFF: the picture could not be read");
  // A damaged strip leaves its rows as they were decoded; the bytes become B, G, R.
  Bmp.SwapRB();
}

// Both byte orders, classic and big TIFF.
static bool IsTiff(std::string_view Bytes) {
  for (std::string_view m : {std::string_view("II*\0", 4), std::string_view("MM\0*", 4), std::string_view("II+\0", 4),
                             std::string_view("MM\0+", 4)})
    if (BeginsWith(Bytes, m)) return true;
  return false;
}

const TPictureCodec TiffCodec = {"TIFF", "TIFF", {"tif", "tiff"}, true, IsTiff, DecodeTiff, nullptr};
