// The idle watcher for desktops without a screen-saver daemon: started with the "Daemon"
// parameter, it starts the saver (as "/s") when the user has been idle for the time set under
// "Idle Watcher Options", unless a full-screen window of another program is in front. In a
// Wayland session the compositor tells it when the user is idle and back (shell/idlesource.h).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "options/optiontables.h"

enum TDaemonOption : uint8_t { dmIdleTime, dmSkipWhenFullScreen, dmStartWithSession, dmEndOnInput };
inline constexpr int32_t DaemonOptionCount = 4;
// The settings file keeps the section name it always had; the user sees the caption.
inline constexpr const char* DaemonOptionsSection = "Daemon Options";
inline constexpr const char* DaemonOptionsCaption = "Idle Watcher Options";
extern TOption DaemonOptions[DaemonOptionCount];
extern TParam DaemonParams[DaemonOptionCount];
class TDIniFile;
// Names the table and sets the defaults (once), then reads it from the settings file (the main
// one when none is given).
void ReadDaemonOptions(TDIniFile* Ini = nullptr);
// Whether input ends the saver the watcher started ("EndOnInput" under the section, default on).
bool DaemonEndOnInput();
// After the options dialog changed one: stores the table and follows StartWithSession.
void DaemonOptionChanged(int32_t Index);

// What the watcher looks at and does, replaceable in tests.
struct TIdleWatcherHooks {
  std::function<bool(uint32_t&)> IdleMs;       // the user's idle time; false when unknown
  std::function<bool()> FullScreenInFront;     // another program's full-screen window is in front
  std::function<bool()> StartSaver;            // false when it could not be started
  std::function<bool()> SaverRunning;
  std::function<int64_t()> NowMs;              // a steady clock; the monotonic one when empty
};

class TIdleWatcher {
 public:
  explicit TIdleWatcher(TIdleWatcherHooks Hooks) : FHooks(std::move(Hooks)) {}
  uint32_t IdleTimeMs = 600000;
  bool SkipWhenFullScreen = true;
  // One look. Returns the milliseconds until the next look, or -1 when the idle time cannot be
  // read. After a saver ran, the user must have been active once before the next start: the
  // idle time must have started again since it was last read (the key that closed the saver
  // counts, even when the next look comes after the idle time is over again).
  int32_t Poll();
  bool Armed() const { return FArmed; }
  uint32_t Starts() const { return FStarts; }

 private:
  TIdleWatcherHooks FHooks;
  bool FArmed = true;
  uint32_t FStarts = 0;
  bool FHaveLast = false;
  int64_t FLastIdle = 0, FLastTime = 0;
};

// The user is back (the idle source saw input again): with "End On Input" on, the saver the
// watcher started is ended as Escape ends it (it is sent SIGTERM, closes its windows and saves
// its settings) and the watcher goes back to waiting. True when a saver was ended. On X11 the
// saver window itself watches the input, where a pointer's jitter of a pixel or two can be told
// from a move; an idle source that only reports "active again" (Wayland) calls this.
bool EndSaverOnUserInput();
// The environment the saver is started with: the caller's, with the marks that say nobody is at
// the keyboard and whether the saver ends on input (any inherited values of those replaced).
std::vector<std::string> SaverEnvironment(const std::vector<std::string>& Inherited, bool EndOnInput);
// Set for the saver the watcher starts, to the watcher's process id.
inline constexpr const char* WatcherEnvironmentName = "PLURIX_SAVER_WATCHER";
// A saver started by a watcher ends (SIGTERM) when that watcher ends, also when it is killed or
// crashes; call once the stop signals are handled.
void FollowWatcher();

// The "Daemon" run mode: returns the exit code (1 with a message when it cannot run).
int RunDaemon();
// The session start entry that runs the idle watcher.
std::string DaemonAutostartFile();
