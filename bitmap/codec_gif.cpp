// GIF through giflib: the first frame on its logical screen, its transparent index marked by
// the key colour TryTransparent then finds. Written from a 24-bit copy quantised by
// libimagequant with Floyd-Steinberg dithering.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>
#include <libimagequant.h>

#include "bitmap/codec.h"

namespace {
struct TGifSource {
  std::string_view Bytes;
  size_t Pos = 0;
};
// Feeds giflib from the bytes in memory. The count is cut to what is left, so Pos never passes the
// end; a short count near the end is how giflib learns that the data ran out.
int ReadFn(GifFileType* g, GifByteType* out, int n) {
  auto* s = static_cast<TGifSource*>(g->UserData);
  size_t k = std::min(size_t(std::max(n, 0)), s->Bytes.size() - s->Pos);
  std::memcpy(out, s->Bytes.data() + s->Pos, k);
  s->Pos += k;
  return int(k);
}
// Closes the decoder on every way out of DecodeGif, including the throws from GifFail.
struct TGifIn {
  GifFileType* G = nullptr;
  ~TGifIn() {
    int err;
    if (G) DGifCloseFile(G, &err);
  }
};
// GifErrorString gives null for a code it does not know, hence the fallback word.
[[noreturn]] void GifFail(int code) { throw EPictureError(std::string("GIF: ") + (GifErrorString(code) ? GifErrorString(code) : "error")); }
}  // namespace

static void DecodeGif(std::string_view Bytes, TDBitmap& Bmp) {
  TGifSource src{Bytes, 0};
  TGifIn in;
  int err = 0;
  in.G = DGifOpen(&src, ReadFn, &err);
  if (!in.G) GifFail(err);
  GifFileType* g = in.G;
  // The picture is the first image; extension blocks before it may carry the transparent index.
  int transparent = -1;
  GifRecordType rec;
  // Stops at the first image descriptor, so later frames are never read. Each extension's chain of
  // sub-blocks is read to its null end, which leaves the stream at the next record.
  do {
    if (DGifGetRecordType(g, &rec) == GIF_ERROR) GifFail(g->Error);
    if (rec == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* ext;
      if (DGifGetExtension(g, &code, &ext) == GIF_ERROR) GifFail(g->Error);
      while (ext) {
        // ext[0] is the block's length, bit 0 of ext[1] says whether a transparent index is given,
        // and ext[4] is that index.
        if (code == GRAPHICS_EXT_FUNC_CODE && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
        if (DGifGetExtensionNext(g, &ext) == GIF_ERROR) GifFail(g->Error);
      }
    } else if (rec == TERMINATE_RECORD_TYPE) {
      throw EPictureError("GIF: no picture in the file");
    }
  } while (rec != IMAGE_DESC_RECORD_TYPE);
  if (DGifGetImageDesc(g) == GIF_ERROR) GifFail(g->Error);
  const GifImageDesc& d = g->Image;
  int64_t left = std::max(d.Left, 0), top = std::max(d.Top, 0), fw = d.Width, fh = d.Height;
  // The screen grows to hold a frame that sticks out: a screen 10 wide with a frame 8 wide at 4
  // becomes 12. readRow relies on this to stay inside the bitmap's rows.
  int64_t sw = std::max<int64_t>(g->SWidth, left + fw), sh = std::max<int64_t>(g->SHeight, top + fh);
  // LZW gives at most a few thousand pixels per byte.
  CheckPictureSize(fw, fh, Bytes.size(), 4096);
  CheckPictureSize(sw, sh, Bytes.size(), 4096);
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
  // An index outside the colour map, or a missing map, gives black instead of reading past the
  // table.
  auto colour = [&](int i) -> uint32_t {
    if (!map || i < 0 || i >= map->ColorCount) return 0;
    const GifColorType& c = map->Colors[i];
    return uint32_t(c.Blue) | uint32_t(c.Green) << 8 | uint32_t(c.Red) << 16;
  };
  // The screen around the frame shows the transparent colour when there is one, else the background.
  uint32_t back = colour(transparent >= 0 ? transparent : g->SBackGroundColor);
  SizeForDecode(Bmp, int32_t(sw), int32_t(sh), clNone);
  for (int32_t y = 0; y < Bmp.Height(); y++) std::fill(PixelRow(Bmp, y), PixelRow(Bmp, y) + Bmp.Width(), back);
  std::vector<GifPixelType> line(static_cast<size_t>(fw));
  auto readRow = [&](int64_t y) {
    if (DGifGetLine(g, line.data(), int(fw)) == GIF_ERROR) return false;
    uint32_t* p = PixelRow(Bmp, int32_t(top + y)) + left;
    for (int64_t x = 0; x < fw; x++) p[x] = colour(line[size_t(x)]);
    return true;
  };
  // A stream that breaks off keeps the rows that came.
  bool ok = true;
  if (d.Interlace) {
    // Interlaced rows arrive in four passes. For a height of 10 they are 0 and 8, then 4, then 2
    // and 6, then 1, 3, 5, 7 and 9.
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4 && ok; pass++)
      for (int64_t y = start[pass]; y < fh && ok; y += step[pass]) ok = readRow(y);
  } else {
    for (int64_t y = 0; y < fh && ok; y++) ok = readRow(y);
  }
  Bmp.Transparent = transparent >= 0;
  Bmp.TransparentColor = clNone;
  if (Bmp.Transparent) Bmp.TryTransparent();
}

namespace {
// Members start null and are released only if made, so a throw halfway through EncodeGif frees
// just what exists.
struct TLiq {
  liq_attr* Attr = liq_attr_create();
  liq_image* Image = nullptr;
  liq_result* Result = nullptr;
  ~TLiq() {
    if (Result) liq_result_destroy(Result);
    if (Image) liq_image_destroy(Image);
    if (Attr) liq_attr_destroy(Attr);
  }
};
// giflib takes any count other than n as a failed write.
int WriteFn(GifFileType* g, const GifByteType* data, int n) {
  static_cast<std::string*>(g->UserData)->append(reinterpret_cast<const char*>(data), size_t(n));
  return n;
}
// Map is freed here as well as the file, because giflib keeps its own copy of the screen's colour
// map.
struct TGifOut {
  GifFileType* G = nullptr;
  ColorMapObject* Map = nullptr;
  ~TGifOut() {
    int err;
    if (G) EGifCloseFile(G, &err);
    if (Map) GifFreeMapObject(Map);
  }
};
}  // namespace

static void EncodeGif(const TDBitmap& Bmp, int32_t, std::string& Out) {
  if (Bmp.Empty() || !Bmp.Data()) throw EPictureError("Picture has no pixels.");
  // GIF stores width and height in 16 bits.
  if (Bmp.Width() > 65535 || Bmp.Height() > 65535) throw EPictureError("Picture is too large.");
  const int32_t w = Bmp.Width(), h = Bmp.Height();
  // The 24-bit copy, as R, G, B, 255 rows top-down.
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  std::vector<void*> rows(static_cast<size_t>(h));
  for (int32_t y = 0; y < h; y++) {
    uint8_t* p = &rgba[size_t(y) * w * 4];
    rows[size_t(y)] = p;
    const uint32_t* s = PixelRow(Bmp, y);
    for (int32_t x = 0; x < w; x++, p += 4) PixelToRGB(Bmp, s[x], p[0], p[1], p[2]), p[3] = 255;
  }
  // The image keeps pointers into rows and rgba rather than a copy. Declared after them, q is
  // destroyed first; neither vector may be resized while it lives.
  TLiq q;
  if (!q.Attr) throw EPictureError("Not enough memory for the picture.");
  q.Image = liq_image_create_rgba_rows(q.Attr, reinterpret_cast<void**>(rows.data()), w, h, 0);
  if (!q.Image || liq_image_quantize(q.Image, q.Attr, &q.Result) != LIQ_OK) throw EPictureError("GIF: colour reduction failed");
  liq_set_dithering_level(q.Result, 1.0f);  // Floyd-Steinberg
  std::vector<uint8_t> indexes(size_t(w) * h);
  if (liq_write_remapped_image(q.Result, q.Image, indexes.data(), indexes.size()) != LIQ_OK)
    throw EPictureError("GIF: colour reduction failed");
  const liq_palette* pal = liq_get_palette(q.Result);
  // giflib makes colour maps only in powers of two: 5 colours go 2, 4, 8, and the 3 spare entries
  // become black. A single colour still gets a map of 2.
  int count = 2;
  while (count < int(pal->count)) count *= 2;
  TGifOut out;
  out.Map = GifMakeMapObject(count, nullptr);
  if (!out.Map) throw EPictureError("Not enough memory for the picture.");
  for (int i = 0; i < count; i++) {
    liq_color c = i < int(pal->count) ? pal->entries[i] : liq_color{0, 0, 0, 255};
    out.Map->Colors[i] = GifColorType{c.r, c.g, c.b};
  }
  Out.clear();
  int err = 0;
  out.G = EGifOpen(&Out, WriteFn, &err);
  if (!out.G) GifFail(err);
  if (EGifPutScreenDesc(out.G, w, h, 8, 0, out.Map) == GIF_ERROR || EGifPutImageDesc(out.G, 0, 0, w, h, false, nullptr) == GIF_ERROR)
    GifFail(out.G->Error);
  for (int32_t y = 0; y < h; y++)
    if (EGifPutLine(out.G, &indexes[size_t(y) * w], w) == GIF_ERROR) GifFail(out.G->Error);
  int closeErr = 0;
  // Closed by hand because closing writes the trailer and can fail, which the destructor would
  // ignore. G is cleared before the result is tested, so the handle is not closed twice when
  // GifFail throws.
  int r = EGifCloseFile(out.G, &closeErr);
  out.G = nullptr;
  if (r == GIF_ERROR) GifFail(closeErr);
}

static bool IsGif(std::string_view Bytes) { return BeginsWith(Bytes, "GIF87a") || BeginsWith(Bytes, "GIF89a"); }

const TPictureCodec GifCodec = {"GIF", "GIF", {"gif"}, true, IsGif, DecodeGif, EncodeGif};
