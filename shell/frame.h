// The application frame: the common services every run starts and ends with.
#pragma once
#include <string>

// Fixes the folders, starts the log and registers the "Log" parameter. Preview runs skip the
// single-instance check.
void InitializeCommon(bool Preview);
// Set by the entry when saver windows will be created (they read the command line again).
extern bool WindowsWillReadCommandLine;
void FinalizeCommon();
// Application title (the product name unless changed).
extern std::string ApplicationTitle;
