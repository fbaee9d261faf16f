// Drives random call sequences into the software renderer: drawables of small sizes (their own
// memory or a caller's buffer), colours, element types and coordinates of every kind.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "sgl/sgl.h"

namespace {

// Turns a fuzzer's byte string into a sequence of sgl calls. One byte picks each operation and the
// bytes after it supply the arguments, so equal inputs replay equal sequences. Reading past the
// end yields zeros, which lets a truncated operation finish, and the loop ends because each pass
// consumes at least its operation byte. The renderer's state is global, so it is reset before and
// after the run.
class TReader {
 public:
  TReader(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  bool Done() const { return FPos >= FSize; }
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  uint16_t Word() { return uint16_t(Byte() | (Byte() << 8)); }
  uint32_t Long() { return uint32_t(Word()) | (uint32_t(Word()) << 16); }
  double RawDouble() {
    uint64_t bits = uint64_t(Long()) | (uint64_t(Long()) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// Mostly coordinates near a small picture, some far away, some not numbers at all.
double Coordinate(TReader& r) {
  static const double special[] = {std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   1e300,
                                   -1e300,
                                   268435455.0,
                                   268435457.0,
                                   -268435456.0,
                                   0.5,
                                   1.5,
                                   -0.5,
                                   std::numeric_limits<double>::denorm_min(),
                                   2147483648.0,
                                   -2147483649.0,
                                   1e9,
                                   -1e7};
  uint8_t kind = r.Byte();
  switch (kind % 8) {
    case 0:
    case 1:
    case 2:
    case 3:
      // A signed byte plus a fraction in 256ths covers -128 up to just under 128: 0xFF with
      // fraction byte 0x80 gives -1 + 0.5 = -0.5.
      return int8_t(r.Byte()) + r.Byte() / 256.0;
    case 4:
      return int16_t(r.Word());
    case 5:
      return r.RawDouble();
    case 6:
      // The index follows the table's length, but adding an entry changes which value an existing
      // input selects.
      return special[r.Byte() % (sizeof special / sizeof special[0])];
    default:
      return int32_t(r.Long());
  }
}

// Sizes: small ones, and a few past every limit.
void Size(TReader& r, int32_t& w, int32_t& h) {
  static const int32_t big[][2] = {{16384, 8193}, {INT32_MAX, 2}, {65536, 65536}, {-1, 5}, {0, 0}, {46341, 46341}};
  uint8_t kind = r.Byte();
  if (kind % 16 == 0) {
    const int32_t* s = big[r.Byte() % (sizeof big / sizeof big[0])];
    w = s[0], h = s[1];
    return;
  }
  // Each side falls in -1..64: byte 0 gives -1, 1 gives 0, 65 gives 64 and 66 wraps to -1.
  w = int32_t(r.Byte() % 66) - 1;
  h = int32_t(r.Byte() % 66) - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TReader r(data, size);
  // Callers' buffers live until every drawable is released. Some start off a word boundary:
  // a caller's pixels need not be aligned.
  std::vector<std::unique_ptr<uint8_t[]>> buffers;
  auto callerBuffer = [&](int32_t w, int32_t h, uint8_t shift) -> void* {
    // The product is taken in 64 bits because 65536 x 65536 does not fit in 32. The limit admits
    // the largest small size, 64 x 64; every entry of the big table gets nullptr.
    if (w <= 0 || h <= 0 || int64_t(w) * h > 64 * 64) return nullptr;
    size_t bytes = 4 * size_t(w) * size_t(h), offset = shift % 4;
    buffers.push_back(std::make_unique<uint8_t[]>(bytes + offset));
    // For w = 3, h = 2, shift = 5 there are 24 bytes at offset 1, and the result points 13 bytes
    // in, at the last 12-byte row.
    return buffers.back().get() + offset + bytes - 4 * size_t(w);  // the top row of a bottom-up picture
  };
  sglReleaseAll();
  sglTolerance = 1.0;
  sglClampSplines = true;
  while (!r.Done()) {
    uint8_t op = r.Byte();
    switch (op % 20) {
      case 0: {
        int32_t w, h;
        Size(r, w, h);
        sglUseDrawable(sglNewDrawable(w, h, nullptr));
        break;
      }
      case 1: {
        int32_t w, h;
        Size(r, w, h);
        sglUseDrawable(sglNewDrawable(w, h, callerBuffer(w, h, r.Byte())));
        break;
      }
      case 2: {
        int32_t id = int32_t(r.Byte() % 12) - 2, w, h;
        Size(r, w, h);
        uint8_t kind = r.Byte();
        // The low bit chooses the caller's memory and the remaining bits shift it: kind 7 gives a
        // buffer at offset 3.
        sglResizeDrawable(id, w, h, (kind & 1) ? callerBuffer(w, h, kind >> 1) : nullptr);
        break;
      }
      case 3:
        sglUseDrawable(int32_t(r.Byte() % 12) - 2);
        break;
      case 4:
        sglFreeDrawable(int32_t(r.Byte() % 12) - 2);
        break;
      case 5:
        sglFillBuffer(r.Byte(), r.Byte(), r.Byte(), r.Byte());
        break;
      case 6:
        sglSetColor(TColor(r.Long()));
        break;
      case 7:
      case 8:
        // When the first byte is 15 modulo 16 the second goes through unreduced, so values beyond
        // the element types occur too.
        sglBegin(sglEElementType(r.Byte() % 16 == 15 ? r.Byte() : r.Byte() % sglElementTypeCount));
        break;
      case 9: {
        static const double tolerances[] = {1.0, 0.0, -1.0, 0.25, 1e-300, 4.0,
                                            std::numeric_limits<double>::quiet_NaN(),
                                            std::numeric_limits<double>::infinity()};
        // The 8 is the table's length and must change with it.
        sglTolerance = tolerances[r.Byte() % 8];
        break;
      }
      case 10:
        sglClampSplines = !sglClampSplines;
        break;
      case 11:
        sglEnd();
        break;
      case 12:
        if (r.Byte() % 8 == 0) sglReleaseAll();
        break;
      default: {
        // Read before the call because C++ leaves the order of argument evaluation open; x must
        // take its bytes ahead of y under any compiler.
        double x = Coordinate(r);
        sglVertex2(x, Coordinate(r));
        break;
      }
    }
  }
  // The input can run out between sglBegin and sglEnd.
  sglEnd();
  sglReleaseAll();
  sglTolerance = 1.0;
  sglClampSplines = true;
  return 0;
}
