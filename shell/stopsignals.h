// SIGTERM, SIGINT and SIGHUP: the handler only writes to a pipe, which the loop waits on (the
// hack and the idle watcher poll it; the saver windows' FLTK loop watches it).
#pragma once

// Installs the handlers once; false when the pipe could not be made.
bool InstallStopSignals();
// Waits up to Ms milliseconds; true when a stop signal has arrived (it stays reported).
bool WaitForStop(int Ms);
// The same, also waking when Fd (unless -1) becomes readable or fails: 1 for a stop signal, 2 for
// the descriptor, 0 when the time ran out.
int WaitForStopOr(int Fd, int Ms);
// The pipe's reading end, for an event loop that watches it (-1 before InstallStopSignals);
// DrainStopSignals empties it once the loop has seen it.
int StopSignalFd();
void DrainStopSignals();
