// The program's main routine: names the application, registers the switches, reads the
// command line, runs one run mode, and ends with exit code 0.
#include "shell/entry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/mainwindow.h"
#include "options/paths.h"
#include "platform/platform.h"
#include "savers/displayoptions.h"
#include "saverwindow/app.h"
#include "saverwindow/runmode.h"
#include "services/messages.h"
#include "shell/daemon.h"
#include "shell/frame.h"
#include "shell/hack.h"
#include "shell/hackargs.h"
#include "shell/install.h"
#include "shell/params.h"
#include "shell/preview.h"
#include "shell/processargs.h"
#include "shell/render.h"
#include "shell/saverrun.h"
#include "shell/switches.h"

namespace {
// Whether the command line carries the switch of the lower-case Letter ("/s", "-S", "/c:..."),
// read before the switches are registered: only then is work done ahead for its window.
bool HasSwitch(const std::vector<std::string>& Args, char Letter) {
  for (const std::string& a : Args) {
    if (a.size() < 2 || (a[0] != '/' && a[0] != '-') || (a[1] | 0x20) != Letter) continue;
    if (a.size() == 2 || !std::isalpha(static_cast<unsigned char>(a[2]))) return true;
  }
  return false;
}

// The settings file, found before the paths are set up (which creates folders).
std::string SettingsFileAhead() {
  TPlatformPaths p;
  std::string ignored;
  ReadPlatformPaths(p, ignored);
  return SettingsFileName(p.WorkDir, p.AppDataDir);
}

// The OpenGL driver that may be loading in the background is waited for however the program
// leaves its main routine.
struct TDriverPreloadJoin {
  ~TDriverPreloadJoin() { FinishOpenGLDriverPreload(); }
};
}  // namespace

int RunProgram(int argc, char** argv) {
  KeepFrameSizedMemory();
  // Everything logged before the log file is opened (the first reading of the command line
  // among it) is written into it once it is.
  KeepLogLinesUntilLogStarts();
  ApplicationTitle = "Plurix Saver";
  PreviousForeground = 0;
  PreviewWindow = 0;
  RunMode = rmNone;
  // A screen-saver daemon's hack arguments are taken off first; the rest is the command line.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  const char* envWindow = std::getenv("XSCREENSAVER_WINDOW");
  const char* unattended = std::getenv(UnattendedEnvironmentName);
  Unattended = unattended && std::string(unattended) == "1";
  const char* endOnInput = std::getenv(EndOnInputEnvironmentName);
  EndOnInput = endOnInput && std::string(endOnInput) == "1";
  THackRequest hack = ScanHackArguments(args, envWindow ? envWindow : "");
  std::vector<char*> rest{argc > 0 ? argv[0] : nullptr};
  for (std::string& a : hack.Rest) rest.push_back(a.data());
  SetProcessArguments(int(rest.size()), rest.data());
  SetProcessCommandLine(JoinCommandLine(int(rest.size()), rest.data()));
  TDriverPreloadJoin preloadJoin;
  if (hack.Active) {
    Unattended = true;
    // The hack draws off screen: its OpenGL driver loads while the settings and the window are
    // prepared, when its saver draws with OpenGL.
    if (StartupSaverMayUseOpenGL(SettingsFileAhead(), hack.Saver)) StartOpenGLDriverPreload(true);
    InitializeCommon(true);
    int rc = RunHack(hack);
    FinalizeCommon();
    ReleaseHackSettings();
    return rc;
  }
  // Started by hand or by the session, not by a daemon: the screen-saver contract asks for a
  // short pause before the first window. The full-screen switch will want the desktop as it is
  // now, so it is copied during the pause; the saver windows' OpenGL driver loads meanwhile.
  const bool fullScreen = HasSwitch(hack.Rest, 's');
  const int64_t pauseFrom = MillisecondsSinceProcessStart();
  if (fullScreen) StartEarlyDesktopCapture();
  if ((fullScreen || HasSwitch(hack.Rest, 'c')) && StartupSaverMayUseOpenGL(SettingsFileAhead(), -1))
    StartOpenGLDriverPreload(false);
  SleepMs(uint32_t(std::clamp<int64_t>(100 - (MillisecondsSinceProcessStart() - pauseFrom), 0, 100)));
  FinishEarlyDesktopCapture();
  FinishOpenGLDriverPreload();
  RegisterSaverSwitches();
  bool daemon = false;
  RegisterParam("Daemon", "Starts the saver when the user has been idle for the time in Idle Watcher Options",
                [&](const std::string&) { daemon = true; });
  bool render = false;
  std::string renderValue;
  RegisterParam("Render", RenderParamDescription(), [&](const std::string& Value) {
    render = true;
    renderValue = Value;
  });
  // The frame registers these later; until then a token naming one is left for that reading.
  DeferParamNames({"Log", "Help", "Minimized", "Exit"});
  ReadCommandLine(ProcessCommandLine());
  if (render) {
    // Rendering needs no window, no other instance check and no question.
    TRenderRequest request;
    std::string error;
    InitializeCommon(true);
    int rc = 1;
    if (ParseRenderRequest(renderValue, request, error))
      rc = RunRender(request);
    else
      std::fprintf(stderr, "%s\n%s\n", error.c_str(), RenderParamDescription());
    FinalizeCommon();
    return rc;
  }
  if (daemon) {
    InitializeCommon(true);
    int rc = RunDaemon();
    FinalizeCommon();
    return rc;
  }
  WindowsWillReadCommandLine = RunMode == rmExecuteSaver || RunMode == rmConfiguration;
  InitializeCommon(RunMode == rmPreview);
  if (RunMode != rmPreview) {
    InitializeApplication();
    // The help and the warnings of the reading above come first, before any question.
    ShowWaitingMessages();
  }
  ReportDataFolderProblem();
  if (RunMode == rmNone) {
    int r = ShowMessageDialog("Select next action.", {}, 15, {"Run", "Install", "Uninstall", "Cancel"},
                              mlConfirmation, false);
    RunMode = r == 0 ? rmExecuteSaver : r == 1 ? rmInstall : r == 2 ? rmUninstall : rmNone;
  }
  switch (RunMode) {
    case rmExecuteSaver:
    case rmConfiguration:
      RunSaverWindows();
      if (RunMode == rmExecuteSaver && PreviousForeground) SetForegroundWindow(PreviousForeground);
      break;
    case rmPreview: RunPreview(PreviewWindow); break;
    case rmSetPassword: SetSaverPassword(); break;
    case rmInstall: InstallSaver(); break;
    case rmUninstall: UninstallSaver(); break;
    case rmNone: break;
  }
  FinalizeCommon();
  return 0;
}
