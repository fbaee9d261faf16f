// InitializeCommon / FinalizeCommon: folders, the log and the frame's parameters.
#include "shell/frame.h"

#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>

#include "core/version.h"
#include "options/file.h"
#include "options/log.h"
#include "options/paths.h"
#include "platform/instance.h"
#include "saverwindow/app.h"
#include "services/messages.h"
#include "shell/params.h"

std::string ApplicationTitle = ProductName;

bool WindowsWillReadCommandLine = false;

void InitializeCommon(bool Preview) {
  std::string error;
  if (!InitializePaths(error)) std::fprintf(stderr, "%s\n", error.c_str());
  std::string instanceError;
  if (!Preview && !AppTempDir.empty()) {
    switch (ClaimSingleInstance(AppTempDir, InstanceKeyForPath(ExeFileName), ProcessCommandLine(), instanceError)) {
      case icHandedOver: std::exit(1);
      case icFirst:
        SetHandedCommandLineHandler([](const std::string& Line) {
          if (Fl_Window* w = MainForm()) w->show();
          ReadCommandLine(Line);
        });
        break;
      case icFailed: break;
    }
  }
  SweepTemporaryCopies();
  StartMainLog(MainLogFileName, WorkDir);
  std::string names;
  for (int l = mlConfirmation; l <= mlNone; ++l) names += std::string(l ? "|" : "") + MessageLevelNames[l];
  RegisterParam("Log", "Logging level: Log[" + names + "]", [](const std::string& Value) {
    if (MainLog) MainLog->SetLoggingLevel(LogLevelFromText(Value));
  });
  SetCommonParamActions(
      [] {
        if (Fl_Window* w = MainForm()) w->iconize();
      },
      [] { TerminateApplication(); });
  RegisterCommonParams();
  // The first reading of the command line ran before these existed: "Log" applies in every
  // mode now; "Help" is shown here when no window will read the command line again.
  ReadCommandLine(ProcessCommandLine(), {"Log"});
  if (!WindowsWillReadCommandLine) ReadCommandLine(ProcessCommandLine(), {"Help"});
  if (!error.empty()) ErrorMsg(error);
  if (!instanceError.empty()) ErrorMsg("Single instance: %1", {instanceError});
}

void FinalizeCommon() {
  ReleaseSingleInstance();
  StopMainLog();
}
