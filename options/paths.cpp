// Path globals from the platform's folders.
#include "options/paths.h"

#include <sys/stat.h>

#include "core/version.h"
#include "options/file.h"
#include "platform/platform.h"

std::string StartDir, ExeFileName, WorkDir, GraphDir, SoundsDir, DataDir, SysDir, WinDir, TempDir, AppTempDir,
    AppDataDir, LocalDataDir, MainIniFileName, MainLogFileName;
bool FirstRun = false;

bool InitializePaths(std::string& Error) {
  TPlatformPaths p;
  bool ok = ReadPlatformPaths(p, Error);
  StartDir = p.StartDir;
  ExeFileName = p.ExeFileName;
  WorkDir = p.WorkDir;
  SetFileWorkDir(WorkDir);
  GraphDir = WorkDir + "Graphics/";
  SoundsDir = WorkDir + "Sounds/";
  DataDir = WorkDir + "Data/";
  SysDir = p.SysDir;
  WinDir = p.WinDir;
  TempDir = p.TempDir;
  AppTempDir = ok ? p.AppTempDir : std::string();
  AppDataDir = p.AppDataDir;
  LocalDataDir = AppDataDir + CompanyName + "/" + InternalName + "/";
  struct stat st;
  FirstRun = stat(LocalDataDir.c_str(), &st) != 0;
  if (FirstRun) CreateDirEx(LocalDataDir);
  std::string portable = WorkDir + InternalName + ".ini";
  if (stat(portable.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    MainIniFileName = portable;
    MainLogFileName = WorkDir + "Log/" + InternalName + ".log";
  } else {
    MainIniFileName = LocalDataDir + InternalName + ".ini";
    MainLogFileName = LocalDataDir + "Log/" + InternalName + ".log";
  }
  if (ok) SetTemporaryNotesDir(AppTempDir);
  return ok;
}
