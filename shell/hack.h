// Running as an XScreenSaver hack: the saver drawn into a window the screen-saver daemon owns.
#pragma once
#include <string>

#include "shell/hackargs.h"

// The settings-file section of the copy drawing on the given monitor ("fMain", "fMain_1", …).
std::string HackWindowName(int Monitor);
// Draws frames into the request's window until SIGTERM, SIGINT or SIGHUP, or until the window
// disappears. Returns the exit code (0, or 1 with a message on standard error).
// The settings file stays locked against the other copies from the end of the loop until the
// frame has written it; this ends that.
int RunHack(const THackRequest& Request);
void ReleaseHackSettings();
