// The "s" and "c" run modes: desktop capture, saver windows, the event loop, and closing on
// SIGTERM, SIGINT and SIGHUP with the settings saved.
#include "shell/saverrun.h"

#include <FL/Fl.H>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/platform.h"
#include "saverwindow/app.h"
#include "saverwindow/runmode.h"
#include "savers/displayoptions.h"
#include "options/inifile.h"
#include "savers/mainwindow.h"
#include "services/messages.h"
#include "shell/frame.h"
#include "shell/optionsdialog_hook.h"

namespace {
int signalPipe[2] = {-1, -1};

extern "C" void OnSignal(int) {
  char c = 1;
  ssize_t r = write(signalPipe[1], &c, 1);
  (void)r;
}

void SignalArrived(int fd, void*) {
  char buf[16];
  while (read(fd, buf, sizeof buf) > 0) {
  }
  LogAdd("Closing on a signal", mlInformation);
  // The main window closes all others and every window saves its settings.
  if (SaverWindows[0])
    SaverWindows[0]->CloseWindow();
  for (TfMain* w : AllSaverWindows()) w->CloseWindow();
  TerminateApplication();
}

void InstallSignals() {
  if (signalPipe[0] >= 0) return;
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
  Fl::add_fd(signalPipe[0], FL_READ, SignalArrived);
}

void CaptureDesktop() {
  TRect r;
  std::vector<uint32_t> px;
  if (!CaptureScreen(r, px)) return;
  auto bmp = std::make_unique<TDBitmap>();
  bmp->SetSize(r.Width(), r.Height(), clNone);
  if (bmp->Width() != r.Width()) return;
  for (int y = 0; y < r.Height(); ++y) {
    // 0x00RRGGBB words are B, G, R, 0 bytes: the bitmap's own order.
    std::copy_n(&px[size_t(y) * size_t(r.Width())], size_t(r.Width()),
                reinterpret_cast<uint32_t*>(bmp->GetPixelAddr(0, y)));
  }
  DesktopBitmap = std::move(bmp);
  DesktopRect = r;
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
  if (RunMode == rmExecuteSaver) CaptureDesktop();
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
  RunApplicationLoop();
  SetMainForm(nullptr);
  created.clear();
}
