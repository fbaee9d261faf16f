// The Fader saver: the part of the captured desktop under the window, with a generated pattern
// blended over it at a weight that rises and falls over 32 animated ticks.
#include "savers/fader.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "bitmap/effects.h"
#include "core/random.h"
#include "platform/platform.h"
#include "savers/desktop.h"

namespace {
// Rendered to files, the Fader shows the desktop: the screen when there is one, else a generated
// test picture.
TSaverRegistrar faderReg({.Mode = smFader,
                          .Maker = [] { return std::unique_ptr<TSaver>(new TFaderSaver); },
                          .Background = sbBitmap,
                          .BoxedOverlay = true,
                          .RenderPrepare = [](const TRenderSetup& S) { ProvideRenderDesktop(S.Width, S.Height); }});

constexpr int32_t PatternCount = 17;  // gfSpecHorz … gfNone
constexpr int32_t CycleTicks = 32;

// Makes pattern G (-1 before the first cycle: black) into Bmp at Width x Height.
void MakePattern(TDBitmap& Bmp, int32_t G, int32_t Width, int32_t Height) {
  Bmp.SetSize(Width, Height, clNone);
  if (G < 0) {
    Bmp.Bar(clBlack, ef16);
    return;
  }
  TColor colors[4] = {clBlack, clBlack, clBlack, clBlack};
  if (G == gfRandomLines) {
    colors[0] = 0x010101;  // one step per pixel of the random walk
  } else if (G == gfRandom) {
    colors[0] = clBtnFace;
  } else {
    colors[0] = 0x0000FF;
    colors[1] = 0x00FF00;
    colors[2] = 0xFF0000;
    colors[3] = clBtnFace;
  }
  Bmp.GenerateRGB(TGenFunc(G), colors, ef16);
}

// The desktop's part at X, Y with the pattern over it at weight E, row by row: each row is copied
// and the pattern blended into it while it is still in the cache, which gives what copying the
// whole desktop and then blending the whole pattern gives, in one pass over the frame. False
// (nothing drawn) unless the desktop covers the frame and nothing is clipped.
bool BlendOverDesktop(TDBitmap& D, const TDBitmap& Desktop, int32_t X, int32_t Y, const TDBitmap& Pattern, TEffect E) {
  const int32_t w = D.Width(), h = D.Height();
  if (D.Empty() || Pattern.Width() != w || Pattern.Height() != h || X < 0 || Y < 0 || X + w > Desktop.Width() ||
      Y + h > Desktop.Height())
    return false;
  const TRect full{0, 0, w - 1, h - 1};
  const TRect clip = D.GetFullRect();
  if (clip.Left != full.Left || clip.Top != full.Top || clip.Right != full.Right || clip.Bottom != full.Bottom)
    return false;
  const TCopyRowProc blend = E == ef00 || E == efDif ? nullptr : CopyRows[E];
  for (int32_t y = 0; y < h; ++y) {
    auto* d = reinterpret_cast<uint32_t*>(D.GetPixelAddr(0, y));
    std::memcpy(d, Desktop.GetPixelAddr(X, Y + y), size_t(w) * 4);
    if (blend) blend(d, reinterpret_cast<const uint32_t*>(Pattern.GetPixelAddr(0, y)), w);
  }
  return true;
}
}  // namespace

struct TFaderSaver::TAhead {
  std::thread Thread;
  std::atomic<bool> Done{false};
  std::unique_ptr<TDBitmap> Bmp = std::make_unique<TDBitmap>();
  int32_t Cycle = 0, Width = 0, Height = 0;  // what is being made: the cycle's pattern and size
  ~TAhead() {
    if (Thread.joinable()) Thread.join();
  }
};

TFaderSaver::TFaderSaver() { Mode2D = true; }

TFaderSaver::~TFaderSaver() = default;

void TFaderSaver::Initialize() {
  TSaver::Initialize();
  BmpI = -1;
  BmpX = -1;
  FAhead.reset();
}

void TFaderSaver::PrepareNextPattern() {
  if (!FParentForm || !FParentForm->View().BackBitmap) return;
  const TDBitmap& D = *FParentForm->View().BackBitmap;
  if (D.Empty()) return;
  FAhead = std::make_unique<TAhead>();
  TAhead& a = *FAhead;
  a.Cycle = BmpX + 1;
  a.Width = D.Width();
  a.Height = D.Height();
  const uint64_t seed = uint64_t(Random64(INT64_MAX));
  a.Thread = std::thread([&a, seed] {
    // Behind the frames: on a busy machine the thread that draws them goes first.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
    SetRandSeed(seed);
    MakePattern(*a.Bmp, a.Cycle % PatternCount, a.Width, a.Height);
    a.Done.store(true, std::memory_order_release);
  });
}

bool TFaderSaver::NextPatternReady() const { return FAhead && FAhead->Done.load(std::memory_order_acquire); }

void TFaderSaver::TakePattern(int32_t Cycle, int32_t Width, int32_t Height) {
  if (FAhead && FAhead->Cycle == Cycle && FAhead->Width == Width && FAhead->Height == Height) {
    FAhead->Thread.join();
    std::swap(BmpRGB, FAhead->Bmp);
  } else {
    MakePattern(*BmpRGB, Cycle < 0 ? -1 : Cycle % PatternCount, Width, Height);
  }
  FAhead.reset();
}

void TFaderSaver::Step() { ++BmpI; }

TEffect TFaderSaver::FadeEffect(int32_t BmpI) {
  // (BmpI + 1) mod 32 taken unsigned, so -1 gives 0; a triangle wave of half-period 16.
  const uint32_t m = (uint32_t(BmpI) + 1u) % uint32_t(CycleTicks);
  return TEffect(ef00 + (m <= 16 ? m : 32 - m));
}

bool TFaderSaver::KeepsFrame() const { return !DesktopBitmap; }

void TFaderSaver::Draw() {
  if (!FParentForm || !FParentForm->View().BackBitmap) return;
  TDBitmap& D = *FParentForm->View().BackBitmap;
  const TRect& ClientScreenRect = FParentForm->View().ClientScreenRect;
  if (!BmpRGB) BmpRGB = std::make_unique<TDBitmap>();
  const int32_t r = BmpI % CycleTicks;
  if (r == 0 || BmpRGB->Width() != D.Width() || BmpRGB->Height() != D.Height()) {
    if (r == 0) ++BmpX;
    TakePattern(BmpX, D.Width(), D.Height());
    PrepareNextPattern();
  }
  const TEffect e = FadeEffect(BmpI);
  if (DesktopBitmap && BlendOverDesktop(D, *DesktopBitmap, ClientScreenRect.Left - DesktopRect.Left,
                                        ClientScreenRect.Top - DesktopRect.Top, *BmpRGB, e))
    return;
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
