// The Fader saver: the part of the captured desktop under the window, with a generated pattern
// blended over it at a weight that rises and falls over 32 animated ticks.
#include "savers/fader.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// The desktop's W × H part at X, Y with the pattern over it at weight E (no pattern: the desktop
// alone) into H rows from Top, Stride bytes apart, row by row: each row is blended from the
// desktop's and the pattern's, which gives what copying the whole desktop and then blending the
// whole pattern gives, in one pass over the frame.
void DesktopRows(char* Top, ptrdiff_t Stride, int32_t W, int32_t H, const TDBitmap& Desktop, int32_t X, int32_t Y,
                 const TDBitmap* Pattern, TEffect E) {
  for (int32_t y = 0; y < H; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(Top + ptrdiff_t(y) * Stride);
    const auto* desk = reinterpret_cast<const uint32_t*>(Desktop.GetPixelAddr(X, Y + y));
    if (!Pattern || E == ef00)
      std::memcpy(out, desk, size_t(W) * 4);
    else
      BlendRows[E](out, desk, reinterpret_cast<const uint32_t*>(Pattern->GetPixelAddr(0, y)), W);
  }
}

// DesktopRows into the back bitmap D. False (nothing drawn) unless the desktop covers the frame
// and nothing is clipped.
bool BlendOverDesktop(TDBitmap& D, const TDBitmap& Desktop, int32_t X, int32_t Y, const TDBitmap* Pattern, TEffect E) {
  const int32_t w = D.Width(), h = D.Height();
  if (D.Empty() || (Pattern && (Pattern->Width() != w || Pattern->Height() != h)) || X < 0 || Y < 0 ||
      X + w > Desktop.Width() || Y + h > Desktop.Height())
    return false;
  const TRect full{0, 0, w - 1, h - 1};
  const TRect clip = D.GetFullRect();
  if (clip.Left != full.Left || clip.Top != full.Top || clip.Right != full.Right || clip.Bottom != full.Bottom)
    return false;
  // Row 0 lies highest in memory: the rows go down it.
  DesktopRows(reinterpret_cast<char*>(D.GetPixelAddr(0, 0)), -ptrdiff_t(D.ByteX()), w, h, Desktop, X, Y, Pattern, E);
  return true;
}
}  // namespace

struct TFaderSaver::TAhead {
  std::thread Thread;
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
  FPatternCycle = -2;
  FMoved = false;
  FRowsShowPattern = 0;
  FUnchanged = false;
}

void TFaderSaver::StartNextPattern(int32_t Width, int32_t Height) {
  const int32_t cycle = BmpX + 1;
  if (FAhead && FAhead->Cycle == cycle && FAhead->Width == Width && FAhead->Height == Height) return;
  FAhead.reset();
  if (Width <= 0 || Height <= 0) return;
  if (!BmpRGB) BmpRGB = std::make_unique<TDBitmap>();
  FPatternCycle = -2;  // the store is being overwritten
  ++FPatternsMade;
  FAhead = std::make_unique<TAhead>();
  TAhead& a = *FAhead;
  a.Cycle = cycle;
  a.Width = Width;
  a.Height = Height;
  TDBitmap& bmp = *BmpRGB;
  const uint64_t seed = uint64_t(Random64(INT64_MAX));
  a.Thread = std::thread([&a, &bmp, seed] {
    // Behind the frames: on a busy machine the thread that draws them goes first.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
    SetRandSeed(seed);
    MakePattern(bmp, a.Cycle % PatternCount, a.Width, a.Height);
  });
}

void TFaderSaver::PrepareNextPattern() {
  if (!FParentForm) return;
  const TSaverView& v = FParentForm->View();
  if (v.BackBitmap && !v.BackBitmap->Empty())
    StartNextPattern(v.BackBitmap->Width(), v.BackBitmap->Height());
  else
    StartNextPattern(v.ClientWidth, v.ClientHeight);
}

void TFaderSaver::FinishPattern() {
  if (!FAhead) return;
  FAhead->Thread.join();
  FPatternCycle = FAhead->Cycle;
  FAhead.reset();
}

bool TFaderSaver::FramePattern(int32_t Width, int32_t Height, TEffect& E) {
  const int32_t r = BmpI % CycleTicks;
  if (r == 0 && !FMoved) {
    ++BmpX;
    FMoved = true;
  }
  E = FadeEffect(BmpI);
  if (E == ef00) {
    // Nothing of the pattern shows: the next cycle's is made meanwhile.
    StartNextPattern(Width, Height);
    return false;
  }
  if (!BmpRGB) BmpRGB = std::make_unique<TDBitmap>();
  const int32_t cycle = BmpX < 0 ? -1 : BmpX;
  if (FAhead) {
    const bool wanted = FAhead->Cycle == cycle && FAhead->Width == Width && FAhead->Height == Height;
    FinishPattern();
    if (!wanted) FPatternCycle = -2;
  }
  if (FPatternCycle != cycle || BmpRGB->Width() != Width || BmpRGB->Height() != Height) {
    MakePattern(*BmpRGB, cycle < 0 ? -1 : cycle % PatternCount, Width, Height);
    FPatternCycle = cycle;
    ++FPatternsMade;
  }
  return true;
}

void TFaderSaver::Step() {
  ++BmpI;
  FMoved = false;
}

TEffect TFaderSaver::FadeEffect(int32_t BmpI) {
  // (BmpI + 1) mod 32 taken unsigned, so -1 gives 0; a triangle wave of half-period 16.
  const uint32_t m = (uint32_t(BmpI) + 1u) % uint32_t(CycleTicks);
  return TEffect(ef00 + (m <= 16 ? m : 32 - m));
}

bool TFaderSaver::KeepsFrame() const { return !DesktopBitmap; }

bool TFaderSaver::DrawsInto() const { return !DesktopBitmap || !DesktopBitmap->ChangeRB; }

bool TFaderSaver::ChangedAreas(std::vector<TRect>& Areas) const {
  Areas.clear();
  return FUnchanged;
}

void TFaderSaver::Draw() {
  FUnchanged = false;
  FRowsShowPattern = 0;
  if (!FParentForm || !FParentForm->View().BackBitmap) return;
  TDBitmap& D = *FParentForm->View().BackBitmap;
  const TRect& ClientScreenRect = FParentForm->View().ClientScreenRect;
  TEffect e = ef00;
  const bool blend = FramePattern(D.Width(), D.Height(), e);
  if (DesktopBitmap && BlendOverDesktop(D, *DesktopBitmap, ClientScreenRect.Left - DesktopRect.Left,
                                        ClientScreenRect.Top - DesktopRect.Top, blend ? BmpRGB.get() : nullptr, e))
    return;
  if (DesktopBitmap) {
    D.Bmp(0, 0, DesktopBitmap.get(), ClientScreenRect.Left - DesktopRect.Left, ClientScreenRect.Top - DesktopRect.Top,
          ClientScreenRect.Right - DesktopRect.Left, ClientScreenRect.Bottom - DesktopRect.Top, ef16);
  }
  // The pattern's bytes go in as they are, whatever the back bitmap's byte order.
  if (blend) D.Bmp(0, 0, BmpRGB.get(), e);
}

bool TFaderSaver::DrawInto(uint32_t* Rows, ptrdiff_t Stride, int32_t Width, int32_t Height, bool HoldsLastFrame) {
  FUnchanged = false;
  if (!FParentForm || !DrawsInto()) return false;
  if (!DesktopBitmap) {
    // The pattern goes over the last frame, which the rows must show.
    if (!HoldsLastFrame) {
      FRowsShowPattern = 0;
      return false;
    }
    TEffect e = ef00;
    if (!FramePattern(Width, Height, e) || FRowsShowPattern == FPatternsMade) {
      FUnchanged = true;
      return true;
    }
    for (int32_t row = 0; row < Height; ++row)
      CopyRows[e](reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(Rows) + ptrdiff_t(row) * Stride),
                  reinterpret_cast<const uint32_t*>(BmpRGB->GetPixelAddr(0, row)), Width);
    FRowsShowPattern = e == ef16 ? FPatternsMade : 0;
    return true;
  }
  FRowsShowPattern = 0;
  const TRect& cs = FParentForm->View().ClientScreenRect;
  const int32_t x = cs.Left - DesktopRect.Left, y = cs.Top - DesktopRect.Top;
  const TDBitmap& desk = *DesktopBitmap;
  // Only a window that the desktop covers: elsewhere the frame keeps what lay there.
  if (x < 0 || y < 0 || x + Width > desk.Width() || y + Height > desk.Height()) return false;
  TEffect e = ef00;
  const bool blend = FramePattern(Width, Height, e);
  DesktopRows(reinterpret_cast<char*>(Rows), Stride, Width, Height, desk, x, y, blend ? BmpRGB.get() : nullptr, e);
  return true;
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
