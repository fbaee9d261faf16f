// Colour changes over a rectangle or the clip window: replacing colours, tinting grey pixels,
// noise, and brightness, contrast, gamma and grey adjustment through per-channel tables.
#include <algorithm>
#include <cmath>

#include "bitmap/dbitmap.h"
#include "core/random.h"

namespace {
uint32_t* RowOf(const TDBitmap& B, int32_t Y) { return reinterpret_cast<uint32_t*>(B.GetPixelAddr(0, Y)); }
constexpr uint32_t kColour = 0x00FFFFFFu;
}  // namespace

int64_t TDBitmap::ChangeColor(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor From, TColor To) {
  if (From == clNone || To == clNone || !Clip(X1, Y1, X2, Y2)) return 0;
  const uint32_t f = ColorToRGBStack(From).Value, t = ColorToRGBStack(To).Value;
  int64_t n = 0;
  for (int32_t y = Y1; y <= Y2; y++) {
    uint32_t* p = RowOf(*this, y);
    for (int32_t x = X1; x <= X2; x++)
      if ((p[x] & kColour) == f) p[x] = (p[x] & ~kColour) | t, n++;
  }
  return n;
}

int64_t TDBitmap::ChangeColor2(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor From1, TColor To1, TColor From2,
                               TColor To2) {
  if (!Clip(X1, Y1, X2, Y2)) return 0;
  // Both replacements look at the original colour, so exchanging two colours works.
  const bool use1 = From1 != clNone && To1 != clNone, use2 = From2 != clNone && To2 != clNone;
  const uint32_t f1 = ColorToRGBStack(From1).Value, t1 = ColorToRGBStack(To1).Value;
  const uint32_t f2 = ColorToRGBStack(From2).Value, t2 = ColorToRGBStack(To2).Value;
  int64_t n = 0;
  for (int32_t y = Y1; y <= Y2; y++) {
    uint32_t* p = RowOf(*this, y);
    for (int32_t x = X1; x <= X2; x++) {
      uint32_t c = p[x] & kColour;
      if (use1 && c == f1)
        p[x] = (p[x] & ~kColour) | t1, n++;
      else if (use2 && c == f2)
        p[x] = (p[x] & ~kColour) | t2, n++;
    }
  }
  return n;
}

void TDBitmap::ChangeBW(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor C) {
  if (C == clNone || !Clip(X1, Y1, X2, Y2)) return;
  const uint32_t c = ColorToRGBStack(C).Value;
  // The tinted colour of every grey level, rounded to nearest.
  uint32_t tint[256];
  for (uint32_t g = 0; g < 256; g++) {
    tint[g] = 0;
    for (int k = 0; k < 24; k += 8) tint[g] |= ((((c >> k) & 255) * g + 127) / 255) << k;
  }
  for (int32_t y = Y1; y <= Y2; y++) {
    uint32_t* p = RowOf(*this, y);
    for (int32_t x = X1; x <= X2; x++) {
      uint32_t v = p[x], g = v & 255;
      if (((v >> 8) & 255) == g && ((v >> 16) & 255) == g) p[x] = (v & ~kColour) | tint[g];
    }
  }
}

void TDBitmap::Rand(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Amount) {
  Amount = std::clamp(Amount, 0, 255);
  if (Amount == 0 || !Clip(X1, Y1, X2, Y2)) return;
  const bool keyed = Transparent;
  const uint32_t key = keyed ? ColorToRGBStack(TransparentColor).Value : 0;
  for (int32_t y = Y1; y <= Y2; y++) {
    uint32_t* p = RowOf(*this, y);
    for (int32_t x = X1; x <= X2; x++) {
      uint32_t v = p[x];
      if (keyed && (v & kColour) == key) continue;
      uint32_t out = v & ~kColour;
      for (int k = 0; k < 24; k += 8) {
        int32_t b = int32_t((v >> k) & 255) + int32_t(RandomM(Amount));
        out |= uint32_t(std::clamp(b, 0, 255)) << k;
      }
      // Noise that happens to land on the key colour would vanish; nudge it off.
      if (keyed && (out & kColour) == key) out ^= 1;
      p[x] = out;
    }
  }
}

void TDBitmap::Colors(int32_t Brightness, int32_t Contrast, double Gamma, TGreyMode Grey, uint8_t Channels) {
  int32_t minX, minY, maxX, maxY;
  if (!ClipBox(minX, minY, maxX, maxY)) return;
  Brightness = std::clamp(Brightness, -255, 255);
  Contrast = std::clamp(Contrast, -100, 100);
  if (!(Gamma > 0) || !std::isfinite(Gamma)) Gamma = 1;
  // One table for every byte value: brightness, then contrast about 127.5, then gamma.
  uint8_t table[256];
  const double gain = Contrast >= 0 ? (Contrast == 100 ? 1e6 : 100.0 / (100 - Contrast)) : (100.0 + Contrast) / 100;
  for (int v = 0; v < 256; v++) {
    double x = v + Brightness;
    x = (x - 127.5) * gain + 127.5;
    x = std::clamp(x, 0.0, 255.0);
    if (Gamma != 1) x = 255 * std::pow(x / 255, 1 / Gamma);
    table[v] = uint8_t(std::clamp(std::lround(x), 0L, 255L));
  }
  // The channel switches name red, green and blue; the bytes hold them in the bitmap's order.
  const int redShift = ChangeRB ? 0 : 16, blueShift = ChangeRB ? 16 : 0;
  bool apply[3];
  apply[redShift / 8] = Channels & chRed;
  apply[1] = Channels & chGreen;
  apply[blueShift / 8] = Channels & chBlue;
  for (int32_t y = minY; y <= maxY; y++) {
    uint32_t* p = RowOf(*this, y);
    for (int32_t x = minX; x <= maxX; x++) {
      uint32_t v = p[x];
      uint32_t b[3] = {v & 255, (v >> 8) & 255, (v >> 16) & 255};
      if (Grey == gmGrey) {
        // Luma with the red and blue weights placed by the byte order.
        uint32_t r = b[redShift / 8], g = b[1], bl = b[blueShift / 8];
        uint32_t l = (299 * r + 587 * g + 114 * bl + 500) / 1000;
        b[0] = b[1] = b[2] = l;
      }
      uint32_t out = v & ~kColour;
      for (int k = 0; k < 3; k++) out |= uint32_t(apply[k] ? table[b[k]] : b[k]) << (8 * k);
      p[x] = out;
    }
  }
}
