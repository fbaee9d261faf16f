// Picture reading for the slideshow: whole-file read without questions, decoding through the
// bitmap's codec table (JPEG through libjpeg-turbo's scaled decoding when much larger than the
// texture), reduction and the OpenGL byte order, on a worker thread.
#include "savers/pictures_loader.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <jpeglib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <exception>
#include <vector>

#include "bitmap/codec.h"
#include "bitmap/jpegdecompress.h"
#include "core/strings.h"
#include "platform/platform.h"

namespace {
// How much lower than the frames the worker runs (a nice value, 0 … 19).
constexpr int WorkerNice = 10;

std::string ExtensionOf(const std::string& FileName) {
  size_t slash = FileName.find_last_of('/'), dot = FileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return LowerCaseAscii(FileName.substr(dot + 1));
}

struct TFd {
  int Fd;
  ~TFd() {
    if (Fd >= 0) close(Fd);
  }
};

// The whole file, or false with the reason. Opened without blocking so that a pipe put in a
// picture's place cannot hold the worker.
bool ReadFileBytes(const std::string& FileName, std::string& Bytes, std::string& Error) {
  TFd f{open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (f.Fd < 0) {
    Error = "Error Code " + std::to_string(errno) + " - " + SystemErrorText(errno);
    return false;
  }
  struct stat st;
  if (fstat(f.Fd, &st) != 0) {
    Error = "Error Code " + std::to_string(errno) + " - " + SystemErrorText(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    Error = "Not a picture file.";
    return false;
  }
  if (st.st_size > MaxPictureFileBytes) {
    Error = "Picture is too large.";
    return false;
  }
  Bytes.resize(size_t(st.st_size));
  size_t done = 0;
  while (done < Bytes.size()) {
    ssize_t r = read(f.Fd, Bytes.data() + done, Bytes.size() - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      Error = "Error Code " + std::to_string(errno) + " - " + SystemErrorText(errno);
      return false;
    }
    if (r == 0) break;  // shorter than it was a moment ago
    done += size_t(r);
  }
  Bytes.resize(done);
  return true;
}

// ---- Scaled JPEG decoding -------------------------------------------------------------------
// The steps that may jump, free of objects with destructors.
bool JpegHeader(TJpegDecompress& J, std::string_view Bytes, std::string& Error) {
  if (setjmp(J.Err.Jump)) {
    Error = J.Err.Message;
    return false;
  }
  jpeg_mem_src(&J.Info, reinterpret_cast<const unsigned char*>(Bytes.data()), Bytes.size());
  jpeg_read_header(&J.Info, TRUE);
  return true;
}
bool JpegStart(TJpegDecompress& J, unsigned Denominator, std::string& Error) {
  if (setjmp(J.Err.Jump)) {
    Error = J.Err.Message;
    return false;
  }
  J.Info.scale_num = 1;
  J.Info.scale_denom = Denominator;
  J.Info.out_color_space = JCS_EXT_RGBX;  // OpenGL's order straight away
  jpeg_start_decompress(&J.Info);
  return true;
}
bool JpegRows(TJpegDecompress& J, JSAMPROW* Rows, std::string& Error) {
  if (setjmp(J.Err.Jump)) {
    Error = J.Err.Message;
    return false;
  }
  const JDIMENSION h = J.Info.output_height;
  while (J.Info.output_scanline < h) jpeg_read_scanlines(&J.Info, &Rows[J.Info.output_scanline], h - J.Info.output_scanline);
  jpeg_finish_decompress(&J.Info);
  return true;
}

// Decodes a JPEG at the smallest of 1/8, 1/4, 1/2 that still covers the texture size. False
// (and nothing set) when the picture needs no scaling or is not one this path handles (CMYK):
// the codec table's decoder then reads it whole.
bool DecodeScaledJpeg(std::string_view Bytes, TLoadedPicture& R) {
  TJpegDecompress j;
  std::string error;
  if (!JpegHeader(j, Bytes, error)) return false;
  if (j.Info.jpeg_color_space == JCS_CMYK || j.Info.jpeg_color_space == JCS_YCCK) return false;
  const int64_t W = j.Info.image_width, H = j.Info.image_height;
  // The same bound on the declared size as the codec's: a block of 64 pixels needs a few bits.
  CheckPictureSize(W, H, Bytes.size(), 1024);
  int32_t tw, th;
  GLTextureSize(int32_t(W), int32_t(H), tw, th);
  unsigned denom = 1;
  for (unsigned d : {8u, 4u, 2u})
    if ((W + d - 1) / d >= tw && (H + d - 1) / d >= th) {
      denom = d;
      break;
    }
  if (denom == 1) return false;
  if (!JpegStart(j, denom, error)) throw EPictureError("JPEG: " + error);
  auto bmp = std::make_unique<TDBitmap>();
  SizeForDecode(*bmp, int32_t(j.Info.output_width), int32_t(j.Info.output_height), clNone);
  std::vector<JSAMPROW> rows(size_t(bmp->Height()));
  for (int32_t y = 0; y < bmp->Height(); ++y) rows[size_t(y)] = reinterpret_cast<JSAMPROW>(bmp->GetPixelAddr(0, y));
  if (!JpegRows(j, rows.data(), error)) throw EPictureError("JPEG: " + error);
  if (bmp->Width() != tw || bmp->Height() != th) bmp->Resize(uint32_t(tw), uint32_t(th));
  R.OriginalWidth = int32_t(W);
  R.OriginalHeight = int32_t(H);
  R.Bitmap = std::move(bmp);
  return true;
}
}  // namespace

void GLTextureSize(int32_t Width, int32_t Height, int32_t& TextureWidth, int32_t& TextureHeight) {
  int32_t w = std::max(Width, 1), h = std::max(Height, 1);
  while (w > 1024 || h > 1024) w = std::max(w / 2, 1), h = std::max(h / 2, 1);
  TextureWidth = w;
  TextureHeight = h;
}

TLoadedPicture ReadPictureForGL(const std::string& FileName) {
  TLoadedPicture r;
  r.FileName = FileName;
  try {
    std::string bytes;
    if (!ReadFileBytes(FileName, bytes, r.Error)) return r;
    const std::string ext = ExtensionOf(FileName);
    const TPictureCodec* codec = FindPictureCodec(ext);
    if (codec == FindPictureCodec("jpg") && DecodeScaledJpeg(bytes, r)) return r;
    auto bmp = std::make_unique<TDBitmap>();
    DecodePicture(bytes, codec, *bmp);  // by the signature when the extension's decoder refuses
    if (bmp->Empty()) throw EPictureError("Picture has no pixels.");
    r.OriginalWidth = bmp->Width();
    r.OriginalHeight = bmp->Height();
    int32_t tw, th;
    GLTextureSize(bmp->Width(), bmp->Height(), tw, th);
    if (tw != bmp->Width() || th != bmp->Height()) bmp->Resize(uint32_t(tw), uint32_t(th));
    bmp->SetFullRect();
    bmp->SwapRB();
    r.Bitmap = std::move(bmp);
  } catch (const std::bad_alloc&) {
    r.Bitmap.reset();
    r.Error = "Not enough memory for the picture.";
  } catch (const std::exception& e) {
    r.Bitmap.reset();
    r.Error = e.what();
  }
  return r;
}

TPictureLoader::~TPictureLoader() {
  if (FThread.joinable()) FThread.join();
}

void TPictureLoader::Start(const std::string& FileName) {
  if (FThread.joinable()) FThread.join();
  FResult = TLoadedPicture{};
  FDone.store(false, std::memory_order_relaxed);
  FStarted = true;
  FThread = std::thread([this, FileName] {
    // Behind the frames: where the cores are busy, the decode waits rather than a frame. (Linux
    // keeps a nice value per thread; failing to lower it changes nothing else.)
    if (setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), WorkerNice) != 0) {
    }
    TLoadedPicture r = ReadPictureForGL(FileName);
    FResult = std::move(r);
    FDone.store(true, std::memory_order_release);
  });
}

TLoadedPicture TPictureLoader::Take() {
  if (FThread.joinable()) FThread.join();
  FStarted = false;
  return std::move(FResult);
}
