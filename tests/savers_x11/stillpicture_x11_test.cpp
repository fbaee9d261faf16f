// A saver window on a real display paints the Blank saver's black picture once, not on every
// tick, and paints again whenever the picture can change: the overlay shown, the window
// invalidated, another saver.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include "core/programtime.h"
#include "host/mainwindow.h"
#include "options/inifile.h"
#include "savers/displayoptions.h"
#include "savers/savers.h"
#include "saverwindow/app.h"
#include "saverwindow/runmode.h"
#include "testsupport.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include "saverwindow/glpresent.h"

namespace {

class TCountingMain : public TfMain {
 public:
  using TfMain::TfMain;
  int Paints = 0;

 protected:
  void FormPaint() override {
    ++Paints;
    TfMain::FormPaint();
  }
};

void Settle() {
  for (int i = 0; i < 20; ++i) Fl::wait(0.01);
  Fl::flush();
}

// The window's pixels as the server shows them (its OpenGL child included), 0xRRGGBB each.
std::vector<uint32_t> Shown(Fl_Window& W) {
  std::vector<uint32_t> px;
  XSync(fl_display, False);
  XImage* img = XGetImage(fl_display, fl_xid(&W), 0, 0, unsigned(W.w()), unsigned(W.h()), AllPlanes, ZPixmap);
  if (!img) return px;
  for (int y = 0; y < W.h(); ++y)
    for (int x = 0; x < W.w(); ++x) px.push_back(uint32_t(XGetPixel(img, x, y) & 0xFFFFFF));
  XDestroyImage(img);
  return px;
}

}  // namespace

// A saver window with the Blank saver on a server of its own (windows of tests running beside
// it would uncover this one, and an uncovered window rightly paints again), its ticks and the
// clock driven by the test; shown once its first exposures are over.
class StillPictureX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenTestSettings(Dir);
    InitializeApplication();
    ASSERT_TRUE(ApplicationHasDisplay()) << "needs a display (run under Xvfb)";
    SetTickSource([this] { return Tick; });
    StartTick = ProgramStartTick;
    ProgramStartTick = Tick;
    RunMode = rmExecuteSaver;
    W = std::make_unique<TCountingMain>(0);
    W->DTimer.SetEnabled(false);  // ticks come from the test
    DisplayParams[doFullScreen].Num = 0;
    DisplayParams[doShutdownMonitorTime].Num = 0;
    for (TDisplayOption o : {doViewFPS, doViewRunTime, doViewDateAndTime}) DisplayParams[o].Num = 0;
  }
  void TearDown() override {
    if (W) {
      W->Closing = true;
      W->hide();
      W.reset();
    }
    SetTickSource(nullptr);
    ProgramStartTick = StartTick;
    FreeMainIni();
  }
  void Show(int Width, int Height) {
    W->resize(0, 0, Width, Height);
    W->show();
    for (int i = 0; i < 200 && !W->visible(); ++i) Fl::wait(0.01);
    // The server's first exposures may come late under load: wait until they stop.
    for (int quiet = 0, i = 0; quiet < 5 && i < 200; ++i) {
      const int before = W->Paints;
      Settle();
      quiet = W->Paints == before ? quiet + 1 : 0;
    }
  }

  TTempDir Dir;
  TPrivateXServer Server;
  uint32_t Tick = 100000;
  uint32_t StartTick = 0;
  std::unique_ptr<TCountingMain> W;
};

TEST_F(StillPictureX11, BlankPaintsOnlyWhenItsFrameChanges) {
  TCountingMain& w = *W;
  w.SwitchMode(smBlank);
  Show(160, 120);
  ASSERT_GT(w.Paints, 0);

  uint32_t& tick = Tick;
  struct Step {
    const char* what;
    std::function<void()> before;
    int ticks;
    int paints;  // of the ticks, how many paint
  } steps[] = {
      {"black, no overlay: ticks paint nothing", [] {}, 5, 0},
      {"the run time shown: the first tick paints it", [] { DisplayParams[doViewRunTime].Num = 1; }, 1, 1},
      {"the same second: nothing to paint", [] {}, 3, 0},
      {"a second later the run time reads differently", [&tick] { tick += 1000; }, 1, 1},
      {"the overlay off again: one paint clears it", [] { DisplayParams[doViewRunTime].Num = 0; }, 3, 1},
      {"invalidated (uncovered, resized): painted once more", [&w] { w.Invalidate(); }, 3, 1},
      {"the Clock moves: every tick paints", [&w] { w.SwitchMode(smClock); }, 3, 3},
  };
  for (const Step& s : steps) {
    s.before();
    const int before = w.Paints;
    for (int t = 0; t < s.ticks; ++t) {
      w.DTimerTimer();
      Settle();
    }
    EXPECT_EQ(w.Paints - before, s.paints) << s.what;
  }
}

// Overlay lines that change over a still picture are repainted and shown alone, and the window
// then shows exactly what a whole new frame shows.
TEST_F(StillPictureX11, ChangedOverlayLinesRepaintAloneAndMatchAWholeFrame) {
  TCountingMain& w = *W;
  uint32_t& tick = Tick;
  DisplayParams[doViewRunTime].Num = 1;
  w.SwitchMode(smBlank);
  w.Saver->Info = "one";
  Show(420, 240);
  w.DTimerTimer();
  Settle();
  if (!CanCopyBackBufferPart()) GTEST_SKIP() << "the display's OpenGL cannot copy part of a back buffer";

  struct Change {
    const char* what;
    std::function<void()> make;
    int areas;
  } changes[] = {
      {"the run time a second later", [&tick] { tick += 1000; }, 1},
      {"a longer centred line", [&w] { w.Saver->Info = "a much longer line of information"; }, 1},
      {"a shorter one, and the run time with it", [&] { w.Saver->Info = "two"; tick += 61000; }, 2},
  };
  for (const Change& c : changes) {
    c.make();
    const int partial = w.PartialPaints(), paints = w.Paints;
    w.DTimerTimer();
    Settle();
    EXPECT_EQ(w.PartialPaints() - partial, 1) << c.what;
    EXPECT_EQ(w.Paints - paints, c.areas) << c.what;  // one clipped paint per area
    const std::vector<uint32_t> parts = Shown(w);
    w.Invalidate();
    Settle();
    const std::vector<uint32_t> whole = Shown(w);
    ASSERT_EQ(parts.size(), size_t(w.w()) * size_t(w.h())) << c.what;
    EXPECT_GT(std::count_if(whole.begin(), whole.end(), [](uint32_t p) { return p != 0; }), 100) << c.what;
    EXPECT_TRUE(parts == whole) << c.what << ": "
                                << std::inner_product(parts.begin(), parts.end(), whole.begin(), 0, std::plus<>(),
                                                      std::not_equal_to<>())
                                << " pixels differ from the whole frame";
  }
  // A moving picture is painted whole on every tick.
  w.SwitchMode(smClock);
  const int partial = w.PartialPaints();
  for (int t = 0; t < 3; ++t) {
    tick += 1000;
    w.DTimerTimer();
    Settle();
  }
  EXPECT_EQ(w.PartialPaints(), partial);
}
