// The Fader saver: the desktop as it was at start, with the seventeen generated patterns
// fading in and out over it, drawn into the saver window's back bitmap.
#pragma once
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

  std::unique_ptr<TDBitmap> BmpRGB;  // the current pattern, made at the first Draw
  int32_t BmpI = -1;                 // animated ticks since Initialize, from -1
  int32_t BmpX = -1;                 // which pattern: BmpX mod 17

  // The pattern of cycle BmpX + 1 is made ahead on a thread of its own (with a generator seeded
  // from the saver's), so that the frame that starts a cycle only takes it. A cycle whose
  // pattern was not made ahead (a jump, a new size) makes its own in that frame.
  void PrepareNextPattern();
  // Whether the pattern made ahead is finished (benchmarks wait for it as a frame interval would).
  bool NextPatternReady() const;

  // The weight (ef00 … ef16) with which the pattern of tick BmpI lies over the desktop.
  static TEffect FadeEffect(int32_t BmpI);

 private:
  struct TAhead;
  std::unique_ptr<TAhead> FAhead;
  void TakePattern(int32_t Pattern, int32_t Width, int32_t Height);
};

// The desktop the Fader shows when frames are rendered to files: the screen when a display can
// be captured, else a generated test picture of Width × Height (a colour field with a grid and
// a caption). Nothing changes when a desktop copy exists already.
void ProvideRenderDesktop(int32_t Width, int32_t Height);
// The test picture itself, as the bitmap's own B, G, R bytes.
void MakeTestDesktop(TDBitmap& Bmp, int32_t Width, int32_t Height);
