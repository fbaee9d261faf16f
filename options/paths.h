// The program's folders and the names of its settings file and log, fixed once at start.
#pragma once
#include <string>

extern std::string StartDir, ExeFileName, WorkDir, GraphDir, SoundsDir, DataDir, SysDir, WinDir, TempDir,
    AppTempDir, AppDataDir, LocalDataDir, MainIniFileName, MainLogFileName;
// True when LocalDataDir did not exist before this run: the user's first run.
extern bool FirstRun;

// Fills the globals from the platform (program location, XDG folders, the private temporary
// folder) and creates LocalDataDir. Returns false with a reason when AppTempDir cannot be made
// private to this user; the other globals are set all the same.
bool InitializePaths(std::string& Error);
