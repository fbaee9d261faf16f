// Hue wheel, system colour table and HLS lightness changes.
#include "core/colors.h"

#include <algorithm>
#include <cmath>

TRGBA SpectrumColor(int64_t index) {
  int64_t i = index % 1530;
  if (i < 0) i += 1530;
  if (i <= 255) return TRGBA(255, uint8_t(i), 0);
  if (i <= 510) return TRGBA(uint8_t(510 - i), 255, 0);
  if (i <= 765) return TRGBA(0, 255, uint8_t(i - 510));
  if (i <= 1020) return TRGBA(0, uint8_t(1020 - i), 255);
  if (i <= 1275) return TRGBA(uint8_t(i - 1020), 0, 255);
  return TRGBA(255, 0, uint8_t(1530 - i));
}

namespace {
// The classic desktop theme's default system colours, as 0x00BBGGRR.
constexpr TColor kSystemColors[] = {
    0xC8C8C8,  // scroll bar
    0x000000,  // background (desktop)
    0xD1B499,  // active caption
    0xDBCDBF,  // inactive caption
    0xF0F0F0,  // menu
    0xFFFFFF,  // window
    0x646464,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0x000000,  // caption text
    0xB4B4B4,  // active border
    0xFCF7F4,  // inactive border
    0xABABAB,  // app workspace
    0xFF9933,  // highlight
    0xFFFFFF,  // highlight text
    0xF0F0F0,  // button face
    0xA0A0A0,  // button shadow
    0x6D6D6D,  // grey text
    0x000000,  // button text
    0x000000,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x696969,  // 3D dark shadow
    0xE3E3E3,  // 3D light
    0x000000,  // info text
    0xE1FFFF,  // info background
    0x000000,  // (unused)
    0xCC6600,  // hot light
    0xEAD1B9,  // gradient active caption
    0xF2E4D7,  // gradient inactive caption
    0xFF9933,  // menu highlight
    0xF0F0F0,  // menu bar
};
}  // namespace

TColor ColorToRGB(TColor c) {
  if (c == clNone || c == clDefault) return 0;
  if (c < 0) {
    uint32_t idx = uint32_t(c) & 0xFF;
    if (idx < sizeof(kSystemColors) / sizeof(kSystemColors[0])) return kSystemColors[idx];
    return 0;
  }
  return c & 0xFFFFFF;
}

namespace {
double HueToRGB(double m1, double m2, double h) {
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  if (6 * h < 1) return m1 + (m2 - m1) * h * 6;
  if (2 * h < 1) return m2;
  if (3 * h < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
  return m1;
}
}  // namespace

TColor ChangeLightness(TColor color, int delta) {
  TColor c = ColorToRGB(color);
  double r = (c & 0xFF) / 255.0, g = ((c >> 8) & 0xFF) / 255.0, b = ((c >> 16) & 0xFF) / 255.0;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double l = (mx + mn) / 2, h = 0, s = 0;
  if (mx != mn) {
    double d = mx - mn;
    s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (mx == r)
      h = (g - b) / d / 6;
    else if (mx == g)
      h = (2 + (b - r) / d) / 6;
    else
      h = (4 + (r - g) / d) / 6;
    if (h < 0) h += 1;
  }
  double l255 = std::clamp(std::round(l * 255) + delta, 0.0, 255.0);
  l = l255 / 255.0;
  double nr, ng, nb;
  if (s == 0) {
    nr = ng = nb = l;
  } else {
    double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    double m1 = 2 * l - m2;
    nr = HueToRGB(m1, m2, h + 1.0 / 3);
    ng = HueToRGB(m1, m2, h);
    nb = HueToRGB(m1, m2, h - 1.0 / 3);
  }
  auto to8 = [](double v) { return TColor(std::clamp(std::lround(v * 255), 0L, 255L)); };
  return to8(nr) | (to8(ng) << 8) | (to8(nb) << 16);
}

TColor LighterColor(TColor c) { return ChangeLightness(c, 64); }
TColor DarkerColor(TColor c) { return ChangeLightness(c, -64); }
