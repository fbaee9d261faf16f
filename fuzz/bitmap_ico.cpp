// Fuzzes our own ICO decoder.
#include "bitmap_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzDecode(IcoCodec, Data, Size);
  return 0;
}
