// An animated GIF written frame by frame: each frame quantised to 256 colours with
// libimagequant (Floyd–Steinberg dithering), looping forever.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TFile;

class TAnimatedGif {
 public:
  TAnimatedGif() = default;
  ~TAnimatedGif();
  TAnimatedGif(const TAnimatedGif&) = delete;
  TAnimatedGif& operator=(const TAnimatedGif&) = delete;

  // Starts the file as a new file in its folder (false with Error when it cannot be written);
  // Close renames it to FileName, replacing whatever stood there (a link itself, never the file
  // it points to). A file that was not closed without error never reaches FileName.
  bool Open(const std::string& FileName, int Width, int Height, std::string& Error);
  // One frame of Width × Height pixels, rows top-down, bytes R, G, B, A; Delay in hundredths.
  bool AddFrame(const std::vector<uint8_t>& RGBA, int DelayCs, std::string& Error);
  bool Close(std::string& Error);

 private:
  void* FFile = nullptr;
  std::unique_ptr<TFile> FOut;
  bool FWriteFailed = false;
  std::pair<TFile*, bool*> FSink{nullptr, nullptr};
  int FWidth = 0, FHeight = 0;
  bool FFirst = true;
};
