// Shared set-up of the bitmap fuzzers: small caps so each input runs fast, messages silenced.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bitmap/codec.h"
#include "bitmap/limits.h"
#include "services/messages.h"

inline void BitmapFuzzSetup() {
  static bool done = [] {
    SetPictureLimits({uint64_t(1) << 16, 2048});
    SetMessagePresenter([](size_t Index) { return Index; });
    return true;
  }();
  (void)done;
}

// Decodes with one codec, then touches every pixel so that a wrong store shows up.
inline void FuzzDecode(const TPictureCodec& Codec, const uint8_t* Data, size_t Size) {
  BitmapFuzzSetup();
  TDBitmap b;
  try {
    Codec.Decode(std::string_view(reinterpret_cast<const char*>(Data), Size), b);
  } catch (const Exception&) {
    return;
  }
  uint32_t sum = 0;
  for (int32_t y = 0; y < b.Height(); y++)
    for (int32_t x = 0; x < b.Width(); x++) sum += b.GetPixelAddr(x, y)->Value;
  volatile uint32_t sink = sum;
  (void)sink;
}
