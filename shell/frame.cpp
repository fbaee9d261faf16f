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
  // The first reading of the command line ran before "Log" existed; apply it now in every mode.
  ReadCommandLine(ProcessCommandLine(), {"Log"});
  if (!error.empty()) ErrorMsg(error);
}

void FinalizeCommon() { StopMainLog(); }
