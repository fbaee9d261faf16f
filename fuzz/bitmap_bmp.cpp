// Fuzzes our own BMP decoder: the branch for the common files and the complete decoder behind it.
#include "bitmap_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzDecode(BmpCodec, Data, Size);
  return 0;
}
