// Animated GIF writing with giflib and libimagequant.
#include "shell/animgif.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <cstring>
#include <utility>

#include "options/file.h"

namespace {
// giflib's output goes into the program's file, a new file beside the name until it is closed.
int WriteToFile(GifFileType* Gif, const GifByteType* Bytes, int Count) {
  auto* self = static_cast<std::pair<TFile*, bool*>*>(Gif->UserData);
  if (!self->first->WriteNoConversion(Bytes, Count)) {
    *self->second = true;
    return 0;
  }
  return Count;
}
}  // namespace

TAnimatedGif::~TAnimatedGif() {
  std::string e;
  Close(e);
}

bool TAnimatedGif::Open(const std::string& FileName, int Width, int Height, std::string& Error) {
  FOut = std::make_unique<TFile>();
  FOut->FReplaceLinks = true;
  FOut->FBufferSize = 1 << 20;
  FWriteFailed = false;
  if (!FOut->Open(FileName, fmRewrite, ffNoMark)) {
    FOut.reset();
    Error = "cannot create the file";
    return false;
  }
  FSink = {FOut.get(), &FWriteFailed};
  int err = 0;
  GifFileType* f = EGifOpen(&FSink, WriteToFile, &err);
  if (!f) {
    Error = GifErrorString(err) ? GifErrorString(err) : "cannot create the file";
    FOut->Close(false, true);
    FOut.reset();
    return false;
  }
  EGifSetGifVersion(f, true);
  if (EGifPutScreenDesc(f, Width, Height, 8, 0, nullptr) != GIF_OK) {
    Error = GifErrorString(f->Error);
    EGifCloseFile(f, &err);
    return false;
  }
  // Loop forever (the NETSCAPE2.0 application extension).
  const unsigned char app[] = "NETSCAPE2.0";
  const unsigned char loop[] = {1, 0, 0};
  EGifPutExtensionLeader(f, APPLICATION_EXT_FUNC_CODE);
  EGifPutExtensionBlock(f, 11, app);
  EGifPutExtensionBlock(f, 3, loop);
  EGifPutExtensionTrailer(f);
  FFile = f;
  FWidth = Width;
  FHeight = Height;
  return true;
}

bool TAnimatedGif::AddFrame(const std::vector<uint8_t>& RGBA, int DelayCs, std::string& Error) {
  auto* f = static_cast<GifFileType*>(FFile);
  if (!f || RGBA.size() != size_t(FWidth) * size_t(FHeight) * 4) {
    Error = "frame does not match the picture";
    return false;
  }
  // A GIF frame here is opaque, but the rendered alpha is whatever the saver left in the frame
  // (textures with alpha 0, for one): the quantiser would take such pixels as transparent and
  // give them any colour at all. Every pixel is quantised as the opaque colour it shows.
  std::vector<uint8_t> opaque(RGBA);
  for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  liq_attr* attr = liq_attr_create();
  liq_image* img = liq_image_create_rgba(attr, opaque.data(), FWidth, FHeight, 0);
  liq_result* res = nullptr;
  bool ok = img && liq_image_quantize(img, attr, &res) == LIQ_OK;
  std::vector<unsigned char> indices(size_t(FWidth) * size_t(FHeight));
  ColorMapObject* map = nullptr;
  if (ok) {
    liq_set_dithering_level(res, 1.0f);
    ok = liq_write_remapped_image(res, img, indices.data(), indices.size()) == LIQ_OK;
    const liq_palette* pal = liq_get_palette(res);
    map = GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i) {
      liq_color c = i < int(pal->count) ? pal->entries[i] : liq_color{0, 0, 0, 255};
      map->Colors[i] = {c.r, c.g, c.b};
    }
  }
  if (ok) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = DelayCs;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    ok = EGifPutExtension(f, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK &&
         EGifPutImageDesc(f, 0, 0, FWidth, FHeight, false, map) == GIF_OK;
    for (int y = 0; ok && y < FHeight; ++y)
      ok = EGifPutLine(f, indices.data() + size_t(y) * size_t(FWidth), FWidth) == GIF_OK;
    if (!ok) Error = GifErrorString(f->Error);
  } else {
    Error = "the frame could not be reduced to 256 colours";
  }
  if (map) GifFreeMapObject(map);
  if (res) liq_result_destroy(res);
  if (img) liq_image_destroy(img);
  liq_attr_destroy(attr);
  return ok;
}

bool TAnimatedGif::Close(std::string& Error) {
  auto* f = static_cast<GifFileType*>(FFile);
  if (!f) return true;
  FFile = nullptr;
  int err = 0;
  bool ok = EGifCloseFile(f, &err) == GIF_OK && !FWriteFailed;
  if (!ok) Error = FWriteFailed ? "the file could not be written" : GifErrorString(err);
  // Only a whole file takes the name; a failed one is dropped.
  if (FOut) {
    const bool closed = FOut->Close(true, !ok);
    if (ok && !closed) {
      Error = "the file could not be put in place";
      ok = false;
    }
    FOut.reset();
  }
  return ok;
}
