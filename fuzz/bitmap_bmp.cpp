// Fuzzes our own BMP decoder and the fast BMP reader in front of it.
#include "bitmap_fuzz_common.h"

int ReadBitmapFromBytes(std::string_view F, TDBitmap& Bmp, const std::string& FileName);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzDecode(BmpCodec, Data, Size);
  // The reader's two header complaints open a message (with its sound); they are covered by tests.
  if (Size < 54 || Data[0] != 'B' || Data[1] != 'M') return 0;
  ClearMessageHistory();
  TDBitmap b;
  ReadBitmapFromBytes(std::string_view(reinterpret_cast<const char*>(Data), Size), b, "fuzz.bmp");
  return 0;
}
