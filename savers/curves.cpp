// The Curves saver: a Bezier curve, a clamped Coons spline or a Ferguson curve through four
// points that drift and bounce off the borders of the back bitmap.
#include "savers/curves.h"

#include <algorithm>
#include <cstring>

#include "core/colors.h"
#include "core/random.h"
#include "platform/platform.h"
#include "sgl/sgl.h"

namespace {
TSaverRegistrar curvesReg({.Mode = smCurves,
                           .Maker = [] { return std::unique_ptr<TSaver>(new TCurvesSaver); },
                           .Background = sbBitmap,
                           .RebuildOnBitmapResize = true});

TDBitmap* BackOf(TSaver& S) { return S.FParentForm ? S.FParentForm->View().BackBitmap : nullptr; }
}  // namespace

TCurvesSaver::TCurvesSaver() {
  Id = -1;
  Mode2D = true;
}

TCurvesSaver::~TCurvesSaver() { sglFreeDrawable(Id); }

void TCurvesSaver::NewDrawable() {
  TDBitmap* b = BackOf(*this);
  FBuffer = b ? b->Data() : nullptr;
  Id = b ? sglNewDrawable(b->Width(), b->Height(), b->Data()) : -1;
  sglUseDrawable(Id);
}

void TCurvesSaver::Initialize() {
  TSaver::Initialize();
  sglFreeDrawable(Id);  // with -1 this only sets the renderer's error code
  NewDrawable();
  TDBitmap* b = BackOf(*this);
  const int32_t W = b ? b->Width() : 0, H = b ? b->Height() : 0;
  for (int i = 0; i < 4; ++i) {
    TCurvePoint& p = CurvePoints[i];
    p.X = float(Random(W));
    p.Y = float(Random(H));
    p.VX = float(Random(10));
    p.VY = float(Random(10));
    p.Color = RGBAToColor(SpectrumColor(int64_t(i) * 1529 / 4));
  }
  Element = Random(3);
  FBlack = false;
}

void TCurvesSaver::Step() {
  TDBitmap* b = BackOf(*this);
  const int32_t W = b ? b->Width() : 0, H = b ? b->Height() : 0;
  const long double f = (long double)PerformanceFrequency();
  const long double moved = 25.0L * (long double)ElapsedTime;
  for (TCurvePoint& p : CurvePoints) {
    p.VX += float(RandomM(1));
    p.VY += float(RandomM(1));
    p.X = float(p.X + moved * p.VX / f);
    if (p.X < 0) {
      p.X = 0;
      p.VX = -3 * p.VX / 4;
    }
    if (p.X > W - 1) {
      p.X = float(W - 1);
      p.VX = -3 * p.VX / 4;
    }
    // The vertical axis tests its bounds in the opposite order.
    p.Y = float(p.Y + moved * p.VY / f);
    if (p.Y > H - 1) {
      p.Y = float(H - 1);
      p.VY = -3 * p.VY / 4;
    }
    if (p.Y < 0) {
      p.Y = 0;
      p.VY = -3 * p.VY / 4;
    }
  }
}

void TCurvesSaver::Draw() {
  TDBitmap* b = BackOf(*this);
  if (!b) return;
  const int32_t W = b->Width(), H = b->Height();
  // A drawable pointing at a store the window has freed would draw into freed memory: an
  // emptied bitmap draws nothing, a store replaced at the same size gets a new drawable.
  if (b->Empty()) return;
  if (Id >= 0 && b->Data() != FBuffer && W == sglDrawables[Id]._width && H == sglDrawables[Id]._height) {
    sglFreeDrawable(Id);
    NewDrawable();
  }
  sglUseDrawable(Id);
  sglResizeDrawable(Id, W, H, b->Data());
  if (Id >= 0 && sglError == sglOpOk) FBuffer = b->Data();
  // Outside the last curve's box the bitmap is still black, unless it was made anew or the
  // overlay wrote over it: then the whole bitmap is cleared.
  const bool overlaid = FDrawnInfoValid && !FDrawnInfo.empty();
  const bool whole = !FBlack || FBlackVersion != FParentForm->View().BackBitmapVersion || overlaid || Id < 0 ||
                     sglDrawables[Id]._width != W || sglDrawables[Id]._height != H ||
                     FDrawn.size() != size_t(sglDrawnBands);
  if (whole) {
    sglFillBuffer(0, 0, 0, 0);
  } else {
    for (const TRect& r : FDrawn)
      for (int32_t y = r.Top; y < r.Bottom; ++y) std::memset(b->GetPixelAddr(r.Left, y), 0, size_t(r.Width()) * 4);
  }
  sglResetDrawnArea();
  FBlack = Id >= 0 && sglError == sglOpOk;
  FBlackVersion = FParentForm->View().BackBitmapVersion;
  sglBegin(sglEElementType(Element + 10));
  for (int i = 0; i < 4; ++i) {
    const TCurvePoint& p = CurvePoints[i];
    sglSetColor(p.Color);
    sglVertex2(p.X, p.Y);
    if (Element == 2) {
      if (i == 3)
        sglVertex2(0, 0);
      else
        sglVertex2((W / 2 - p.X) * 2.0, (H / 2 - p.Y) * 2.0);
    }
  }
  sglEnd();
  // What changed: in each band, the old curve's box and the new one's together.
  std::vector<TRect> drawn(static_cast<size_t>(sglDrawnBands));
  FChanged.clear();
  for (int32_t i = 0; i < sglDrawnBands; ++i) {
    int32_t x0, y0, x1, y1;
    TRect& now = drawn[size_t(i)];
    // The renderer counts rows from the bottom.
    if (sglGetDrawnBand(i, x0, y0, x1, y1)) now = TRect{x0, H - 1 - y1, x1 + 1, H - y0};
    if (whole) continue;
    const TRect& old = FDrawn[size_t(i)];
    if (old.Width() <= 0)
      FChanged.push_back(now);
    else if (now.Width() <= 0)
      FChanged.push_back(old);
    else
      FChanged.push_back(TRect{std::min(old.Left, now.Left), std::min(old.Top, now.Top), std::max(old.Right, now.Right),
                               std::max(old.Bottom, now.Bottom)});
    if (FChanged.back().Width() <= 0) FChanged.pop_back();
  }
  if (whole) FChanged.assign(1, TRect{0, 0, W, H});
  FDrawn = std::move(drawn);
}

bool TCurvesSaver::ChangedAreas(std::vector<TRect>& Areas) const {
  if (!FBlack) return false;
  Areas = FChanged;
  return true;
}
