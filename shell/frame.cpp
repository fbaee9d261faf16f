// InitializeCommon / FinalizeCommon: folders, the log and the frame's parameters.
#include "shell/frame.h"

#include <cstdio>

#include "core/version.h"
#include "options/file.h"
#include "options/log.h"
#include "options/paths.h"
#include "services/messages.h"
#include "shell/params.h"

std::string ApplicationTitle = ProductName;

bool WindowsWillReadCommandLine = false;

void InitializeCommon(bool Preview) {
  std::string error;
  if (!InitializePaths(error)) std::fprintf(stderr, "%s\n", error.c_str());
  SweepTemporaryCopies();
  StartMainLog(MainLogFileName, WorkDir);
  std::string names;
  for (int l = mlConfirmation; l <= mlNone; ++l) names += std::string(l ? "|" : "") + MessageLevelNames[l];
  RegisterParam("Log", "Logging level: Log[" + names + "]", [](const std::string& Value) {
    if (MainLog) MainLog->SetLoggingLevel(LogLevelFromText(Value));
  });
  RegisterCommonParams();
  // The first reading of the command line ran before these existed: "Log" applies in every
  // mode now; "Help" is shown here when no window will read the command line again.
  ReadCommandLine(ProcessCommandLine(), {"Log"});
  if (!WindowsWillReadCommandLine) ReadCommandLine(ProcessCommandLine(), {"Help"});
  if (!error.empty()) ErrorMsg(error);
}

void FinalizeCommon() { StopMainLog(); }
