// JPEG through libjpeg-turbo: decoded straight into the store's rows as B, G, R, X; written
// with the slow exact DCT and optimised Huffman tables (the library's best quality).
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "bitmap/codec.h"
#include "bitmap/jpegdecompress.h"

namespace {
// Turns JPEG data into the pixels of a TDBitmap and a TDBitmap back into JPEG data. libjpeg leaves
// on an error by a jump, so the reading and writing sit in step functions that call setjmp, save
// the message and return false, and DecodeJpeg and EncodeJpeg then throw. Decoding takes two steps
// with one TJpegDecompress: DecodeSteps reads the header, DecodeJpeg sizes the bitmap and collects
// its row addresses, and DecodeRows fills them.
struct TJpegCompress {
  jpeg_compress_struct Info;
  TJpegError Err;
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  TJpegCompress() {
    Info.err = jpeg_std_error(&Err.Mgr);
    // jpeg_std_error fills in the default handlers, whose error_exit ends the process, so the
    // replacements come after it and before the first library call that may report.
    Err.Mgr.error_exit = JpegErrorExit;
    Err.Mgr.emit_message = JpegSilent;
    jpeg_create_compress(&Info);
  }
  ~TJpegCompress() {
    jpeg_destroy_compress(&Info);
    free(Buffer);
  }
};

// The decoding steps that may jump; kept free of objects with destructors.
bool DecodeSteps(TJpegDecompress& J, std::string_view Bytes, TDBitmap& Bmp, std::vector<JSAMPROW>& Rows,
                 std::vector<uint8_t>& Cmyk, std::string& Error) {
  if (setjmp(J.Err.Jump)) {
    Error = J.Err.Message;
    return false;
  }
  jpeg_mem_src(&J.Info, reinterpret_cast<const unsigned char*>(Bytes.data()), Bytes.size());
  jpeg_read_header(&J.Info, TRUE);
  const bool cmyk = J.Info.jpeg_color_space == JCS_CMYK || J.Info.jpeg_color_space == JCS_YCCK;
  // libjpeg has no conversion from CMYK to BGRX, so such files come out as CMYK and DecodeRows
  // mixes them. The choice must fall between jpeg_read_header, which sets a default, and
  // jpeg_start_decompress.
  J.Info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  // A JPEG block of 64 pixels needs at least a few bits; 1024 pixels per byte is generous.
  CheckPictureSize(J.Info.image_width, J.Info.image_height, Bytes.size(), 1024);
  return true;
}
bool DecodeRows(TJpegDecompress& J, TDBitmap& Bmp, std::vector<JSAMPROW>& Rows, std::vector<uint8_t>& Cmyk,
                std::string& Error) {
  // The jump target set in DecodeSteps ended when that function returned, so it is set anew here.
  if (setjmp(J.Err.Jump)) {
    Error = J.Err.Message;
    return false;
  }
  jpeg_start_decompress(&J.Info);
  const JDIMENSION w = J.Info.output_width, h = J.Info.output_height;
  const bool cmyk = J.Info.out_color_space == JCS_CMYK;
  while (J.Info.output_scanline < h) {
    JDIMENSION y = J.Info.output_scanline;
    if (cmyk) {
      JSAMPROW row = Cmyk.data();
      jpeg_read_scanlines(&J.Info, &row, 1);
      // Adobe writes CMYK inverted: each channel is already 255 - ink.
      uint32_t* d = PixelRow(Bmp, int32_t(y));
      for (JDIMENSION x = 0; x < w; x++) {
        const uint8_t* p = &Cmyk[4 * x];
        uint32_t k = p[3];
        // Cyan takes away red, so p[0] goes to bits 16 to 23, and yellow's p[2] to the low byte as
        // blue. A channel of 200 with k = 128 gives (25600 + 127) / 255 = 100.
        d[x] = (p[2] * k + 127) / 255 | ((p[1] * k + 127) / 255) << 8 | ((p[0] * k + 127) / 255) << 16;
      }
    } else {
      // The library may return fewer rows than asked for; output_scanline moves on by the number
      // delivered and the loop asks for the rest.
      jpeg_read_scanlines(&J.Info, &Rows[y], h - y);
    }
  }
  jpeg_finish_decompress(&J.Info);
  return true;
}
}  // namespace

static void DecodeJpeg(std::string_view Bytes, TDBitmap& Bmp) {
  TJpegDecompress j;
  std::vector<JSAMPROW> rows;
  std::vector<uint8_t> cmyk;
  std::string error;
  if (!DecodeSteps(j, Bytes, Bmp, rows, cmyk, error)) throw EPictureError("JPEG: " + error);
  SizeForDecode(Bmp, int32_t(j.Info.image_width), int32_t(j.Info.image_height), clNone);
  Bmp.Transparent = false;
  rows.resize(size_t(Bmp.Height()));
  for (int32_t y = 0; y < Bmp.Height(); y++) rows[size_t(y)] = reinterpret_cast<JSAMPROW>(Bmp.GetPixelAddr(0, y));
  if (j.Info.out_color_space == JCS_CMYK) cmyk.resize(size_t(Bmp.Width()) * 4);
  if (!DecodeRows(j, Bmp, rows, cmyk, error)) throw EPictureError("JPEG: " + error);
}

namespace {
bool EncodeSteps(TJpegCompress& J, const TDBitmap& Bmp, int32_t Quality, std::vector<uint8_t>& Line, std::string& Error) {
  if (setjmp(J.Err.Jump)) {
    Error = J.Err.Message;
    return false;
  }
  jpeg_mem_dest(&J.Info, &J.Buffer, &J.Size);
  J.Info.image_width = JDIMENSION(Bmp.Width());
  J.Info.image_height = JDIMENSION(Bmp.Height());
  J.Info.input_components = 4;
  J.Info.in_color_space = Bmp.ChangeRB ? JCS_EXT_RGBX : JCS_EXT_BGRX;
  // Needs in_color_space and resets other parameters, so the quality, DCT and Huffman settings
  // follow it.
  jpeg_set_defaults(&J.Info);
  jpeg_set_quality(&J.Info, Quality, TRUE);
  J.Info.dct_method = JDCT_ISLOW;
  J.Info.optimize_coding = TRUE;
  jpeg_start_compress(&J.Info, TRUE);
  while (J.Info.next_scanline < J.Info.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(Bmp.GetPixelAddr(0, int32_t(J.Info.next_scanline)));
    jpeg_write_scanlines(&J.Info, &row, 1);
  }
  jpeg_finish_compress(&J.Info);
  return true;
}
}  // namespace

static void EncodeJpeg(const TDBitmap& Bmp, int32_t Quality, std::string& Out) {
  if (Bmp.Empty() || !Bmp.Data()) throw EPictureError("Picture has no pixels.");
  if (Bmp.Width() > 65500 || Bmp.Height() > 65500) throw EPictureError("Picture is too large.");
  TJpegCompress j;
  std::vector<uint8_t> line;
  std::string error;
  if (!EncodeSteps(j, Bmp, Quality, line, error)) throw EPictureError("JPEG: " + error);
  // jpeg_finish_compress has set Buffer and Size; the bytes are copied before j frees them.
  Out.assign(reinterpret_cast<const char*>(j.Buffer), j.Size);
}

static bool IsJpeg(std::string_view Bytes) { return BeginsWith(Bytes, "\xFF\xD8\xFF"); }

const TPictureCodec JpegCodec = {"JPEG", "JPEG", {"jpg", "jpeg", "jfif"}, true, IsJpeg, DecodeJpeg, EncodeJpeg};
