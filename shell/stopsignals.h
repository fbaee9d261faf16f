// SIGTERM, SIGINT and SIGHUP for the loops that are not FLTK's (the hack and the idle watcher):
// the handler only writes to a pipe, which the loop waits on.
#pragma once

// Installs the handlers once; false when the pipe could not be made.
bool InstallStopSignals();
// Waits up to Ms milliseconds; true when a stop signal has arrived (it stays reported).
bool WaitForStop(int Ms);
