// Generates the splash logo "Logo.png": the application icon large, the product name and the
// version on a dark hue gradient. Run at build time: gen_logo <Graphics folder>.
#include <cstdio>
#include <string>

#include "bitmap/dbitmap.h"
#include "core/appicon.h"
#include "core/colors.h"
#include "core/version.h"
#include "platform/glyphfont.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gen_logo <folder>\n");
    return 2;
  }
  const int W = 480, H = 200;
  TDBitmap logo;
  logo.SetSize(W, H, clBlack);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // The hue argument runs from 1100 at the left edge to 1499 at x = 479.
      TRGBA hue = SpectrumColor(1100 + x * 400 / W);
      // Darker towards the bottom: 0.40 in the top row, about 0.18 in the last.
      double shade = 0.18 + 0.22 * (1.0 - double(y) / H);
      auto* p = reinterpret_cast<uint8_t*>(logo.GetPixelAddr(x, y));
      p[0] = uint8_t(hue.B * shade);
      p[1] = uint8_t(hue.G * shade);
      p[2] = uint8_t(hue.R * shade);
    }
  std::vector<uint32_t> icon = DrawApplicationIcon(144);
  for (int y = 0; y < 144; ++y)
    for (int x = 0; x < 144; ++x) {
      uint32_t s = icon[size_t(y) * 144 + size_t(x)];
      unsigned a = s >> 24;
      // 28 rows above and below centre the 144 pixel icon in the height of 200.
      auto* p = reinterpret_cast<uint8_t*>(logo.GetPixelAddr(24 + x, 28 + y));
      const unsigned src[3] = {s & 0xFF, (s >> 8) & 0xFF, (s >> 16) & 0xFF};
      // Blends by the icon's alpha: 0 keeps the background, 255 replaces it. A background of 100
      // under 200 at alpha 128 gives (100 * 127 + 200 * 128) / 255 = 150.
      for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] * (255 - a) + src[c] * a) / 255);
    }
  TGlyphFont title, small;
  const uint8_t white[3] = {255, 255, 255}, grey[3] = {200, 200, 200};
  int stride = -logo.ByteX();
  // A font that does not load only leaves out its own line of text; the logo is still saved.
  if (title.Load(SystemUIFontFile(true), 40))
    title.DrawText(reinterpret_cast<uint8_t*>(logo.Data()), W, H, stride, 190, 60, ProductName, white);
  if (small.Load(SystemUIFontFile(), 16))
    small.DrawText(reinterpret_cast<uint8_t*>(logo.Data()), W, H, stride, 192, 120,
                   std::string("Version ") + ProductVersion, grey);
  std::string file = std::string(argv[1]) + "/Logo.png";
  int32_t quality = 0;
  if (!logo.SaveToFileEx(file, quality)) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return 1;
  }
  return 0;
}
