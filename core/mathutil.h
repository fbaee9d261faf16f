// Small integer helpers shared across layers.
#pragma once
#include <cstdint>

// 64-bit division rounded to the nearest, halves away from zero (truncating division underneath).
constexpr int64_t RoundDiv(int64_t n, int64_t d) {
  return n >= 0 ? (n + d / 2) / d : (n - d / 2) / d;
}

// Dynamic arrays grow to the next power of two, at least 8.
constexpr int64_t GrowCapacity(int64_t needed) {
  int64_t c = 8;
  while (c < needed) c *= 2;
  return c;
}
