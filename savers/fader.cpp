// The Fader saver: the part of the captured desktop under the window, with a generated pattern
// blended over it at a weight that rises and falls over 32 animated ticks.
#include "savers/fader.h"

#include <vector>

#include "platform/platform.h"
#include "savers/mainwindow.h"

namespace {
TSaverRegistration faderReg(smFader, [] { return std::unique_ptr<TSaver>(new TFaderSaver); });

constexpr int32_t PatternCount = 17;  // gfSpecHorz … gfNone
constexpr int32_t CycleTicks = 32;
}  // namespace

TFaderSaver::TFaderSaver() { Mode2D = true; }

TFaderSaver::~TFaderSaver() = default;

void TFaderSaver::Initialize() {
  TSaver::Initialize();
  BmpI = -1;
  BmpX = -1;
}

void TFaderSaver::Step() { ++BmpI; }

TEffect TFaderSaver::FadeEffect(int32_t BmpI) {
  // (BmpI + 1) mod 32 taken unsigned, so -1 gives 0; a triangle wave of half-period 16.
  const uint32_t m = (uint32_t(BmpI) + 1u) % uint32_t(CycleTicks);
  return TEffect(ef00 + (m <= 16 ? m : 32 - m));
}

bool TFaderSaver::KeepsFrame() const { return !DesktopBitmap; }

void TFaderSaver::Draw() {
  if (!FParentForm) return;
  TDBitmap& D = FParentForm->BackBitmap();
  if (!BmpRGB) BmpRGB = std::make_unique<TDBitmap>();
  const int32_t r = BmpI % CycleTicks;
  if (r == 0 || BmpRGB->Width() != D.Width() || BmpRGB->Height() != D.Height()) {
    if (r == 0) ++BmpX;
    BmpRGB->SetSize(D.Width(), D.Height(), clNone);
    const int32_t g = BmpX % PatternCount;
    if (g < 0) {
      // Before the first cycle has begun.
      BmpRGB->Bar(clBlack, ef16);
    } else {
      TColor colors[4] = {clBlack, clBlack, clBlack, clBlack};
      if (g == gfRandomLines) {
        colors[0] = 0x010101;  // one step per pixel of the random walk
      } else if (g == gfRandom) {
        colors[0] = clBtnFace;
      } else {
        colors[0] = 0x0000FF;
        colors[1] = 0x00FF00;
        colors[2] = 0xFF0000;
        colors[3] = clBtnFace;
      }
      BmpRGB->GenerateRGB(TGenFunc(g), colors, ef16);
    }
  }
  const TEffect e = FadeEffect(BmpI);
  if (DesktopBitmap) {
    D.Bmp(0, 0, DesktopBitmap.get(), ClientScreenRect.Left - DesktopRect.Left, ClientScreenRect.Top - DesktopRect.Top,
          ClientScreenRect.Right - DesktopRect.Left, ClientScreenRect.Bottom - DesktopRect.Top, ef16);
  }
  // The pattern's bytes go in as they are, whatever the back bitmap's byte order.
  D.Bmp(0, 0, BmpRGB.get(), e);
}

void MakeTestDesktop(TDBitmap& Bmp, int32_t Width, int32_t Height) {
  Bmp.ChangeRB = false;
  Bmp.SetSize(Width, Height, clNone);
  if (Bmp.Empty()) return;
  // A steel-blue to teal field, a grid every 64 pixels and a caption: every part of it shows
  // whether the desktop is placed, oriented and coloured right.
  TColor colors[4] = {0x804020, 0x808000, 0x404040, clBlack};
  Bmp.GenerateRGB(gfFadeVert, colors, ef16);
  for (int32_t x = 0; x < Width; x += 64) Bmp.Bar(x, 0, x, Height - 1, 0xC0C0C0, ef08);
  for (int32_t y = 0; y < Height; y += 64) Bmp.Bar(0, y, Width - 1, y, 0xC0C0C0, ef08);
  Bmp.Bar(8, 8, 71, 71, 0x0000FF, ef16);  // a red square at the top left
  Bmp.FTextOut(80, 16, "Plurix Saver test desktop", fs8x16, clWhite, clNone, ef16);
}

void ProvideRenderDesktop(int32_t Width, int32_t Height) {
  if (DesktopBitmap) return;
  if (CaptureDesktopBitmap()) return;
  auto bmp = std::make_unique<TDBitmap>();
  MakeTestDesktop(*bmp, Width, Height);
  DesktopBitmap = std::move(bmp);
  DesktopRect = {0, 0, Width, Height};
}
