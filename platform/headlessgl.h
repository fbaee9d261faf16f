// An OpenGL context without any display: an EGL pbuffer on Mesa's surfaceless platform.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class THeadlessGL {
 public:
  // Creates a Width × Height RGBA pbuffer with a depth buffer (at most 4096 × 4096) and makes it
  // current. Check Valid(); Error() says why it failed.
  THeadlessGL(int Width, int Height);
  ~THeadlessGL();
  THeadlessGL(const THeadlessGL&) = delete;
  THeadlessGL& operator=(const THeadlessGL&) = delete;

  bool Valid() const { return FValid; }
  const std::string& Error() const { return FError; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool MakeCurrent();
  // A new pbuffer of another size for the same context: textures and display lists stay.
  bool Resize(int Width, int Height);
  // Reads the frame as rows top-down, each pixel R, G, B, A.
  void ReadPixels(std::vector<uint8_t>& RGBA) const;

  static constexpr int MaxSize = 4096;

 private:
  bool FValid = false;
  std::string FError;
  int FWidth = 0, FHeight = 0;
  void* FDisplay = nullptr;
  void* FContext = nullptr;
  void* FSurface = nullptr;
  void* FConfig = nullptr;
};
