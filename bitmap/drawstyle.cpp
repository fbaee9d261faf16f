// Style fills: a rectangle filled as a TDrawStyle record says (solid, hatched, gradient,
// generated pattern or texture, with an optional bevel border), and a texture laid on as relief.
#include <algorithm>
#include <cmath>
#include <memory>

#include "bitmap/dbitmap.h"

namespace {
uint32_t* RowOf(const TDBitmap& B, int32_t Y) { return reinterpret_cast<uint32_t*>(B.GetPixelAddr(0, Y)); }

// Whether the hatch of Style has a line through pixel (X, Y); the pattern repeats every 8 pixels
// of the bitmap, so neighbouring fills line up.
bool HatchAt(TGraphicStyle Style, int32_t X, int32_t Y) {
  const bool h = (Y & 7) == 0, v = (X & 7) == 0, f = ((X - Y) & 7) == 0, b = ((X + Y) & 7) == 0;
  switch (Style) {
    case gsHorizontal: return h;
    case gsVertical: return v;
    case gsFDiagonal: return f;
    case gsBDiagonal: return b;
    case gsCross: return h || v;
    case gsDiagCross: return f || b;
    default: return false;
  }
}

// Restores the clip window when a fill has narrowed it.
struct TClipSaver {
  TDBitmap& B;
  TRect Saved;
  explicit TClipSaver(TDBitmap& Bmp) : B(Bmp), Saved(Bmp.CutWindow()) {}
  ~TClipSaver() { B.SetCutWindow(Saved); }
};
}  // namespace

void TDBitmap::Texturize(const TDBitmap* Texture, int32_t Depth) {
  int32_t minX, minY, maxX, maxY;
  if (!Texture || Texture->Empty() || !Texture->FData || Depth == 0 || !ClipBox(minX, minY, maxX, maxY)) return;
  Depth = std::clamp(Depth, -100, 100);
  const int32_t tw = Texture->FWidth, th = Texture->FHeight;
  // The shift of every texture grey level.
  int32_t shift[256];
  for (int g = 0; g < 256; g++) shift[g] = (g - 128) * Depth / 100;
  for (int32_t y = minY; y <= maxY; y++) {
    uint32_t* p = RowOf(*this, y);
    const uint32_t* t = RowOf(*Texture, (y - minY) % th);
    for (int32_t x = minX, tx = 0; x <= maxX; x++, tx = tx + 1 == tw ? 0 : tx + 1) {
      const uint32_t tv = t[tx];
      const int32_t s = shift[((tv & 255) + ((tv >> 8) & 255) + ((tv >> 16) & 255)) / 3];
      uint32_t v = p[x], out = v & 0xFF000000u;
      for (int k = 0; k < 24; k += 8) out |= uint32_t(std::clamp(int32_t((v >> k) & 255) + s, 0, 255)) << k;
      p[x] = out;
    }
  }
}

void TDBitmap::DrawStyle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TDrawStyle& Style) {
  if (!FData || Style.Effect == ef00 || Style.Effect == efDif) return;
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  const TEffect effect = Style.Effect;
  if (Style.BorderSize > 0) {
    Border(X1, Y1, X2, Y2, Style.Colors[2], Style.Colors[3], Style.BorderSize, effect);
    X1 += Style.BorderSize, Y1 += Style.BorderSize, X2 -= Style.BorderSize, Y2 -= Style.BorderSize;
    if (X1 > X2 || Y1 > Y2) return;
  }
  switch (Style.Style) {
    case gsNone:
      return;
    case gsSolid:
      Bar(X1, Y1, X2, Y2, Style.Colors[0], effect);
      return;
    case gsHorizontal:
    case gsVertical:
    case gsFDiagonal:
    case gsBDiagonal:
    case gsCross:
    case gsDiagCross: {
      int32_t l = X1, t = Y1, r = X2, b = Y2;
      if (!Clip(l, t, r, b)) return;
      const TColor fore = Style.Colors[0], back = Style.Colors[1];
      const uint32_t f = ColorToRGBStack(fore).Value, g = ColorToRGBStack(back).Value;
      const uint32_t key = ColorToRGBStack(TransparentColor).Value;
      // Each pixel takes either the line colour or the background, once, as Bar would.
      for (int32_t y = t; y <= b; y++) {
        uint32_t* p = RowOf(*this, y);
        for (int32_t x = l; x <= r; x++) {
          const bool line = HatchAt(Style.Style, x, y);
          if ((line ? fore : back) == clNone) continue;
          if (Transparent && (p[x] & 0xFFFFFFu) == key) continue;
          p[x] = EffectPixelRef(effect, p[x], line ? f : g, erDown, ntDestination);
        }
      }
      return;
    }
    case gsGradient: {
      TColor colors[4] = {Style.Colors[0], Style.Colors[1], Style.Colors[0], Style.Colors[1]};
      GenerateRGBEx(X1, Y1, X2, Y2, gfFadeHorz, colors, effect, 0);
      return;
    }
    case gsGenerated: {
      TColor colors[4] = {Style.Colors[0], Style.Colors[1], Style.Colors[2], Style.Colors[3]};
      GenerateRGBEx(X1, Y1, X2, Y2, Style.GenFunc, colors, effect, 0);
      return;
    }
    case gsTexture:
      break;
  }
  // A texture named by file is loaded once; a file that does not load leaves an empty texture,
  // which draws nothing and is not read again.
  if (!Style.Texture && !Style.TextureFileName.empty()) {
    Style.Texture = std::make_shared<TDBitmap>();
    Style.Texture->ChangeRB = ChangeRB;
    Style.Texture->LoadFromFileEx(Style.TextureFileName);
  }
  const TDBitmap* tex = Style.Texture.get();
  if (!tex || tex->Empty() || !tex->FData) return;
  TClipSaver saver(*this);
  int32_t l = X1, t = Y1, r = X2, b = Y2;
  if (!Clip(l, t, r, b)) return;
  SetCutWindow({l, t, r, b});
  const int64_t W = int64_t(X2) - X1 + 1, H = int64_t(Y2) - Y1 + 1, tw = tex->FWidth, th = tex->FHeight;
  if (Style.TextureApply == taRepeat) {
    TRect range{l, t, r, b};
    Texture(tex, range, effect);
    return;
  }
  // The size the texture is drawn at, then centred on the rectangle.
  double scale = 1;
  int64_t w = tw, h = th;
  switch (Style.TextureApply) {
    case taStretch: w = W, h = H; break;
    case taHalfSize: scale = 0.5; break;
    case taNormalSize: scale = 1; break;
    case taDoubleSize: scale = 2; break;
    case taTouchFromInside: scale = std::min(double(W) / tw, double(H) / th); break;
    case taTouchFromOutsize: scale = std::max(double(W) / tw, double(H) / th); break;
    case taRepeat: break;
  }
  if (Style.TextureApply != taStretch) w = std::max<int64_t>(1, std::llround(tw * scale)), h = std::max<int64_t>(1, std::llround(th * scale));
  // A texture scaled past 16384 pixels a side is not drawn: its copy alone would take gigabytes.
  if (w > 16384 || h > 16384) return;
  const int32_t dx = int32_t(X1 + (W - w) / 2), dy = int32_t(Y1 + (H - h) / 2);
  if (w == tw && h == th) {
    Bmp(dx, dy, tex, effect);
    return;
  }
  TDBitmap sized;
  sized.ChangeRB = tex->ChangeRB;
  sized.Resize(uint32_t(w), uint32_t(h), tex);
  Bmp(dx, dy, &sized, effect);
}
