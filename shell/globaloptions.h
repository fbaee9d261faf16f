// The frame's nine global options, the run statistics and the old keys (RWCommon), and the
// system state behind the first four options: menu, desktop and quick-launch shortcuts and the
// start-with-the-session entry.
#pragma once
#include <cstdint>
#include <string>

#include "options/optiontables.h"

enum TGlobalOption : uint8_t {
  goStartMenuIcon, goDesktopIcon, goQuickLaunchIcon, goRunAfterStartUp, goShowSplashScreenWhenApplicationStarts,
  goWindowBackgroundTexture, goWindowBackgroundColor, goAutomaticallyCheckForUpdate, goCheckForUpdateDaysPeriod
};
inline constexpr int32_t GlobalOptionCount = 9;
extern TOption GlobalOptions[GlobalOptionCount];
extern TParam GlobalParams[GlobalOptionCount];
inline constexpr const char* GlobalOptionsSection = "Global Options";

// The date-time of the last update check (0: never).
extern double LastUpdate;
// Fills the table's names and defaults (once).
void InitGlobalOptions();
// Reads or writes, in order: the old keys, the run statistics, the global options, LastUpdate.
void RWCommon(bool Save);
// The statistics as loaded (RunCount after its increment) — for tests.
struct TRunStatistics {
  std::string Version;
  uint32_t RunCount = 0, ReadCount = 0, WriteCount = 0;
  int64_t RunTime = 0, ReadBytes = 0, WriteBytes = 0;
};
const TRunStatistics& LoadedStatistics();

enum TShortcutPlace : uint8_t { spStartMenu, spDesktop, spQuickLaunch };
enum TShortcutAction : uint8_t { saQuery, saCreate, saDelete };
// The .desktop file of a shortcut place ("" when the place cannot be found).
std::string ShortcutFileName(TShortcutPlace Place);
bool ShortcutOperation(TShortcutPlace Place, TShortcutAction Action);
enum TStartupAction : uint8_t { stQuery, stAdd, stRemove };
bool RunAfterStartUpOperation(TStartupAction Action, const std::string& Arguments = std::string());
// Sets the first four values from the system.
void ReadGlobalOptionsFromSystem();
// Performs the effect of one applied option (the options dialog's callback).
void GlobalOptionChanged(int32_t OptionIndex);
