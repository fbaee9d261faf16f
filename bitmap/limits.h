// The limits every picture decoder works under: one cap on pixels and on store bytes, checked
// with overflow-safe arithmetic before anything is allocated, and the bounds-checked reader
// through which every byte of outside input is read.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/exceptions.h"

// Largest store SetSize makes (bytes); larger sizes fail and leave the bitmap empty.
uint64_t MaxStoreBytes();

// The decoders' caps: at most MaxPixels pixels and MaxSide pixels in either direction.
struct TPictureLimits {
  uint64_t MaxPixels = uint64_t(1) << 28;  // 268 million pixels, a 1 GiB store
  int32_t MaxSide = 65535;
};
const TPictureLimits& PictureLimits();
// Tests and fuzzers lower the caps.
void SetPictureLimits(const TPictureLimits& Limits);

// Thrown by decoders; the message is the program's text for the user.
class EPictureError : public Exception {
 public:
  using Exception::Exception;
};

// Checks a declared picture size before any allocation: positive, within the caps, and no
// larger than InputBytes can describe at PixelsPerByte (0: no such bound). Throws EPictureError.
void CheckPictureSize(int64_t Width, int64_t Height, uint64_t InputBytes, uint64_t PixelsPerByte);

// Reads outside bytes; every read past the end throws (never "0 at the end").
class TByteReader {
 public:
  explicit TByteReader(std::string_view Bytes) : FBytes(Bytes) {}
  size_t Size() const { return FBytes.size(); }
  size_t Pos() const { return FPos; }
  size_t Left() const { return FBytes.size() - FPos; }
  bool AtEnd() const { return FPos >= FBytes.size(); }
  void Seek(uint64_t Pos) {
    if (Pos > FBytes.size()) Fail();
    FPos = size_t(Pos);
  }
  void Skip(uint64_t Count) {
    if (Count > Left()) Fail();
    FPos += size_t(Count);
  }
  uint8_t U8() {
    if (FPos >= FBytes.size()) Fail();
    return uint8_t(FBytes[FPos++]);
  }
  uint16_t U16LE() { uint16_t a = U8(); return uint16_t(a | U8() << 8); }
  uint16_t U16BE() { uint16_t a = U8(); return uint16_t(a << 8 | U8()); }
  uint32_t U32LE() { uint32_t a = U16LE(); return a | uint32_t(U16LE()) << 16; }
  int32_t I32LE() { return int32_t(U32LE()); }
  // Count bytes at the current position, then moves past them.
  const uint8_t* Take(uint64_t Count) {
    if (Count > Left()) Fail();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(FBytes.data()) + FPos;
    FPos += size_t(Count);
    return p;
  }
  // Bytes at an absolute offset without moving; nullptr when they are not all there.
  const uint8_t* At(uint64_t Offset, uint64_t Count) const {
    if (Offset > FBytes.size() || Count > FBytes.size() - Offset) return nullptr;
    return reinterpret_cast<const uint8_t*>(FBytes.data()) + Offset;
  }
  [[noreturn]] static void Fail() { throw EPictureError("File is truncated."); }

 private:
  std::string_view FBytes;
  size_t FPos = 0;
};

// Overflow-checked arithmetic on sizes and offsets.
inline bool MulOverflows(uint64_t a, uint64_t b, uint64_t& r) { return __builtin_mul_overflow(a, b, &r); }
inline bool AddOverflows(uint64_t a, uint64_t b, uint64_t& r) { return __builtin_add_overflow(a, b, &r); }
