// The single-instance guard: a lock file tells a live first instance from a dead one, and a
// UNIX socket beside it carries a later instance's command line to the first.
#pragma once
#include <functional>
#include <string>

// icNoAnswer: another instance holds the lock but takes no command line.
enum TInstanceClaim { icFirst, icHandedOver, icNoAnswer, icFailed };

// Most bytes of one handed-over command line.
inline constexpr size_t MaxHandedCommandLine = 65536;

// Key names the instance (derived from the program's path). In Folder (private to the user)
// the lock and socket files are created. The first instance gets icFirst and starts listening;
// a later one sends CommandLine to it and gets icHandedOver, or icNoAnswer (with Error) when
// the first does not take it within about 2 s; icFailed with Error when no lock could be made.
TInstanceClaim ClaimSingleInstance(const std::string& Folder, const std::string& Key, const std::string& CommandLine,
                                   std::string& Error);
// Called on the main thread with every command line a later instance handed over (the FLTK
// event loop watches the socket). Lines from other users or longer than the limit are refused.
void SetHandedCommandLineHandler(std::function<void(const std::string&)> Handler);
// Takes any waiting connections now (for loops other than FLTK's, and tests).
void PollHandedCommandLines();
void ReleaseSingleInstance();
// The key for a program path: upper-cased, slashes removed, hashed to a short stable name.
std::string InstanceKeyForPath(const std::string& ProgramPath);
