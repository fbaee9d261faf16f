// The Fader saver: the desktop as it was at start, with the seventeen generated patterns
// fading in and out over it, drawn into the saver window's back bitmap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "bitmap/dbitmap.h"
#include "savers/saver.h"

class TFaderSaver : public TSaver {
 public:
  TFaderSaver();
  ~TFaderSaver() override;
  void Initialize() override;
  void Step() override;
  void Draw() override;
  // Without a desktop to start each frame from, the pattern is blended into the last frame.
  bool KeepsFrame() const override;
  // Frames go straight into the window's picture where the host has one: with a desktop each one
  // whole, without one over the last frame there.
  bool DrawsInto() const override;
  // None after a frame drawn over the last one in the window's pixels that changed nothing: the
  // weight-0 frame, and every frame of a cycle after the pattern went in whole (any weight of
  // the pattern over itself gives the pattern).
  bool ChangedAreas(std::vector<TRect>& Areas) const override;

  std::unique_ptr<TDBitmap> BmpRGB;  // the current pattern, made at the first Draw
  int32_t BmpI = -1;                 // animated ticks since Initialize, from -1
  int32_t BmpX = -1;                 // which pattern: BmpX mod 17

  // The frame that ends a cycle shows the desktop alone: while it is shown, the pattern of cycle
  // BmpX + 1 is made on a thread of its own (with a generator seeded from the saver's) into the
  // pattern's own store, so that the frame that starts the cycle only takes it and no second
  // picture of the frame's size is kept. A cycle whose pattern was not made so (a jump, a new
  // size, a frame that did not come) makes its own in that frame. Started by the frames; here
  // for benchmarks and tests.
  void PrepareNextPattern();

  // The weight (ef00 … ef16) with which the pattern of tick BmpI lies over the desktop.
  static TEffect FadeEffect(int32_t BmpI);

 protected:
  bool DrawInto(uint32_t* Rows, ptrdiff_t Stride, int32_t Width, int32_t Height, bool HoldsLastFrame) override;

 private:
  struct TAhead;
  std::unique_ptr<TAhead> FAhead;  // after BmpRGB: its thread ends before the store goes
  // Which cycle's pattern BmpRGB holds (-2: none; -1: the black one before the first cycle), and
  // whether BmpX moved on since the last Step (a tick drawn twice moves it once).
  int32_t FPatternCycle = -2;
  bool FMoved = false;
  // Counts the patterns made into BmpRGB. Frames drawn over the last one in the window's pixels:
  // the pattern (by that count) that the rows show alone (0: not known to be one), and whether
  // the last frame changed nothing.
  uint64_t FPatternsMade = 1;
  uint64_t FRowsShowPattern = 0;
  bool FUnchanged = false;
  // The pattern this frame shows, ready in BmpRGB at Width × Height; false (nothing to blend)
  // at weight 0, where the next cycle's pattern is started instead.
  bool FramePattern(int32_t Width, int32_t Height, TEffect& E);
  void StartNextPattern(int32_t Width, int32_t Height);
  void FinishPattern();
};

// The desktop the Fader shows when frames are rendered to files: the screen when a display can
// be captured, else a generated test picture of Width × Height (a colour field with a grid and
// a caption). Nothing changes when a desktop copy exists already.
void ProvideRenderDesktop(int32_t Width, int32_t Height);
// The test picture itself, as the bitmap's own B, G, R bytes.
void MakeTestDesktop(TDBitmap& Bmp, int32_t Width, int32_t Height);
