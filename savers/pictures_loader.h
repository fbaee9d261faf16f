// Reading the slideshow's pictures off the main thread: the file is read and decoded on a
// worker, reduced to at most 1024 × 1024 and turned into OpenGL byte order there, and handed to
// the saver when it is complete, so that no frame waits for a decoder.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "bitmap/dbitmap.h"

// A picture ready for the texture upload, or the reason it could not be read.
struct TLoadedPicture {
  std::string FileName;
  std::unique_ptr<TDBitmap> Bitmap;  // R, G, B bytes, at most 1024 × 1024; null on failure
  int32_t OriginalWidth = 0, OriginalHeight = 0;
  std::string Error;                 // the message for the log when Bitmap is null
};

// Picture files above this size are not read (no picture the decoders accept needs more).
inline constexpr int64_t MaxPictureFileBytes = int64_t(1) << 30;

// The size a picture of Width × Height is shown at: both sides halved together until neither is
// above 1024, each side kept at least 1 (a 1 × 30000 strip becomes 1 × 937, not 0 × 937).
void GLTextureSize(int32_t Width, int32_t Height, int32_t& TextureWidth, int32_t& TextureHeight);

// Reads and prepares one picture. It asks and reports nothing (the caller logs Error), so it may
// run on any thread. Only regular files are read. A JPEG much larger than its texture is decoded
// at 1/2, 1/4 or 1/8 of its size by the library, then reduced like every other picture.
TLoadedPicture ReadPictureForGL(const std::string& FileName);

// One picture read at a time on a worker thread.
class TPictureLoader {
 public:
  TPictureLoader() = default;
  ~TPictureLoader();  // waits for a running read
  TPictureLoader(const TPictureLoader&) = delete;
  TPictureLoader& operator=(const TPictureLoader&) = delete;

  // Starts reading FileName; a read still running is waited for and its result dropped.
  void Start(const std::string& FileName);
  // A read was started and its result not taken yet.
  bool Pending() const { return FStarted; }
  // The started read has finished.
  bool Ready() const { return FStarted && FDone.load(std::memory_order_acquire); }
  // The result of the started read, waiting for it when it is still running.
  TLoadedPicture Take();

 private:
  std::thread FThread;
  std::atomic<bool> FDone{false};
  bool FStarted = false;
  TLoadedPicture FResult;
};
