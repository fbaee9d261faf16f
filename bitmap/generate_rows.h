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

// Makes these rows take the SSE2 loops even where AVX2 is there (to test and measure them); false
// goes back to the machine's best.
void UsePlainGeneratedRows(bool Plain);

// The dithered fades: a quotient Q plus one in each colour byte with the probability of that
// byte's remainder. Every column has its own xorshift64 generator, stepped once per row; its
// bits 0..15, 16..31 and 32..47 decide bytes 0, 1 and 2 against 16-bit thresholds. The columns'
// generators and thresholds are kept in blocks of eight in the order the vector loops read them.
class TDitherColumns {
 public:
  // Seeds N columns through the program's generator (three draws per column).
  void Init(int32_t N);
  // Column J: quotient bytes Q and the chances Remainder[k] / Divisor of one more in byte k.
  void SetColumn(int32_t J, uint32_t Q, const uint64_t (&Remainder)[3], uint64_t Divisor);
  // One row: every column's own quotient and chances.
  void Row(uint32_t* Out);
  // One row with the same quotient and chances in every column.
  void EvenRow(uint32_t* Out, uint32_t Q, const uint64_t (&Remainder)[3], uint64_t Divisor);

  // The four 16-bit comparison words of a column (bytes 0..2, the fourth never adds).
  static uint64_t Thresholds(const uint64_t (&Remainder)[3], uint64_t Divisor);
  // Where column J sits in the state and threshold arrays.
  int32_t Slot(int32_t J) const;

 private:
  int32_t FN = 0;
  std::vector<uint64_t> FState, FThr;
  std::vector<uint32_t> FQ;
};
