// Shared by the renderer tests: a fresh library state per test, a small drawable of its own,
// vertices given in pixel coordinates, and pixel pictures to compare with.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sgl/sgl.h"

class SglTest : public ::testing::Test {
 protected:
  void SetUp() override { sglReleaseAll(); }
  void TearDown() override { sglReleaseAll(); }

  // Makes a black W x H drawable of the library's own memory current.
  int32_t Make(int32_t W, int32_t H) {
    FW = W;
    FH = H;
    int32_t id = sglNewDrawable(W, H, nullptr);
    EXPECT_GE(id, 0);
    sglUseDrawable(id);
    sglFillBuffer(0, 0, 0, 0);
    return id;
  }

  // A vertex at pixel (px, py): the world y axis runs the other way from the pixel rows.
  void V(double px, double py) { sglVertex2(px, FH - py); }

  // A colour given as pixel bytes blue, green, red (alpha 0), set as a platform colour.
  static void SetBGR(uint8_t b, uint8_t g, uint8_t r) { sglSetColor(TColor(r) | (TColor(g) << 8) | (TColor(b) << 16)); }

  static uint32_t Pixel(int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, sglCurrent._frameBuffer + 4 * x + sglCurrent._ByteX * y, 4);
    return v;
  }

  // The pixels by row, row 0 first: '.' for black, '#' for anything else.
  std::vector<std::string> Picture() const {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < FH; ++y) {
      std::string r;
      for (int32_t x = 0; x < FW; ++x) r += Pixel(x, y) ? '#' : '.';
      rows.push_back(r);
    }
    return rows;
  }

  int32_t Lit() const {
    int32_t n = 0;
    for (int32_t y = 0; y < FH; ++y)
      for (int32_t x = 0; x < FW; ++x) n += Pixel(x, y) != 0;
    return n;
  }

  std::vector<uint32_t> Words() const {
    std::vector<uint32_t> w;
    for (int32_t y = 0; y < FH; ++y)
      for (int32_t x = 0; x < FW; ++x) w.push_back(Pixel(x, y));
    return w;
  }

  int32_t FW = 0, FH = 0;
};
