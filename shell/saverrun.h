// Running the saver windows for the "s" and "c" switches.
#pragma once

// Captures the desktop (run mode), creates one saver window or one per monitor, sets each up
// with the frame and runs the event loop until they have all closed.
void RunSaverWindows();
// How many saver windows the run creates for a monitor count (one, or one per monitor up to 8).
int SaverWindowCountFor(int Monitors, bool OnAllMonitors);
