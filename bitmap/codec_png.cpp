// PNG through libpng: rows decoded straight into the store as B, G, R, X; a single transparent
// colour (tRNS) becomes the bitmap's TransparentColor; an alpha channel is drawn over the key
// colour 0x818283, which then marks the transparent parts. Written at compression level 9.
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "bitmap/codec.h"

namespace {
// Reads PNG data into a TDBitmap and writes a TDBitmap as 8-bit RGB PNG. ReadHeader fills THeader
// and sets up the conversion to four-byte pixels, DecodePng sizes the store and lists its rows,
// ReadRows fills them, and DecodePng then settles transparency. PngErrorFn keeps the text in the
// TPngError of the read or write object and jumps back to the step function, which returns false
// for its caller to throw. Each step function calls setjmp itself, and the row lists belong to the
// callers, so that a jump does not skip their destructors.
struct TPngError {
  char Message[200] = "";
};
void PngErrorFn(png_structp p, png_const_charp msg) {
  auto* e = static_cast<TPngError*>(png_get_error_ptr(p));
  snprintf(e->Message, sizeof e->Message, "%s", msg);
  png_longjmp(p, 1);
}
void PngWarningFn(png_structp, png_const_charp) {}

// One object serves both callbacks as libpng's io pointer: ReadFn moves Pos, and RowDoneFn notes
// how many rows are finished.
struct TPngSource {
  std::string_view Bytes;
  size_t Pos = 0;
  png_uint_32 RowsDone = 0;
};
void RowDoneFn(png_structp p, png_uint_32 row, int) { static_cast<TPngSource*>(png_get_io_ptr(p))->RowsDone = row; }
void ReadFn(png_structp p, png_bytep out, size_t n) {
  auto* s = static_cast<TPngSource*>(png_get_io_ptr(p));
  // Pos never exceeds the size, so the subtraction cannot wrap. DecodePng compares this exact text
  // to recognise data that breaks off, so the two strings must stay the same.
  if (n > s->Bytes.size() - s->Pos) png_error(p, "File is truncated.");
  std::memcpy(out, s->Bytes.data() + s->Pos, n);
  s->Pos += n;
}

// libpng keeps the address of Err, so the object must stay where it was built. A failed creation
// leaves a null pointer, which DecodePng checks.
struct TPngRead {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  TPngError Err;
  TPngRead() {
    Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &Err, PngErrorFn, PngWarningFn);
    if (Png) Info = png_create_info_struct(Png);
  }
  ~TPngRead() { png_destroy_read_struct(&Png, &Info, nullptr); }
};

// The icon decoder copies composed PNG pixels unchanged and sets its own constant as the
// transparent colour, so both values must stay equal.
constexpr TColor kAlphaKey = 0x818283;

struct THeader {
  png_uint_32 W = 0, H = 0;
  int Bits = 0, Type = 0, Interlace = 0;
  bool Trns = false, Alpha = false;
  png_color_16 TrnsColour{};
};

bool ReadHeader(TPngRead& R, TPngSource& Src, THeader& H) {
  if (setjmp(png_jmpbuf(R.Png))) return false;
  // Limits: the picture caps, and no single chunk or cache larger than the caps can justify.
  png_set_user_limits(R.Png, png_uint_32(PictureLimits().MaxSide), png_uint_32(PictureLimits().MaxSide));
  png_set_chunk_malloc_max(R.Png, 64u << 20);
  png_set_chunk_cache_max(R.Png, 1000);
  png_set_read_fn(R.Png, &Src, ReadFn);
  png_set_read_status_fn(R.Png, RowDoneFn);
  png_read_info(R.Png, R.Info);
  // Taken before the conversions are set up: Bits and Type go on describing the file, which
  // DecodePng needs for the tRNS colour.
  png_get_IHDR(R.Png, R.Info, &H.W, &H.H, &H.Bits, &H.Type, &H.Interlace, nullptr, nullptr);
  H.Alpha = H.Type & PNG_COLOR_MASK_ALPHA;
  if (png_get_valid(R.Png, R.Info, PNG_INFO_tRNS)) {
    png_bytep trans = nullptr;
    int n = 0;
    png_color_16p colour = nullptr;
    png_get_tRNS(R.Png, R.Info, &trans, &n, &colour);
    if (H.Type == PNG_COLOR_TYPE_PALETTE) {
      H.Alpha = true;  // per-entry alpha: handled like an alpha channel
    } else if (colour) {
      H.Trns = true;
      H.TrnsColour = *colour;
    }
  }
  // To 8-bit B, G, R, A (or X) pixels.
  if (H.Type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(R.Png);
  if (H.Type == PNG_COLOR_TYPE_GRAY && H.Bits < 8) png_set_expand_gray_1_2_4_to_8(R.Png);
  if (H.Type == PNG_COLOR_TYPE_PALETTE && H.Alpha) png_set_tRNS_to_alpha(R.Png);
  if (H.Bits == 16) png_set_strip_16(R.Png);
  if (H.Type == PNG_COLOR_TYPE_GRAY || H.Type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(R.Png);
  png_set_bgr(R.Png);
  // Pixels without alpha have three bytes here; the filler brings them to the four of a store
  // pixel.
  if (!H.Alpha) png_set_filler(R.Png, 0, PNG_FILLER_AFTER);
  png_set_interlace_handling(R.Png);
  png_read_update_info(R.Png, R.Info);
  return true;
}

bool ReadRows(TPngRead& R, std::vector<png_bytep>& Rows) {
  if (setjmp(png_jmpbuf(R.Png))) return false;
  png_read_image(R.Png, Rows.data());
  png_read_end(R.Png, nullptr);
  return true;
}
}  // namespace

static void DecodePng(std::string_view Bytes, TDBitmap& Bmp) {
  if (Bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(Bytes.data()), 0, 8))
    throw EPictureError("Picture format not supported.");
  TPngRead r;
  if (!r.Png || !r.Info) throw EPictureError("Not enough memory for the picture.");
  TPngSource src{Bytes, 0};
  THeader h;
  if (!ReadHeader(r, src, h)) throw EPictureError(std::string("PNG: ") + r.Err.Message);
  // Deflate reaches about 1032:1; one-bit pixels make that 8256 pixels per byte.
  CheckPictureSize(h.W, h.H, Bytes.size(), 8300);
  // The size check comes first, since this call and rows go by the header's numbers, and the row
  // addresses are taken only once the store has its size.
  SizeForDecode(Bmp, int32_t(h.W), int32_t(h.H), h.Alpha ? kAlphaKey : clNone);
  Bmp.Transparent = false;
  Bmp.TransparentColor = clNone;
  std::vector<png_bytep> rows(h.H);
  for (png_uint_32 y = 0; y < h.H; y++) rows[y] = reinterpret_cast<png_bytep>(Bmp.GetPixelAddr(0, int32_t(y)));
  if (!ReadRows(r, rows)) {
    // A stream that breaks off keeps what was decoded; anything else is an error.
    if (std::strcmp(r.Err.Message, "File is truncated.") != 0 || h.Interlace != PNG_INTERLACE_NONE)
      throw EPictureError(std::string("PNG: ") + r.Err.Message);
    // After 40 of 100 rows this covers rows 40 to 99. Interlaced pictures are refused above
    // because their passes return to the same rows, so a row count does not tell which are
    // finished.
    Bmp.SetRect(0, int32_t(src.RowsDone), Bmp.Width() - 1, Bmp.Height() - 1);
    if (src.RowsDone < h.H) Bmp.Bar(clWhite, ef16);  // rows the data did not reach
    Bmp.SetFullRect();
  }
  if (h.Trns) {
    uint32_t r8 = h.TrnsColour.red, g8 = h.TrnsColour.green, b8 = h.TrnsColour.blue;
    if (h.Type == PNG_COLOR_TYPE_GRAY) r8 = g8 = b8 = h.TrnsColour.gray;
    int shift = h.Bits == 16 ? 8 : 0;
    // The colour must go through the same change as the pixels: 16-bit samples lose the low byte,
    // and 2-bit grey is spread by 255 / 3 = 85, so grey 2 becomes 170.
    uint32_t scale = h.Bits < 8 && h.Type == PNG_COLOR_TYPE_GRAY ? 255 / ((1u << h.Bits) - 1) : 1;
    Bmp.Transparent = true;
    Bmp.TransparentColor = TColor(((r8 >> shift) * scale & 255) | ((g8 >> shift) * scale & 255) << 8 | ((b8 >> shift) * scale & 255) << 16);
  } else if (h.Alpha) {
    const uint32_t key = Bmp.ColorToRGBStack(kAlphaKey).Value;
    for (int32_t y = 0; y < Bmp.Height(); y++) {
      uint32_t* d = PixelRow(Bmp, y);
      for (int32_t x = 0; x < Bmp.Width(); x++) {
        // Alpha 0 gives exactly the key channel and 255 exactly the sample. A sample of 255 over
        // the key channel 0x81 with alpha 128 gives (32640 + 16383 + 127) / 255 = 192. The fourth
        // byte ends as 0.
        uint32_t v = d[x], a = v >> 24, out = 0;
        for (int k = 0; k < 3; k++)
          out |= (((v >> (8 * k)) & 255) * a + ((key >> (8 * k)) & 255) * (255 - a) + 127) / 255 << (8 * k);
        d[x] = out;
      }
    }
    Bmp.Transparent = true;
    Bmp.TransparentColor = kAlphaKey;
  }
}

namespace {
struct TPngWrite {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  TPngError Err;
  TPngWrite() {
    Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &Err, PngErrorFn, PngWarningFn);
    if (Png) Info = png_create_info_struct(Png);
  }
  ~TPngWrite() { png_destroy_write_struct(&Png, &Info); }
};
void WriteFn(png_structp p, png_bytep data, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
}
// Needed although it is empty: without a flush function libpng would treat the io pointer as a
// FILE.
void FlushFn(png_structp) {}

bool WriteSteps(TPngWrite& W, const TDBitmap& Bmp, std::string& Out, std::vector<png_bytep>& Rows) {
  if (setjmp(png_jmpbuf(W.Png))) return false;
  png_set_write_fn(W.Png, &Out, WriteFn, FlushFn);
  png_set_IHDR(W.Png, W.Info, png_uint_32(Bmp.Width()), png_uint_32(Bmp.Height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(W.Png, 9);
  if (Bmp.Transparent) {
    TRGBA c = ColorToRGBA(Bmp.TransparentColor);
    png_color_16 t{};
    t.red = c.R, t.green = c.G, t.blue = c.B;
    png_set_tRNS(W.Png, W.Info, nullptr, 0, &t);
  }
  // Writes the header and tRNS, so both are set before it; the filler call below relies on the
  // colour type it stores.
  png_write_info(W.Png, W.Info);
  png_set_filler(W.Png, 0, PNG_FILLER_AFTER);  // the store's fourth byte is dropped
  if (!Bmp.ChangeRB) png_set_bgr(W.Png);
  png_write_image(W.Png, Rows.data());
  png_write_end(W.Png, nullptr);
  return true;
}
}  // namespace

static void EncodePng(const TDBitmap& Bmp, int32_t, std::string& Out) {
  if (Bmp.Empty() || !Bmp.Data()) throw EPictureError("Picture has no pixels.");
  TPngWrite w;
  if (!w.Png || !w.Info) throw EPictureError("Not enough memory for the picture.");
  std::vector<png_bytep> rows(static_cast<size_t>(Bmp.Height()));
  for (int32_t y = 0; y < Bmp.Height(); y++) rows[size_t(y)] = reinterpret_cast<png_bytep>(Bmp.GetPixelAddr(0, y));
  // WriteFn only appends, so old contents would end up in front of the picture.
  Out.clear();
  if (!WriteSteps(w, Bmp, Out, rows)) throw EPictureError(std::string("PNG: ") + w.Err.Message);
}

static bool IsPng(std::string_view Bytes) { return BeginsWith(Bytes, "\x89PNG\r\n\x1A\n"); }

const TPictureCodec PngCodec = {"PNG", "PNG", {"png"}, true, IsPng, DecodePng, EncodePng};
