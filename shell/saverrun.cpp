// The "s" and "c" run modes: desktop capture, saver windows, the event loop, and closing on
// SIGTERM, SIGINT and SIGHUP with the settings saved.
#include "shell/saverrun.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "host/mainwindow.h"
#include "options/inifile.h"
#include "platform/platform.h"
#include "savers/displayoptions.h"
#include "saverwindow/app.h"
#include "saverwindow/runmode.h"
#include "services/messages.h"
#include "shell/daemon.h"
#include "shell/frame.h"
#include "shell/optionsdialog_hook.h"
#include "shell/stopsignals.h"

namespace {
void SignalArrived(int, void*) {
  DrainStopSignals();
  LogAdd("Closing on a signal", mlInformation);
  // The main window closes all others and every window saves its settings.
  if (SaverWindows[0])
    SaverWindows[0]->CloseWindow();
  for (TfMain* w : AllSaverWindows()) w->CloseWindow();
  TerminateApplication();
}

// The system is going to sleep: the saver windows close as Escape closes them. A watch that
// gave up says why once, at debug level.
void SuspendNoticeArrived(int, void*) {
  static bool problemLogged = false;
  const TSuspendNotice notice = ReadSuspendNotice();
  if (notice.Watching) LogAdd("Suspend notice: watched on the system bus", mlDebug);
  if (!notice.Problem.empty() && !problemLogged) {
    problemLogged = true;
    LogAdd("Suspend notice: " + notice.Problem, mlDebug);
  }
  if (!notice.Sleep) return;
  LogAdd("The system is going to sleep: the saver closes", mlInformation);
  if (SaverWindows[0]) SaverWindows[0]->CloseWindow();
  for (TfMain* w : AllSaverWindows()) w->CloseWindow();
}

void InstallSignals() {
  static bool watched = false;
  if (watched || !InstallStopSignals()) return;
  watched = true;
  Fl::add_fd(StopSignalFd(), FL_READ, SignalArrived);
  FollowWatcher();
}

}  // namespace

int SaverWindowCountFor(int Monitors, bool OnAllMonitors) {
  if (!OnAllMonitors) return 1;
  return std::clamp(Monitors, 1, 8);
}

void RunSaverWindows() {
  if (!ApplicationHasDisplay()) {
    const char* text = "There is no display to show the saver on. Use the Render parameter to write frames to files.";
    LogAdd(text, mlWarning);
    std::fprintf(stderr, "%s\n", text);
    return;
  }
  InstallSignals();
  SetDisplayOptionsDialog([](TfMain& Window) {
    RunOptionsDialog("Display Options", DisplayOptions, DisplayOptionCount, DisplayParams,
                     [&Window](int32_t Index) { Window.DisplayOptionChanged(Index); });
  });
  if (RunMode == rmExecuteSaver) CaptureDesktopBitmap();
  // The display options decide the number of windows; they are read before the first window.
  InitDisplayOptions();
  if (MainIni) RWDisplayOptions(*MainIni, false);
  bool onAll = RunMode == rmExecuteSaver && DisplayParams[doOnAllMonitors].Num != 0;
  int count = SaverWindowCountFor(Fl::screen_count(), onAll);
  std::vector<std::unique_ptr<TfMain>> created;
  for (int i = 0; i < count; ++i) {
    auto w = std::make_unique<TfMain>(i, onAll ? i : -1);
    if (onAll) w->SetCaption(w->Caption() + " [" + std::to_string(i + 1) + "]");
    if (i == 0) SetMainForm(w.get());
    InitializeForm(*w);
    w->show();
    created.push_back(std::move(w));
  }
  const bool watchSuspend = RunMode == rmExecuteSaver && StartSuspendWatch();
  if (watchSuspend) Fl::add_fd(SuspendNoticeFd(), FL_READ, SuspendNoticeArrived);
  RunApplicationLoop();
  if (watchSuspend) {
    Fl::remove_fd(SuspendNoticeFd());
    StopSuspendWatch();
  }
  SetMainForm(nullptr);
  created.clear();
}
