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
