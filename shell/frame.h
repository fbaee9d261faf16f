// The application frame: the common services every run starts and ends with.
#pragma once
#include <string>

class TDForm;

// Fixes the folders, keeps a single instance (not for previews), starts the log, creates the
// settings file with the frame's own values, the dictionary, and (not for previews) shows the
// splash and starts the automatic update check when it is due.
void InitializeCommon(bool Preview);
// Sets up a main window: reads the command line again, adds the common menu items, creates the
// Start-menu shortcut and opens the global options on the first run, reads the first four global
// options from the system, translates the window, and closes the splash.
void InitializeForm(TDForm& Form);
void FinalizeCommon();
// Tells the user once per run when the program's data folder is missing or unreadable (in the
// message dialog where one can be shown, else on stderr; always in the log). InitializeCommon
// calls it for the modes that show no dialog; the entry calls it once the application is set up.
void ReportDataFolderProblem();
// Application title (the product name unless changed).
extern std::string ApplicationTitle;
// Set by the entry when saver windows will be created (they read the command line again).
extern bool WindowsWillReadCommandLine;
