// libjpeg-turbo's decompressor with our error handling: an error jumps back (longjmp) to the
// step that called the library, which reports it; warnings, such as a truncated stream, are
// not errors. Shared by the picture codec and the Pictures saver's scaled reader.
#pragma once
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "bitmap/limits.h"

struct TJpegError {
  jpeg_error_mgr Mgr;
  jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

inline void JpegErrorExit(j_common_ptr c) {
  auto* e = reinterpret_cast<TJpegError*>(c->err);
  c->err->format_message(c, e->Message);
  longjmp(e->Jump, 1);
}
inline void JpegSilent(j_common_ptr, int) {}

struct TJpegDecompress {
  jpeg_decompress_struct Info;
  TJpegError Err;
  TJpegDecompress() {
    Info.err = jpeg_std_error(&Err.Mgr);
    Err.Mgr.error_exit = JpegErrorExit;
    Err.Mgr.emit_message = JpegSilent;
    jpeg_create_decompress(&Info);
    Info.mem->max_memory_to_use = long(PictureLimits().MaxPixels) * 8 + (64 << 20);
  }
  ~TJpegDecompress() { jpeg_destroy_decompress(&Info); }
  TJpegDecompress(const TJpegDecompress&) = delete;
  TJpegDecompress& operator=(const TJpegDecompress&) = delete;
};
