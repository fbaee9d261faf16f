// An OpenGL context without any display: an EGL pbuffer on Mesa's surfaceless platform.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <cstddef>
#include <vector>

#include "core/types.h"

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
  // Reads the frame as rows of true-colour window pixels (see ReadFrameWindowPixels).
  void ReadWindowPixels(std::vector<uint32_t>& Pixels, bool TurnOver = true) const;
  // Whether the driver writes rows top-down as it reads them (GL_MESA_pack_invert); the context
  // must be current.
  bool CanReadTopDown() const;
  // Reads the frame as true-colour window pixels straight into Rows, top-down, Stride bytes apart
  // (at least Width words, a whole number of words), the fourth byte as drawn; false, with
  // nothing read, where CanReadTopDown is false. With Part (top left origin, exclusive ends,
  // inside the frame) only that part is read, into its own place among the rows.
  bool ReadWindowPixelsInto(uint32_t* Rows, ptrdiff_t Stride, const TRect* Part = nullptr) const;
  // Reads Count rows of the frame from row Top (rows counted top-down) as true-colour window
  // pixels straight into Rows, top-down, Stride bytes apart (at least Width words, a whole number
  // of words), the fourth byte as drawn; false, with nothing read, where CanReadTopDown is false
  // or the rows are not all inside the frame.
  bool ReadWindowRowsInto(uint32_t* Rows, ptrdiff_t Stride, int Top, int Count) const;

  static constexpr int MaxSize = 4096;

 private:
  // The rectangle R of the frame (top left origin) into rows from To, top-down, Stride apart.
  bool ReadRectInto(char* To, ptrdiff_t Stride, const TRect& R) const;
  bool FValid = false;
  std::string FError;
  int FWidth = 0, FHeight = 0;
  void* FDisplay = nullptr;
  void* FContext = nullptr;
  void* FSurface = nullptr;
  void* FConfig = nullptr;
};

// Read the W × H pixels at the lower left of the current OpenGL read buffer as rows top-down,
// into the vector itself (the rows are turned over in place: no second frame-sized buffer).
// As bytes R, G, B, A:
void ReadFrameRGBA(int W, int H, std::vector<uint8_t>& RGBA);
// As the words of a true-colour X picture, 0xFFRRGGBB. The driver keeps its pixels in this order,
// so they are copied out without a conversion. Without TurnOver the rows stay as OpenGL keeps
// them (bottom-up) and the fourth byte as drawn: for a caller that turns them over as it copies.
void ReadFrameWindowPixels(int W, int H, std::vector<uint32_t>& Pixels, bool TurnOver = true);
