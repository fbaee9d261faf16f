// The Fader on real pixels under both presentations: the blend of the pattern over the part of
// the desktop under the window, the pattern order and its colours, the fade's triangle wave,
// resizing, the animation switched off, and a window partly outside the captured desktop.
#include <set>
#include <vector>

#include "bitmap/effectmath.h"
#include "core/random.h"
#include "savers/fader.h"
#include "tests/fadercurves/fadercurves_test.h"

namespace {
struct FaderTest : BackBitmapTest {
  TFaderSaver& Fader(int W = 48, int H = 32) { return static_cast<TFaderSaver&>(Start(smFader, W, H)); }
  // One animated tick and its paint, as the window does them.
  TFrame Tick(TFaderSaver& F) {
    F.Step();
    return Frame();
  }

  // The frame the Fader must show: the desktop (offset by the desktop's place on the screen)
  // where it lies under the window, Base elsewhere, and the pattern over both with E.
  void ExpectBlend(const TFrame& F, const TDBitmap& Pattern, TEffect E, int DX = 0, int DY = 0,
                   TRgb Base = {0, 0, 0}) {
    ASSERT_EQ(Pattern.Width(), F.W);
    ASSERT_EQ(Pattern.Height(), F.H);
    const TDBitmap& d = *DesktopBitmap;
    int wrong = 0;
    for (int y = 0; y < F.H; ++y)
      for (int x = 0; x < F.W; ++x) {
        const int sx = x - DX, sy = y - DY;
        const bool onDesktop = sx >= 0 && sy >= 0 && sx < d.Width() && sy < d.Height();
        const uint32_t under = Stored(onDesktop ? DesktopColor(sx, sy) : Base, OpenGL());
        const uint32_t out = EffectPixelRef(E, under, Pattern.GetPixelAddr(x, y)->Value, erDown, ntSource);
        if (!(F.At(x, y) == Shown(out, OpenGL())) && ++wrong <= 3)
          ADD_FAILURE() << "pixel " << x << ", " << y << ": " << F.At(x, y) << " instead of " << Shown(out, OpenGL());
      }
    EXPECT_EQ(wrong, 0);
  }
  void ExpectDesktopAlone(const TFrame& F) {
    for (int y = 0; y < F.H; ++y)
      for (int x = 0; x < F.W; ++x) ASSERT_EQ(F.At(x, y), DesktopColor(x, y)) << x << ", " << y;
  }
  // The pattern a cycle must show: GenerateRGB of pattern G with the Fader's colours.
  static void Reference(TDBitmap& B, int W, int H, TGenFunc G) {
    B.SetSize(W, H, clNone);
    TColor c[4] = {0x0000FF, 0x00FF00, 0xFF0000, clBtnFace};
    B.GenerateRGB(G, c, ef16);
  }
  static bool SamePixels(const TDBitmap& A, const TDBitmap& B) {
    if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
    for (int y = 0; y < A.Height(); ++y)
      for (int x = 0; x < A.Width(); ++x)
        if ((A.GetPixelAddr(x, y)->Value & 0xFFFFFF) != (B.GetPixelAddr(x, y)->Value & 0xFFFFFF)) return false;
    return true;
  }
};
}  // namespace

TEST(FaderWave, TriangleOfHalfPeriodSixteen) {
  struct {
    int32_t BmpI;
    int E;
  } cases[] = {{-1, 0}, {0, 1}, {14, 15}, {15, 16}, {16, 15}, {30, 1}, {31, 0}, {32, 1}, {47, 16}, {63, 0}};
  for (auto c : cases) EXPECT_EQ(TFaderSaver::FadeEffect(c.BmpI), TEffect(ef00 + c.E)) << c.BmpI;
}

TEST_P(FaderTest, FirstFrameIsTheSpectrumAtOneSixteenthOverTheDesktop) {
  MakeDesktop(64, 40);
  TFaderSaver& f = Fader();
  TFrame frame = Tick(f);
  EXPECT_EQ(f.BmpX, 0);
  TDBitmap spectrum;
  Reference(spectrum, 48, 32, gfSpecHorz);
  EXPECT_TRUE(SamePixels(*f.BmpRGB, spectrum));
  ExpectBlend(frame, *f.BmpRGB, ef01);
}

TEST_P(FaderTest, EveryThirtySecondTickShowsTheDesktopAloneAndThePatternsComeInTurn) {
  MakeDesktop(48, 32);
  TFaderSaver& f = Fader();
  // Each cycle's last frame makes the next pattern in the pattern's own store: the second one,
  // gfSpecVert, lies in the same memory as the first.
  const TRGBA* store = nullptr;
  TDBitmap vert;
  Reference(vert, 48, 32, gfSpecVert);
  for (int cycle = 0; cycle < 2; ++cycle) {
    TFrame last;
    for (int i = 0; i < 32; ++i) {
      last = Tick(f);
      if (i != 30) continue;
      if (cycle == 0) store = f.BmpRGB->GLData();
      if (cycle == 1) {
        EXPECT_EQ(f.BmpX, 1);
        EXPECT_EQ(f.BmpRGB->GLData(), store);
        EXPECT_TRUE(SamePixels(*f.BmpRGB, vert));
      }
    }
    EXPECT_EQ(f.BmpI % 32, 31);
    ExpectDesktopAlone(last);
  }
  // Halfway through a cycle the pattern covers the desktop completely.
  TFrame half;
  for (int i = 0; i < 16; ++i) half = Tick(f);
  EXPECT_EQ(f.BmpI, 79);
  ExpectBlend(half, *f.BmpRGB, ef16);
}

TEST_P(FaderTest, ResizingRegeneratesThePatternWithoutMovingOn) {
  MakeDesktop(80, 60);
  TFaderSaver& f = Fader();
  for (int i = 0; i < 6; ++i) Tick(f);
  ASSERT_EQ(f.BmpX, 0);
  window->resize(0, 0, 72, 50);
  TFrame frame = Frame();
  EXPECT_EQ(f.BmpX, 0);
  ASSERT_EQ(f.BmpRGB->Width(), 72);
  TDBitmap spectrum;
  Reference(spectrum, 72, 50, gfSpecHorz);
  EXPECT_TRUE(SamePixels(*f.BmpRGB, spectrum));
  ExpectBlend(frame, *f.BmpRGB, ef06);
}

TEST_P(FaderTest, PatternSixteenIsAPlainRedFieldBlendedByteForByte) {
  MakeDesktop(48, 32);
  TFaderSaver& f = Fader();
  f.BmpX = 15;
  f.BmpI = 31;
  TFrame frame = Tick(f);  // a new cycle: pattern 16
  EXPECT_EQ(f.BmpX, 16);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(f.BmpRGB->GetPixelAddr(x, y)->Value & 0xFFFFFF, 0xFF0000u);
  ExpectBlend(frame, *f.BmpRGB, ef01);
  // At full weight the field's bytes are the frame's: red when copied, and blue through OpenGL,
  // which reads the back bitmap as red, green, blue.
  f.BmpI = 46;
  TFrame full = Tick(f);
  const TRgb expected = OpenGL() ? TRgb{0, 0, 255} : TRgb{255, 0, 0};
  EXPECT_EQ(full.At(0, 0), expected);
  EXPECT_EQ(full.At(47, 31), expected);
}

TEST_P(FaderTest, WithoutAnimationTheDesktopShowsAlone) {
  MakeDesktop(48, 32);
  TFaderSaver& f = Fader();
  DisplayParams[doAnimate].Num = 0;
  for (int i = 0; i < 5; ++i) window->DTimerTimer();
  EXPECT_EQ(f.BmpI, -1);
  ExpectDesktopAlone(Frame());
  // Meanwhile the first cycle's pattern is made, and the first animated tick shows it.
  DisplayParams[doAnimate].Num = 1;
  window->DTimerTimer();
  EXPECT_EQ(f.BmpI, 0);
  TDBitmap spectrum;
  Reference(spectrum, 48, 32, gfSpecHorz);
  ExpectBlend(Frame(), spectrum, ef01);
}

TEST_P(FaderTest, AWindowPartlyOutsideTheDesktopKeepsTheRestOfItsBackBitmap) {
  // The desktop begins 10 pixels right of and 6 below the window's corner and ends inside it.
  MakeDesktop(30, 20, 10, 6);
  TFaderSaver& f = Fader();
  const TRgb base{12, 34, 56};
  window->BackBitmap().Bar(RGBAToColor(TRGBA(uint8_t(base.R), uint8_t(base.G), uint8_t(base.B), 0)), ef16);
  f.BmpI = 30;  // the next tick shows the desktop alone
  TFrame frame = Tick(f);
  EXPECT_EQ(frame.At(0, 0), base);
  EXPECT_EQ(frame.At(9, 30), base);
  EXPECT_EQ(frame.At(40, 10), base);  // right of the desktop
  EXPECT_EQ(frame.At(10, 6), DesktopColor(0, 0));
  EXPECT_EQ(frame.At(39, 25), DesktopColor(29, 19));
  // With the next cycle the pattern (taken at that tick) lies over both at 1/16.
  const TFrame next = Tick(f);
  ExpectBlend(next, *f.BmpRGB, ef01, 10, 6, base);
}

TEST_P(FaderTest, WithoutADesktopThePatternGoesOverTheBackBitmap) {
  TFaderSaver& f = Fader();
  window->BackBitmap().Bar(clBlack, ef16);
  f.BmpX = 0;
  f.BmpI = 46;
  TFrame frame = Tick(f);  // the spectrum at weight 16
  for (int y = 0; y < 32; y += 7)
    for (int x = 0; x < 48; x += 5)
      ASSERT_EQ(frame.At(x, y), Shown(f.BmpRGB->GetPixelAddr(x, y)->Value, OpenGL())) << x << ", " << y;
}

TEST_P(FaderTest, APatternMadeAheadIsTheCyclesAndFollowsTheSaversSeed) {
  MakeDesktop(48, 32);
  TFaderSaver& f = Fader();
  // The noise pattern made on its own thread twice from the same seed of the saver's generator.
  auto noise = [&] {
    SetRandSeed(5);
    f.BmpX = gfRandom - 1;
    f.BmpI = 31;
    f.PrepareNextPattern();
    Tick(f);
    EXPECT_EQ(f.BmpX, int(gfRandom));
    std::vector<uint32_t> px;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; ++x) px.push_back(f.BmpRGB->GetPixelAddr(x, y)->Value & 0xFFFFFF);
    return px;
  };
  const std::vector<uint32_t> first = noise(), second = noise();
  EXPECT_EQ(first, second);
  EXPECT_GT(std::set<uint32_t>(first.begin(), first.end()).size(), 100u);
  // A jump to a cycle other than the one made ahead makes that cycle's own pattern.
  f.BmpX = gfSpecVert - 1;
  f.BmpI = 31;
  Tick(f);
  TDBitmap expected;
  Reference(expected, 48, 32, gfSpecVert);
  EXPECT_TRUE(SamePixels(*f.BmpRGB, expected));
}

// The hack's frames go straight into the window's shared picture: the same pixels as the back
// bitmap's frames, through a cycle's end and the next one's start, rows a stride apart.
TEST_P(FaderTest, FramesDrawnStraightIntoWindowPixelsAreTheUsualFrames) {
  MakeDesktop(64, 40);
  TFaderSaver& f = Fader();
  constexpr int W = 48, H = 32, Stride = 52;  // words per row: four left alone at each row's end
  std::vector<uint32_t> rows(size_t(Stride) * H, 0xABCDEF12u);
  auto straight = [&] {
    EXPECT_TRUE(window->PaintsWindowInto());
    EXPECT_TRUE(window->PaintWindowInto(rows.data(), Stride * 4));
    TFrame fr;
    fr.W = W, fr.H = H;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const TRgb c = Shown(rows[size_t(y) * Stride + x], false);
        fr.RGBA.insert(fr.RGBA.end(), {uint8_t(c.R), uint8_t(c.G), uint8_t(c.B), 255});
      }
    return fr;
  };
  f.BmpI = 28;
  for (int i = 0; i < 6; ++i) {
    f.Step();
    const TFrame fr = straight();
    if (TFaderSaver::FadeEffect(f.BmpI) == ef00)
      ExpectDesktopAlone(fr);
    else
      ExpectBlend(fr, *f.BmpRGB, TFaderSaver::FadeEffect(f.BmpI));
  }
  EXPECT_EQ(f.BmpX, 0);
  for (int y = 0; y < H; ++y) ASSERT_EQ(rows[size_t(y) * Stride + W], 0xABCDEF12u);
  // A back bitmap that OpenGL shows was drawn and read by the driver.
  if (OpenGL()) return;
  // One that the saver did not draw into held no frame and was given back; the next frame drawn
  // the usual way has it again.
  EXPECT_TRUE(window->BackBitmap().Empty());
  f.Step();
  ExpectBlend(Frame(), *f.BmpRGB, TFaderSaver::FadeEffect(f.BmpI));
  // Overlay lines, or a window the desktop does not cover, go the usual way.
  DisplayParams[doViewFPS].Num = -1;
  EXPECT_FALSE(window->PaintWindowInto(rows.data(), Stride * 4));
  DisplayParams[doViewFPS].Num = 0;
  MakeDesktop(30, 20, 10, 6);
  EXPECT_FALSE(window->PaintWindowInto(rows.data(), Stride * 4));
}

// Without a desktop the hack's frames go over the last frame where the window's picture still
// shows it, and only there.
// (A back bitmap that OpenGL shows is drawn there and read by the driver: only the copy.)
using FaderCopyTest = FaderTest;
TEST_P(FaderCopyTest, WithoutADesktopThePatternGoesOverTheLastFrameInTheWindowPixels) {
  TFaderSaver& f = Fader();
  constexpr int W = 48, H = 32;
  std::vector<uint32_t> rows(size_t(W) * H);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint32_t(i * 2654435761u) & 0xFFFFFFu;
  const std::vector<uint32_t> last = rows;
  f.BmpX = 0;
  f.BmpI = 40;
  f.Step();
  EXPECT_FALSE(window->PaintWindowInto(rows.data(), W * 4, false));
  EXPECT_EQ(rows, last);
  ASSERT_TRUE(window->PaintWindowInto(rows.data(), W * 4, true));
  const TEffect e = TFaderSaver::FadeEffect(f.BmpI);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      ASSERT_EQ(rows[size_t(y) * W + x],
                EffectPixelRef(e, last[size_t(y) * W + x], f.BmpRGB->GetPixelAddr(x, y)->Value, erDown, ntSource))
          << x << ", " << y;
  std::vector<TRect> parts;
  EXPECT_FALSE(window->ChangedFrameAreas(parts));  // every pixel may have changed
  // Once the pattern went in whole, the rest of the cycle changes nothing and sends nothing.
  f.BmpI = 46;
  f.Step();
  ASSERT_TRUE(window->PaintWindowInto(rows.data(), W * 4, true));
  EXPECT_FALSE(window->ChangedFrameAreas(parts));
  std::vector<uint32_t> pattern;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) pattern.push_back(f.BmpRGB->GetPixelAddr(x, y)->Value);
  EXPECT_EQ(rows, pattern);
  for (int i = 0; i < 16; ++i) {
    f.Step();
    ASSERT_TRUE(window->PaintWindowInto(rows.data(), W * 4, true));
    EXPECT_TRUE(window->ChangedFrameAreas(parts));
    EXPECT_TRUE(parts.empty());
  }
  EXPECT_EQ(rows, pattern);
  // The next cycle's first frame brings the next pattern in.
  f.Step();
  ASSERT_TRUE(window->PaintWindowInto(rows.data(), W * 4, true));
  EXPECT_EQ(f.BmpX, 1);
  EXPECT_FALSE(window->ChangedFrameAreas(parts));
  EXPECT_NE(rows, pattern);
}

INSTANTIATE_TEST_SUITE_P(Presentations, FaderTest, ::testing::Values(prCopy, prOpenGL), PresentationName);
INSTANTIATE_TEST_SUITE_P(Presentations, FaderCopyTest, ::testing::Values(prCopy), PresentationName);

TEST(FaderDesktop, TestPictureIsMadeOnlyWithoutADesktop) {
  TTempDir dir;
  ProvideRenderDesktop(96, 64);
  ASSERT_TRUE(DesktopBitmap);
  EXPECT_EQ(DesktopBitmap->Width(), 96);
  EXPECT_EQ(DesktopRect.Right, 96);
  EXPECT_EQ(DesktopRect.Bottom, 64);
  // The red square at the top left, and the grid line through x = 64.
  EXPECT_EQ(DesktopBitmap->GetPixelAddr(20, 20)->Value & 0xFFFFFF, 0xFF0000u);
  TDBitmap* kept = DesktopBitmap.get();
  ProvideRenderDesktop(10, 10);
  EXPECT_EQ(DesktopBitmap.get(), kept);
  DesktopBitmap.reset();
}
