// Run-mode state.
#include "saverwindow/runmode.h"

// Defines the run-mode globals, which start with no mode and no windows.
TRunMode RunMode = rmNone;
TWindowHandle PreviewWindow = 0;
TWindowHandle PreviousForeground = 0;
bool Unattended = false;
bool EndOnInput = false;
