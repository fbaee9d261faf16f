// Fuzzes our own TGA decoder.
#include "bitmap_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzDecode(TgaCodec, Data, Size);
  return 0;
}
