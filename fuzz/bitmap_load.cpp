// Fuzzes the load path every picture file takes (the codec chosen by an extension from the first
// byte, then by the content), with the bitmap kept in R, G, B order half of the time.
#include <string>

#include "bitmap_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const char* const kExt[] = {"bmp", "jpg", "jpeg", "jfif", "gif", "png", "ppm", "tga", "tif", "tiff", "ico", "xyz"};
  if (Size < 1) return 0;
  BitmapFuzzSetup();
  TDBitmap b;
  b.ChangeRB = Data[0] & 0x80;
  if (b.LoadFromMemory(std::string_view(reinterpret_cast<const char*>(Data + 1), Size - 1), kExt[(Data[0] & 0x7F) % 12])) {
    // The loaded picture must be usable: resample it and read it back.
    TDBitmap small;
    small.Resize(7, 5, &b);
    volatile uint32_t sink = small.Empty() ? 0 : small.GetPixelAddr(6, 4)->Value;
    (void)sink;
  }
  return 0;
}
