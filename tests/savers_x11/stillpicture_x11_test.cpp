// A saver window on a real display paints the Blank saver's black picture once, not on every
// tick, and paints again whenever the picture can change: the overlay shown, the window
// invalidated, another saver.
#include <gtest/gtest.h>

#include <functional>

#include "core/programtime.h"
#include "options/inifile.h"
#include "saverwindow/app.h"
#include "saverwindow/runmode.h"
#include "savers/displayoptions.h"
#include "savers/mainwindow.h"
#include "savers/savers.h"
#include "testsupport.h"

#include <FL/Fl.H>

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

}  // namespace

TEST(StillPictureX11, BlankPaintsOnlyWhenItsFrameChanges) {
  TTempDir dir;
  // A server of its own: windows of tests running beside it would uncover this one, and an
  // uncovered window rightly paints again.
  TPrivateXServer server;
  OpenTestSettings(dir);
  InitializeApplication();
  ASSERT_TRUE(ApplicationHasDisplay()) << "needs a display (run under Xvfb)";
  uint32_t tick = 100000;
  SetTickSource([&tick] { return tick; });
  const uint32_t startTick = ProgramStartTick;
  ProgramStartTick = tick;
  RunMode = rmExecuteSaver;
  {
    TCountingMain w(0);
    w.DTimer.SetEnabled(false);  // ticks come from the test
    DisplayParams[doFullScreen].Num = 0;
    DisplayParams[doShutdownMonitorTime].Num = 0;
    for (TDisplayOption o : {doViewFPS, doViewRunTime, doViewDateAndTime}) DisplayParams[o].Num = 0;
    w.resize(0, 0, 160, 120);
    CreateSaver(smBlank, w);
    w.show();
    for (int i = 0; i < 200 && !w.visible(); ++i) Fl::wait(0.01);
    // The server's first exposures may come late under load: wait until they stop.
    for (int quiet = 0, i = 0; quiet < 5 && i < 200; ++i) {
      const int before = w.Paints;
      Settle();
      quiet = w.Paints == before ? quiet + 1 : 0;
    }
    ASSERT_GT(w.Paints, 0);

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
        {"the Clock moves: every tick paints", [&w] { CreateSaver(smClock, w); }, 3, 3},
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
    w.Closing = true;
    w.hide();
  }
  SetTickSource(nullptr);
  ProgramStartTick = startTick;
  FreeMainIni();
}
