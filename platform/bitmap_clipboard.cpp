// Pictures to the clipboard through FLTK (which offers them as an image to other programs).
#include <vector>

#include <FL/Fl.H>
#include <FL/x.H>

#include "platform/platform.h"

bool CopyPictureToClipboard(int Width, int Height, const uint8_t* RGB, int Stride) {
  // FLTK ends the process when it cannot open the display: ask our own check first.
  if (!HasDisplay() || Width <= 0 || Height <= 0 || !RGB) return false;
  fl_open_display();
  std::vector<unsigned char> packed(size_t(Width) * Height * 3);
  for (int y = 0; y < Height; y++)
    std::copy(RGB + ptrdiff_t(y) * Stride, RGB + ptrdiff_t(y) * Stride + Width * 3, packed.begin() + ptrdiff_t(y) * Width * 3);
  Fl::copy_image(packed.data(), Width, Height, 1);
  return true;
}
