// InitializeCommon / InitializeForm / FinalizeCommon.
#include "shell/frame.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/strings.h"
#include "core/version.h"
#include "options/file.h"
#include "options/inifile.h"
#include "options/log.h"
#include "options/paths.h"
#include "platform/instance.h"
#include "platform/platform.h"
#include "saverwindow/app.h"
#include "saverwindow/form.h"
#include "saverwindow/menu.h"
#include "saverwindow/runmode.h"
#include "saverwindow/translate_widgets.h"
#include "services/dictionary.h"
#include "services/messages.h"
#include "services/update.h"
#include "shell/commonmenu.h"
#include "shell/globaloptions.h"
#include "shell/params.h"
#include "shell/splash.h"

std::string ApplicationTitle = ProductName;
bool WindowsWillReadCommandLine = false;

namespace {
std::unique_ptr<TDictionary> dictionary;
bool commonRegistered = false;
bool languageRegistered = false;
double lastUpdateBeforeCheck = 0;

void RWCommonCallback(void*, bool Save) { RWCommon(Save); }
TRWOptions CommonRW() { return {RWCommonCallback, nullptr}; }

void PeriodicSave(void*) {
  if (MainIni) MainIni->SaveIfDue(TDFile::TimerNowMs());
  Fl::repeat_timeout(1.0, PeriodicSave);
}

// A later instance whose command line the running one does not take: it says so and ends as a
// second instance does, instead of running beside the first.
[[noreturn]] void EndUnansweredInstance(const std::string& Reason) {
  StartMainLog(MainLogFileName, WorkDir);
  const std::string text = "Another instance of the program is running but does not answer (%1); this one ends.";
  LogAdd(FormatMessageArgs(text, {Reason}), mlWarning);
  if (!Unattended && HasDisplay()) {
    InitializeApplication();
    ShowMessageDialog(text, {Reason}, 30, {DlgButtonCaptions[mbOK]}, mlWarning, false);
  } else {
    std::fprintf(stderr, "%s\n", FormatMessageArgs(text, {Reason}).c_str());
  }
  StopMainLog();
  std::exit(1);
}

bool CommandLineHasMinimized() {
  return UpperCaseAscii(ProcessCommandLine()).find("-MINIMIZED") != std::string::npos;
}
}  // namespace

void InitializeCommon(bool Preview) {
  std::string error;
  if (!InitializePaths(error)) std::fprintf(stderr, "%s\n", error.c_str());
  std::string instanceError;
  if (!Preview && !AppTempDir.empty()) {
    switch (ClaimSingleInstance(AppTempDir, InstanceKeyForPath(ExeFileName), ProcessCommandLine(), instanceError)) {
      case icHandedOver: std::exit(1);
      case icNoAnswer: EndUnansweredInstance(instanceError);
      case icFirst:
        SetHandedCommandLineHandler([](const std::string& Line) {
          if (Fl_Window* w = MainForm()) w->show();
          ForgetCommandLineWarnings();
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
  if (Preview) ReportDataFolderProblem();

  CreateMainIni();
  InitGlobalOptions();
  MainIni->RegisterRW(CommonRW());
  commonRegistered = true;
  UpdateSettings().WebBase =
      NormalizeWebBase(MainIni->ReadString("Options", "WebBase", UpdateSettings().WebBase));

  TLanguageStore store{[](const std::string& D) { return MainIni->ReadString(LanguageSection, LanguageKey, D); },
                       [](const std::string& V) { MainIni->WriteString(LanguageSection, LanguageKey, V); }};
  SetLanguageFileReader(ReadFileHead);
  dictionary = std::make_unique<TDictionary>(ShareDir + "Languages/", store);
  SetDictionary(dictionary.get());
  MainIni->RegisterRW(BindRW<&TDictionary::RWLanguage>(dictionary.get()));
  languageRegistered = true;

  if (!Preview) {
    if (GlobalParams[goShowSplashScreenWhenApplicationStarts].Num != 0 && !CommandLineHasMinimized()) ShowSplash();
    // Until the web base is set to the product's real address there is nothing to ask.
    bool webBaseSet = WebBaseIsSet(UpdateSettings().WebBase);
    if (!webBaseSet) LogAdd("Automatic update check skipped: the web base is not set (Options/WebBase)", mlInformation);
    lastUpdateBeforeCheck = LastUpdate;
    if (webBaseSet && StartAutomaticUpdateCheck(FrameUpdateChecker(), GlobalParams[goAutomaticallyCheckForUpdate].Num != 0,
                                  GlobalParams[goCheckForUpdateDaysPeriod].Num, LastUpdate, NowLocalDateTime())) {
      StartUpdatePolling();
    }
    Fl::add_timeout(1.0, PeriodicSave);
  }
}

void ReportDataFolderProblem() {
  static bool reported = false;
  const TDataFolder& data = ProgramDataFolder();
  if (reported || data.ProblemFormat.empty()) return;
  reported = true;
  Warning(data.ProblemFormat, data.ProblemArgs);
}

void InitializeForm(TDForm& Form) {
  ReadCommandLine(ProcessCommandLine());
  if (TMenuItem* menu = Form.FormMenu()) AddCommonMenuItems(*menu);
  // An installed copy's menu entry comes with the installation.
  if (FirstRun && !ProgramDataFolder().Installed) ShortcutOperation(spStartMenu, saCreate);
  ReadGlobalOptionsFromSystem();
  TranslateForm(&Form);
  // Nobody would answer the dialog of a saver started by the idle watcher or a daemon.
  if (FirstRun && !Unattended) ShowGlobalOptions();
  CloseSplashWhenShownLongEnough();
}

void FinalizeCommon() {
  Fl::remove_timeout(PeriodicSave);
  // A notice held while the saver ran full screen was never shown: it is logged, and the check
  // counts as not done, so that the next start with someone at the keyboard shows it.
  if (FrameUpdateChecker().DeliverHeldToLog() && !Unattended) LastUpdate = lastUpdateBeforeCheck;
  CloseSplash();
  if (MainIni) {
    if (commonRegistered) MainIni->UnregisterRW(CommonRW());
    if (languageRegistered && dictionary) MainIni->UnregisterRW(BindRW<&TDictionary::RWLanguage>(dictionary.get()));
  }
  commonRegistered = languageRegistered = false;
  SetDictionary(nullptr);
  dictionary.reset();
  FreeMainIni();
  ReleaseSingleInstance();
  StopMainLog();
}
