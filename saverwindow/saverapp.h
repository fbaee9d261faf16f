// Running the saver windows for the "s" and "c" switches.
#pragma once

// Creates the saver window(s) for the current run mode and runs the event loop until they close.
void RunSaverWindows();
