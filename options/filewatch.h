// The list of files the program keeps in memory and watches for changes made by other programs:
// when the application is activated, each changed file is offered for reloading.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Called to reload a file the user chose to reload; may raise (the error is logged).
using TFileChanged = std::function<void()>;

// The file's last write time in nanoseconds since 1970; 0 when it does not exist.
int64_t FileWriteTime(const std::string& FileName);

// Adds (or updates) Owner's entry for a file with the file's current write time. A file missing
// now is recorded with time 0: the first check then only records its time.
void WatchFile(const void* Owner, const std::string& FileName, TFileChanged OnChanged);
void UnwatchFile(const void* Owner);
bool IsFileWatched(const void* Owner);
// Takes the file's current write time as known (after the program itself wrote the file).
void UpdateWatchedFileTime(const void* Owner);

// The check that runs each time the application is activated: every watched file that exists
// and whose write time differs from the stored one gets the new time stored and, unless it is
// seen for the first time, the question whether to reload it ("&Yes", "Yes to &All", "&No",
// "N&o to All"). Activations that arrive during a pass (a reload may show dialogs) are counted,
// at most two, and cause one more pass. The integrator calls this from the focus event of the
// application's windows.
void ApplicationActivated();

// The question shown for a changed file (the time in the user's date and time format).
std::string FileChangedQuestion(const std::string& FileName, int64_t WriteTime);
