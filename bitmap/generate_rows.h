// Row routines of the generated fills that the compiler does not vectorise well on its own: the
// floor mean of gfFade2x and the per-pixel dithered fades. AVX2 where the machine has it, SSE2
// otherwise; both give the same pixels.
#pragma once
#include <cstdint>
#include <vector>

// gfFade2x: Out[j] = the byte-wise floor mean of a column colour and the row colour, fourth byte 0.
// Both come complemented (NotCol[j] = ~column colour, NotRow = ~row colour): the floor mean is
// the complement of the rounding-up mean of the complements, which is one byte instruction.
void FadeMeanRow(uint32_t* Out, const uint32_t* NotCol, uint32_t NotRow, int32_t N);

// A row copied (a row of a pattern whose rows are all alike, from the cache): AVX2 stores where
// the machine has them.
void CopyGeneratedRow(uint32_t* Out, const uint32_t* In, int32_t N);

// Makes these rows take the SSE2 loops even where AVX2 is there (to test and measure them); false
// goes back to the machine's best.
void UsePlainGeneratedRows(bool Plain);

// The dithered fades: a quotient Q plus one in each colour byte with the probability of that
// byte's remainder, rounded to 1/256. Every fill makes a table of random bytes, seeded through the
// program's generator; each row reads it from a fresh random offset, four bytes per pixel, and
// bytes 0, 1 and 2 of a pixel's four decide its colour bytes against byte thresholds. The table is
// longer than a row by at least a row and 16 KB, so the rows are unrelated windows of it.
class TDitherColumns {
 public:
  // Makes the table for N columns; the program's generator is drawn three times per column.
  void Init(int32_t N);
  // Column J: quotient bytes Q and the chances Remainder[k] / Divisor of one more in byte k.
  void SetColumn(int32_t J, uint32_t Q, const uint64_t (&Remainder)[3], uint64_t Divisor);
  // One row: every column's own quotient and chances.
  void Row(uint32_t* Out);
  // One row with the same quotient and chances in every column.
  void EvenRow(uint32_t* Out, uint32_t Q, const uint64_t (&Remainder)[3], uint64_t Divisor);

  // A pixel's base and thresholds: byte k of the pixel is byte k of Base plus one when the
  // random byte k, read as a signed byte, is below the signed byte k of the returned thresholds.
  // A chance that rounds to a whole one moves into Base; the fourth byte never gains.
  static uint32_t Thresholds(uint32_t& Base, const uint64_t (&Remainder)[3], uint64_t Divisor);

 private:
  // The window of the table the next row reads: 4 × N bytes from a uniformly random offset.
  const int8_t* NextWindow();

  int32_t FN = 0;
  std::vector<int8_t> FNoise;
  uint64_t FOffsets = 0;  // xorshift64 state choosing the rows' offsets
  uint64_t FSpan = 0;     // number of possible offsets
  std::vector<uint32_t> FThr, FBase;
};
