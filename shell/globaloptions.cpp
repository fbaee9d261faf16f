// Global options, run statistics, shortcuts and the start-with-the-session entry.
#include "shell/globaloptions.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <sys/stat.h>

#include <fstream>

#include "core/programtime.h"
#include "core/version.h"
#include "options/file.h"
#include "options/inifile.h"
#include "options/paths.h"
#include "platform/platform.h"
#include "saverwindow/form.h"
#include "services/messages.h"
#include "shell/splash.h"

// Keeps the program's global options and run totals in step with the settings file, and the first
// four options in step with the shortcuts and the session-start entry on the system. RWCommon
// loads options and statistics from MainIni and later writes them back;
// ReadGlobalOptionsFromSystem then replaces the first four values with what is really installed.
// GlobalOptionChanged goes the other way and carries one changed value out to the system, the
// splash or the open windows. The tables and names are all indexed by TGlobalOption, so their
// order must match the enum. A load has to come before the first save, because a save adds this
// run to the totals the load left in stats.
TOption GlobalOptions[GlobalOptionCount] = {
    {"", vsCheck, {}, 1, 0, 0, ""},  {"", vsCheck, {}, 1, 0, 0, ""},   {"", vsCheck, {}, 1, 0, 0, ""},
    {"", vsCheck, {}, 0, 0, 0, ""},  {"", vsCheck, {}, 1, 0, 0, ""},   {"", vsCheck, {}, 1, 0, 0, ""},
    {"", vsColor, {}, clBtnFace, 0, 0, ""}, {"", vsCheck, {}, 1, 0, 0, ""}, {"", vsSpin, {}, 14, 0, 365, ""},
};
TParam GlobalParams[GlobalOptionCount];
double LastUpdate = 0;

// Declared ahead because DesktopEntry, in the unnamed namespace below, calls it before its
// definition.
std::string ReplaceAllQuotes(const std::string& s);

namespace {
constexpr const char* kNames[GlobalOptionCount] = {
    "goStartMenuIcon", "goDesktopIcon", "goQuickLaunchIcon", "goRunAfterStartUp",
    "goShowSplashScreenWhenApplicationStarts", "goWindowBackgroundTexture", "goWindowBackgroundColor",
    "goAutomaticallyCheckForUpdate", "goCheckForUpdateDaysPeriod"};
constexpr TEnumTypeInfo kTypeInfo = {"TGlobalOption", kNames, GlobalOptionCount};
bool initialized = false;
// Totals as left by the last load; saving reads them but never changes them.
TRunStatistics stats;
// Taken during static initialisation, so the run time counts from program start, not from the
// first load.
uint32_t startTick = GetTickCount();

// Returns "" when the registry value cannot be read, which ShortcutFileName passes on as "no such
// place".
std::string ShellFolder(TRegRoot Root, const std::string& Name) {
  std::string v;
  if (!RegReadString(Root, RegShellFoldersKey, Name, v)) return std::string();
  return IncludeTrailingSlash(v);
}

// A freedesktop entry that starts the program from its folder.
std::string DesktopEntry() {
  std::string exe = ExeFileName;
  std::string quoted = "\"" + ReplaceAllQuotes(exe) + "\"";
  return "[Desktop Entry]\nType=Application\nName=" + std::string(ProductName) + "\nComment=" + ProductName +
         " screen saver\nExec=" + quoted + "\nPath=" + WorkDir + "\nTerminal=false\nCategories=Utility;\n";
}
}  // namespace

// Quotes and backslashes are escaped inside a quoted Exec argument.
std::string ReplaceAllQuotes(const std::string& s) {
  std::string r;
  for (char c : s) {
    // Backquote and dollar sign are escaped too: a folder named a$b becomes a\$b.
    if (c == '"' || c == '\\' || c == '`' || c == '$') r += '\\';
    r += c;
  }
  return r;
}

void InitGlobalOptions() {
  // RWCommon calls this on each load and save; without the guard a save would reset the values to
  // defaults just before writing them.
  if (initialized) return;
  initialized = true;
  InitOptionNames(kTypeInfo, GlobalOptions, GlobalOptionCount - 1);
  DefaultOptions(GlobalOptions, GlobalOptionCount, GlobalParams);
}

const TRunStatistics& LoadedStatistics() { return stats; }

void RWCommon(bool Save) {
  if (!MainIni) return;
  InitGlobalOptions();
  TDIniFile& ini = *MainIni;
  // Old keys of earlier versions.
  if (!Save) {
    // The old value becomes the option's default, and DefaultParam below puts it in the current
    // value before RWOptions reads the new section.
    if (ini.ValueExists("Options", "ViewSplashScreen"))
      GlobalOptions[goShowSplashScreenWhenApplicationStarts].Default = ini.ReadNum("Options", "ViewSplashScreen", int32_t(1));
    if (ini.ValueExists("Options", "AutomaticallyCheckForUpdate"))
      GlobalOptions[goAutomaticallyCheckForUpdate].Default =
          ini.ReadNum("Options", "AutomaticallyCheckForUpdate", int32_t(1));
    DefaultParam(GlobalOptions[goShowSplashScreenWhenApplicationStarts], GlobalParams[goShowSplashScreenWhenApplicationStarts]);
    DefaultParam(GlobalOptions[goAutomaticallyCheckForUpdate], GlobalParams[goAutomaticallyCheckForUpdate]);
  } else {
    ini.DeleteValue("Options", "ViewSplashScreen");
    ini.DeleteValue("Options", "AutomaticallyCheckForUpdate");
  }
  // Run statistics: this run's time and file transfers are added to the totals loaded at start.
  const char* s = "Statistics";
  if (Save) {
    // The sums go into locals so that repeated saves do not add up: with 5000 ms loaded, saves at
    // 1000 and 2000 ms write 6000 and 7000, not 8000.
    std::string version = ProductVersion;
    uint32_t runCount = stats.RunCount;
    // The 32-bit difference stays right when the tick counter wraps once: from 4294967000 to 704
    // gives 1000 ms.
    int64_t runTime = stats.RunTime + int64_t(uint32_t(GetTickCount() - startTick));
    uint32_t readCount = stats.ReadCount + FileCounters.ReadCount;
    int64_t readBytes = stats.ReadBytes + FileCounters.ReadBytes;
    uint32_t writeCount = stats.WriteCount + FileCounters.WriteCount;
    int64_t writeBytes = stats.WriteBytes + FileCounters.WriteBytes;
    ini.RWString(s, "Version", version, true);
    ini.RWNum(s, "RunCount", runCount, true);
    ini.RWNum(s, "RunTime", runTime, true);
    ini.RWNum(s, "ReadCount", readCount, true);
    ini.RWNum(s, "ReadBytes", readBytes, true);
    ini.RWNum(s, "WriteCount", writeCount, true);
    ini.RWNum(s, "WriteBytes", writeBytes, true);
  } else {
    stats = TRunStatistics();
    ini.RWString(s, "Version", stats.Version, false);
    ini.RWNum(s, "RunCount", stats.RunCount, false);
    ini.RWNum(s, "RunTime", stats.RunTime, false);
    ini.RWNum(s, "ReadCount", stats.ReadCount, false);
    ini.RWNum(s, "ReadBytes", stats.ReadBytes, false);
    ini.RWNum(s, "WriteCount", stats.WriteCount, false);
    ini.RWNum(s, "WriteBytes", stats.WriteBytes, false);
    // The run is counted at load, so every later save writes the same number.
    ++stats.RunCount;
    // The file counters of this process so far are part of the totals already read.
    stats.ReadCount -= FileCounters.ReadCount;
    // Cancels out at save: 1000 bytes in the file and 200 counted so far leave 800; with 500
    // counted at save, 1300 is written, adding only the 300 since the load.
    stats.ReadBytes -= FileCounters.ReadBytes;
    stats.WriteCount -= FileCounters.WriteCount;
    stats.WriteBytes -= FileCounters.WriteBytes;
  }
  RWOptions(GlobalOptions, GlobalOptionCount, GlobalParams, ini, GlobalOptionsSection, Save);
  ini.RWDateTime("Options", "LastUpdate", LastUpdate, Save);
  if (!Save) {
    WindowBackgroundTexture = GlobalParams[goWindowBackgroundTexture].Num != 0;
    WindowBackgroundColor = GlobalParams[goWindowBackgroundColor].Num;
  }
}

std::string ShortcutFileName(TShortcutPlace Place) {
  std::string name = std::string(ProductName) + ".desktop";
  switch (Place) {
    case spStartMenu: {
      std::string f = ShellFolder(rrCurrentUser, "Start Menu");
      return f.empty() ? std::string() : f + "Programs/" + ProductName + "/" + name;
    }
    case spDesktop: {
      std::string f = ShellFolder(rrLocalMachine, "Common Desktop");
      return f.empty() ? std::string() : f + name;
    }
    case spQuickLaunch: {
      // Built from AppDataDir without a registry lookup, so unlike the other two places this one
      // never yields "".
      std::string f = AppDataDir + "Microsoft/Internet Explorer/Quick Launch/";
      if (DirectoryExists(f + "User Pinned/TaskBar/")) f += "User Pinned/TaskBar/";
      return f + name;
    }
  }
  return std::string();
}

// False means absent for a query and failure for the other actions; a place that cannot be found
// gives false for all three.
bool ShortcutOperation(TShortcutPlace Place, TShortcutAction Action) {
  std::string file = ShortcutFileName(Place);
  if (file.empty()) return false;
  switch (Action) {
    case saQuery: return FileExists(file);
    case saCreate: {
      std::string dir = file.substr(0, file.rfind('/') + 1);
      if (!CreateDirEx(dir)) return false;
      bool ok = WriteStringToFile(file, DesktopEntry(), false, fcAnsi);
      if (ok) chmod(file.c_str(), 0755);  // desktops run only entries marked executable
      return ok;
    }
    case saDelete: {
      // A file that is already gone counts as deleted.
      bool ok = !FileExists(file) || DeleteFileEx(file);
      if (Place == spStartMenu) {
        // Only the Start-menu entry has a folder named after the product; the other places are
        // shared folders and stay.
        std::string dir = file.substr(0, file.rfind('/'));
        rmdir(dir.c_str());  // only when empty
      }
      return ok;
    }
  }
  return false;
}

bool RunAfterStartUpOperation(TStartupAction Action, const std::string& Arguments) {
  switch (Action) {
    case stQuery: return RegValueExists(rrCurrentUser, RegRunKey, InternalName);
    case stAdd:
      return RegWriteString(rrCurrentUser, RegRunKey, InternalName,
                            "\"" + ExeFileName + "\" " + (Arguments.empty() ? std::string("-Minimized") : Arguments));
    case stRemove:
      // Unlike deleting a shortcut, removing an entry that does not exist returns false.
      return RegValueExists(rrCurrentUser, RegRunKey, InternalName) &&
             RegDeleteValue(rrCurrentUser, RegRunKey, InternalName);
  }
  return false;
}

void ReadGlobalOptionsFromSystem() {
  InitGlobalOptions();
  // Must follow RWCommon's load, which would otherwise overwrite these values; a shortcut the user
  // deleted by hand thus shows as off. On is stored as -1, so test against 0, not 1.
  GlobalParams[goStartMenuIcon].Num = ShortcutOperation(spStartMenu, saQuery) ? -1 : 0;
  GlobalParams[goDesktopIcon].Num = ShortcutOperation(spDesktop, saQuery) ? -1 : 0;
  GlobalParams[goQuickLaunchIcon].Num = ShortcutOperation(spQuickLaunch, saQuery) ? -1 : 0;
  GlobalParams[goRunAfterStartUp].Num = RunAfterStartUpOperation(stQuery) ? -1 : 0;
}

// Expects the new value already in GlobalParams and an index from 0 to 8, since the array is read
// before the switch.
void GlobalOptionChanged(int32_t OptionIndex) {
  bool on = GlobalParams[OptionIndex].Num != 0;
  switch (OptionIndex) {
    case goStartMenuIcon: ShortcutOperation(spStartMenu, on ? saCreate : saDelete); break;
    case goDesktopIcon: ShortcutOperation(spDesktop, on ? saCreate : saDelete); break;
    case goQuickLaunchIcon: ShortcutOperation(spQuickLaunch, on ? saCreate : saDelete); break;
    case goRunAfterStartUp: RunAfterStartUpOperation(on ? stAdd : stRemove); break;
    case goShowSplashScreenWhenApplicationStarts:
      if (!on) CloseSplash();
      break;
    case goWindowBackgroundTexture:
    case goWindowBackgroundColor:
      // Both background options are copied whichever one changed, then each open TDForm is
      // refreshed; other FLTK windows fail the cast and are skipped.
      WindowBackgroundTexture = GlobalParams[goWindowBackgroundTexture].Num != 0;
      WindowBackgroundColor = GlobalParams[goWindowBackgroundColor].Num;
      for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
        if (auto* f = dynamic_cast<TDForm*>(w)) f->RefreshBackground();
      }
      break;
    default: break;
  }
}
