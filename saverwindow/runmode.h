// The process's run mode, read by the saver window; set by the switch handlers.
#pragma once
#include <cstdint>

#include "platform/platform.h"

enum TRunMode : uint8_t { rmNone, rmInstall, rmUninstall, rmConfiguration, rmExecuteSaver, rmPreview, rmSetPassword };

extern TRunMode RunMode;
// The preview's parent window, or the password dialog's parent; 0 when none was given.
extern TWindowHandle PreviewWindow;
// The foreground window when "c" or "s" was handled; 0 when none.
extern TWindowHandle PreviousForeground;
// True when the saver was started with nobody at the keyboard (by the idle watcher or by a
// screen-saver daemon): nothing may then wait for an answer, so no dialog is opened.
extern bool Unattended;
// The environment variable through which the idle watcher tells its saver so.
inline constexpr const char* UnattendedEnvironmentName = "PLURIX_SAVER_UNATTENDED";
// True when the saver ends on the first input (a key, a button, a pointer move of more than a
// few pixels) as Escape ends it: the idle watcher's saver with its "End On Input" check on. A
// saver started by hand ends only on Escape.
extern bool EndOnInput;
// The environment variable through which the idle watcher asks for that ("1").
inline constexpr const char* EndOnInputEnvironmentName = "PLURIX_SAVER_END_ON_INPUT";
