// Exit, Global Options, Sounds, the options and log files, the logging level, the language,
// the web pages, messages, parameters, the update check and About.
#include "shell/commonmenu.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "core/version.h"
#include "host/mainwindow.h"
#include "options/file.h"
#include "options/paths.h"
#include "platform/platform.h"
#include "saverwindow/app.h"
#include "saverwindow/menu.h"
#include "saverwindow/msgdlg.h"
#include "saverwindow/runmode.h"
#include "services/dictionary.h"
#include "services/messages.h"
#include "services/translate.h"
#include "services/update.h"
#include "shell/daemon.h"
#include "shell/globaloptions.h"
#include "shell/idlesource.h"
#include "shell/optionsdialog_hook.h"
#include "shell/params.h"

namespace {
// The item that started the running update check. Check For Update sets this when a check starts
// and greys the item out, and the checker's OnFinished enables it again. The pointer is raw, so
// the menu item must outlive the check.
TMenuItem* checkForUpdateItem = nullptr;

// Opening needs the desktop's opener; without it the user hears why nothing opens.
void OpenWithShell(const std::string& Target) {
  // Logged before the opener is looked for, so a failed attempt leaves a trace too.
  LogAdd("ShellExecute " + Target + " ", mlDebug);
  if (!ShellOpenerAvailable()) {
    Warning("%1 cannot be opened: no program that opens files and web pages is installed (%2 of the package %3).",
            {Target, "xdg-open", "xdg-utils"});
    return;
  }
  ShellOpen(Target);
}

// The update check and the web page need the product's address, which the settings file names.
bool WebBaseConfigured() {
  if (WebBaseIsSet(UpdateSettings().WebBase)) return true;
  Information("No web address of the program is configured. Set it as %1 in the section %2 of %3.",
              {WebBaseKey, "[" + std::string(WebBaseSection) + "]", MainIniFileName});
  return false;
}

// The language items follow the dictionary's choice, and their captions its language.
void SyncLanguageItems(TMenuItem& Language) {
  // Items and choices are matched by Tag, not by position, so their orders may differ. The choices
  // are fetched again on each call because captions change with the language.
  TDictionary* d = GetDictionary();
  if (!d) return;
  std::vector<TLanguageChoice> choices = d->LanguageMenuChoices();
  for (auto& item : Language.Items)
    for (const TLanguageChoice& c : choices)
      if (item->Tag == c.Tag) {
        item->Caption = c.Caption;
        item->Checked = c.Checked;
      }
}

// An FLTK timeout fires once, so the poll re-arms itself while the checker is busy. Poll comes
// first: when it ends the busy state, the chain stops there.
void PollUpdate(void*) {
  FrameUpdateChecker().Poll();
  if (FrameUpdateChecker().Busy()) Fl::repeat_timeout(0.2, PollUpdate);
}
}  // namespace

void StartUpdatePolling() {
  // Removing a pending timeout first keeps a single polling chain, however often this is called.
  Fl::remove_timeout(PollUpdate);
  Fl::add_timeout(0.2, PollUpdate);
}

// The checker is created on the first call, and the flag makes that same call install its
// callbacks, so no caller gets it without them.
TUpdateChecker& FrameUpdateChecker() {
  static TUpdateChecker checker;
  static bool wired = false;
  if (!wired) {
    wired = true;
    checker.OnFinished = [] {
      if (checkForUpdateItem) checkForUpdateItem->Enabled = true;
    };
    // The order matters: an unattended run only logs, even when a saver window is full screen.
    checker.NoticeWay = [] {
      if (Unattended) return TUpdateChecker::nwLogOnly;
      // A dialog must not stand over a saver running full screen: the notice waits until no
      // saver window is full screen (the window left full screen, or the configuration window).
      for (TfMain* w : AllSaverWindows())
        if (w->shown() && w->FullScreen()) return TUpdateChecker::nwHold;
      return TUpdateChecker::nwShow;
    };
  }
  return checker;
}

void ShowGlobalOptions() {
  InitGlobalOptions();
  ReadGlobalOptionsFromSystem();
  // The dialog edits the options this system has: a Linux desktop has no quick-launch bar.
  std::vector<int32_t> shown;
  // Leaving one option out shifts the rows after it. If goQuickLaunchIcon were 2, row 2 would show
  // option 3, so shown keeps the option number of each row.
  for (int32_t i = 0; i < GlobalOptionCount; ++i)
    if (i != goQuickLaunchIcon) shown.push_back(i);
  std::vector<TOption> options;
  std::vector<TParam> params;
  for (int32_t i : shown) {
    options.push_back(GlobalOptions[i]);
    params.push_back(GlobalParams[i]);
  }
  // Index is a dialog row and is translated through shown. The edited copy goes back into
  // GlobalParams before GlobalOptionChanged is told. The lambda refers to locals, so it is valid
  // only while this function runs.
  auto changed = [&](int32_t Index) {
    const int32_t option = shown[size_t(Index)];
    GlobalParams[option] = params[size_t(Index)];
    GlobalOptionChanged(option);
  };
  if (!RunOptionsDialog("Global Options", options.data(), int32_t(options.size()), params.data(), changed))
    LogAdd("Global options: no display to show the dialog on", mlInformation);
}

void AddCommonMenuItems(TMenuItem& Menu) {
  // The shortcut is Alt+F4. Exit runs the main window's own callback, the same one its close
  // button triggers.
  if (TMenuItem* file = Menu.Find("File1"))
    file->Add("Exit1", "Exit", FL_ALT + FL_F + 4, [](TMenuItem&) {
      if (Fl_Window* w = MainForm()) w->do_callback();
    });
  if (TMenuItem* options = Menu.Find("Options1")) {
    options->Add("GlobalOptions1", "Global Options...", 0, [](TMenuItem&) { ShowGlobalOptions(); });
    options->Add("DaemonOptions1", std::string(DaemonOptionsCaption) + "...", 0, [](TMenuItem&) {
      // The first call also names the table and fills in defaults, so it must precede the dialog.
      // Each change is stored by DaemonOptionChanged, and a running watcher picks it up from the
      // settings file's new modification time.
      ReadDaemonOptions();
      // In a Wayland session the dialog says where the watcher learns the idle time.
      if (!RunOptionsDialog(DaemonOptionsCaption, DaemonOptions, DaemonOptionCount, DaemonParams, DaemonOptionChanged,
                            IdleSourceNote()))
        LogAdd("Idle watcher options: no display to show the dialog on", mlInformation);
    });
    options->Add("Sounds1", "Sounds...", 0, [](TMenuItem&) {
      Information("Sound events: Question, Exclamation and Error are played through the desktop's sound theme "
                  "(dialog-question, dialog-warning, dialog-error).");
    });
    options->Add("ViewIniFile1", "View Options File", 0, [](TMenuItem&) { OpenWithShell(MainIniFileName); });
    if (TDictionary* dict = GetDictionary()) {
      TMenuItem& lang = options->Add("Language1", "Language");
      for (const TLanguageChoice& c : dict->LanguageMenuChoices()) {
        // Tag 2 gives the name "Language21". The handler keeps a reference to the parent item,
        // which must therefore stay at its address as long as the menu is used.
        TMenuItem& i = lang.Add("Language" + std::to_string(c.Tag) + "1", c.Caption, 0, [&lang](TMenuItem& item) {
          if (TDictionary* d = GetDictionary()) d->SetLanguageIndex(item.Tag);
          SyncLanguageItems(lang);
        });
        i.Tag = c.Tag;
        i.Radio = true;
        i.Checked = c.Checked;
      }
    }
    TMenuItem& log = options->Add("Log1", "Log");
    log.Add("ViewLogFile1", "View Log File", 0, [](TMenuItem&) { OpenWithShell(MainLogFileName); });
    // Cuts the log's path after its last slash: "/a/b/c.log" opens "/a/b/".
    log.Add("ViewAllLogFiles1", "View All Log Files", 0,
            [](TMenuItem&) { OpenWithShell(MainLogFileName.substr(0, MainLogFileName.rfind('/') + 1)); });
    TMenuItem& level = log.Add("LoggingLevel1", "Logging Level");
    // The level serves as index into MessageLevelNames and as the item's Tag, which the handler
    // casts back. mlNone is included.
    for (int l = mlConfirmation; l <= mlNone; ++l) {
      std::string name = MessageLevelNames[l];
      // Spaces are dropped for the item's name only; the caption keeps them.
      std::string itemName;
      for (char c : name)
        if (c != ' ') itemName += c;
      TMenuItem& i = level.Add(itemName + "21", name, 0, [](TMenuItem& item) {
        if (MainLog) MainLog->SetLoggingLevel(TMessageLevel(item.Tag));
      });
      i.Tag = l;
      i.Radio = true;
      i.Checked = MainLog && MainLog->LoggingLevel() == l;
    }
  }
  if (TMenuItem* help = Menu.Find("Help1")) {
    // The separator is added only when the form has put its own items above.
    if (!help->Items.empty()) help->Add("", "-");
    help->Add("WebHomepage1", "Web Homepage", 0, [](TMenuItem&) {
      if (WebBaseConfigured()) OpenWithShell(UpdateSettings().WebBase);
    });
    // Checked once, while the menu is built. The handler copies the path because it runs after
    // this function has returned.
    std::string local = ShareDir + "ReadMe/index.html";
    if (FileExists(local))
      help->Add("LocalHomepage1", "Local Homepage", 0, [local](TMenuItem&) { OpenWithShell(local); });
    help->Add("Messages1", "View Messages...", 0, [](TMenuItem&) { ViewMessages(); });
    help->Add("Parameters1", "View Parameters...", 0, [](TMenuItem&) { ShowParamsHelp(); });
    help->Add("", "-");
    TMenuItem& upd = help->Add("CheckForUpdate1", "Check For Update...", 0, [](TMenuItem& item) {
      if (!WebBaseConfigured()) return;
      // Noted before Start, so an attempt counts even when no check begins, but not when the web
      // address is missing.
      LastUpdate = NowLocalDateTime();
      // The item is greyed out and polling begins only if the check really started; otherwise it
      // stays usable.
      if (FrameUpdateChecker().Start(true)) {
        item.Enabled = false;
        checkForUpdateItem = &item;
        StartUpdatePolling();
      }
    });
    upd.Enabled = !FrameUpdateChecker().Busy();
    help->Add("About", "About...", 0, [](TMenuItem&) {
      Information(std::string(ProductName) + " " + ProductVersion + "\n" + Translate("Screen saver host") + "\n" +
                  CompanyName);
    });
  }
}
