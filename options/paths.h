// The program's folders and the names of its settings file and log, fixed once at start.
#pragma once
#include <string>
#include <vector>

extern std::string StartDir, ExeFileName, WorkDir, GraphDir, SoundsDir, DataDir, SysDir, WinDir, TempDir,
    AppTempDir, AppDataDir, LocalDataDir, MainIniFileName, MainLogFileName;
// The folder that holds the data the program ships (Graphics/, Languages/): WorkDir in a build
// tree or a portable copy, else ../share/plurix-saver/ beside the program's bin folder.
extern std::string ShareDir;
// True when LocalDataDir did not exist before this run: the user's first run.
extern bool FirstRun;

// Where the program's data was looked for and what was found.
struct TDataFolder {
  std::string Folder;                 // the folder chosen (WorkDir when none was found)
  std::vector<std::string> Searched;  // every folder looked at, in order
  bool Installed = false;             // found in the share folder of an installed layout
  // Empty when the data is there and readable; else the message, with its arguments.
  std::string ProblemFormat;
  std::vector<std::string> ProblemArgs;
};
// Looks beside the program first, then in ../share/plurix-saver/. A folder holds the data when
// it has a Graphics or a Languages folder; both must be there and readable.
TDataFolder FindDataFolder(const std::string& WorkDir);
// The result of the lookup made by InitializePaths.
const TDataFolder& ProgramDataFolder();
// True when the data folder was found missing or unusable (the user is told so once) and this
// file, inside the folder the lookup settled on, is not there: callers then skip it without a
// message of their own.
bool DataFileKnownMissing(const std::string& FileName);

// The settings file a program in WorkDir uses: the portable one beside the program when it
// exists, else the user's under AppDataDir. Creates nothing.
std::string SettingsFileName(const std::string& WorkDir, const std::string& AppDataDir);
// Fills the globals from the platform (program location, XDG folders, the private temporary
// folder) and creates LocalDataDir. Returns false with a reason when AppTempDir cannot be made
// private to this user; the other globals are set all the same.
bool InitializePaths(std::string& Error);
