// The program's main routine: names the application, registers the switches, reads the
// command line, runs one run mode, and ends with exit code 0.
#include "shell/entry.h"

#include <cstdio>

#include "platform/platform.h"
#include "saverwindow/app.h"
#include "saverwindow/runmode.h"
#include "shell/saverrun.h"
#include "services/messages.h"
#include "shell/frame.h"
#include "shell/install.h"
#include "shell/params.h"
#include "shell/preview.h"
#include "shell/processargs.h"
#include "shell/render.h"
#include "shell/switches.h"

int RunProgram(int argc, char** argv) {
  ApplicationTitle = "Plurix Saver";
  SleepMs(100);
  PreviousForeground = 0;
  PreviewWindow = 0;
  RunMode = rmNone;
  SetProcessArguments(argc, argv);
  SetProcessCommandLine(JoinCommandLine(argc, argv));
  RegisterSaverSwitches();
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
  WindowsWillReadCommandLine = RunMode == rmExecuteSaver || RunMode == rmConfiguration;
  InitializeCommon(RunMode == rmPreview);
  if (RunMode != rmPreview) InitializeApplication();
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
