// Small helpers shared by the bitmap tests: reading and setting pixels as 0x00BBGGRR colours.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bitmap/dbitmap.h"

inline uint32_t Px(const TDBitmap& B, int X, int Y) { return B.GetPixelAddr(X, Y)->Value; }
inline uint32_t Rgb(const TDBitmap& B, int X, int Y) {  // as a platform colour 0x00BBGGRR
  uint32_t v = Px(B, X, Y) & 0xFFFFFF;
  return B.ChangeRB ? v : ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}
inline void SetRgb(TDBitmap& B, int X, int Y, uint32_t C) { B.GetPixelAddr(X, Y)->Value = B.ColorToRGBStack(TColor(C)).Value; }
// A picture with a different colour in every pixel.
inline void FillPattern(TDBitmap& B, int W, int H, uint32_t Seed = 1) {
  B.SetSize(W, H, clBlack);
  uint32_t s = Seed;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      s = s * 1664525u + 1013904223u;
      B.GetPixelAddr(x, y)->Value = s >> 8;
    }
}
