// Procedural application icon, antialiased by 4 × 4 supersampling.
#include "core/appicon.h"

#include <algorithm>
#include <cmath>

#include "core/colors.h"

std::vector<uint32_t> DrawApplicationIcon(int Size) {
  std::vector<uint32_t> px(size_t(Size) * size_t(Size), 0);
  const double c = Size / 2.0, r = Size / 2.0 - 0.5;
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x) {
      double a = 0, rs = 0, gs = 0, bs = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          double fx = x + (sx + 0.5) / 4 - c, fy = y + (sy + 0.5) / 4 - c;
          double d = std::sqrt(fx * fx + fy * fy);
          if (d > r) continue;
          // Disc: hue runs from violet at the top to orange at the bottom, darker at the rim.
          TRGBA h = SpectrumColor(int64_t(1300 + (fy / r + 1) * 0.5 * 480) % 1530);
          double shade = 0.55 + 0.45 * (1 - d / r);
          double cr = h.R * shade, cg = h.G * shade, cb = h.B * shade;
          // White ring near the rim.
          if (d > r - 1.6) cr = cg = cb = 255;
          // Four-pointed sparkle in the centre.
          double ax = std::fabs(fx), ay = std::fabs(fy);
          double star = std::max(0.0, 1 - (std::sqrt(ax) + std::sqrt(ay)) / std::sqrt(r * 0.62));
          double glow = std::min(1.0, star * 3);
          cr += (255 - cr) * glow;
          cg += (255 - cg) * glow;
          cb += (255 - cb) * glow;
          a += 1;
          rs += cr;
          gs += cg;
          bs += cb;
        }
      if (a == 0) continue;
      uint32_t A = uint32_t(std::lround(a / 16 * 255));
      uint32_t R = uint32_t(std::lround(rs / a)), G = uint32_t(std::lround(gs / a)), B = uint32_t(std::lround(bs / a));
      px[size_t(y) * size_t(Size) + size_t(x)] = (A << 24) | (R << 16) | (G << 8) | B;
    }
  return px;
}
