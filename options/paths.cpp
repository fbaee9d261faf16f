// Path globals from the platform's folders.
#include "options/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/version.h"
#include "options/file.h"
#include "platform/platform.h"

// Derives the program's global folder and file names from the folders the platform reports.
// InitializePaths drives this: it reads the platform's paths, lets FindDataFolder look for the
// shipped data and keeps the result in dataFolder, which ProgramDataFolder and
// DataFileKnownMissing consult afterwards. SettingsFileName then picks portable or per-user
// settings, and the log's place follows that choice.
std::string StartDir, ExeFileName, WorkDir, GraphDir, SoundsDir, DataDir, SysDir, WinDir, TempDir, AppTempDir,
    AppDataDir, LocalDataDir, MainIniFileName, MainLogFileName, ShareDir;
bool FirstRun = false;

namespace {
TDataFolder dataFolder;

// One of these is enough to settle on a folder, but each must be present and readable for it to be
// usable.
constexpr const char* kDataSubfolders[] = {"Graphics", "Languages"};

bool IsDirectory(const std::string& Path) {
  struct stat st;
  return stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder above Dir ("/usr/bin/" gives "/usr/"), taken from the text alone.
std::string ParentFolder(const std::string& Dir) {
  std::string d = Dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  // The trailing slashes had to go first, or the last slash found would be the one that ends Dir
  // itself. "bin/" has no folder above it in the text and gives an empty result; "/" gives "/".
  size_t s = d.rfind('/');
  return s == std::string::npos ? std::string() : d.substr(0, s + 1);
}
}  // namespace

TDataFolder FindDataFolder(const std::string& Work) {
  TDataFolder r;
  std::string beside = IncludeTrailingSlash(Work);
  r.Searched.push_back(beside);
  std::string parent = ParentFolder(beside);
  if (!parent.empty()) r.Searched.push_back(parent + "share/" + PackageName + "/");
  // The folders are the message's arguments (shown quoted); the first one is the folder itself.
  auto searched = [&](size_t First) {
    // Builds the placeholders and appends the matching arguments in one go, so ProblemArgs must
    // already hold whatever comes before them. With two folders, First 1 gives "%1, %2" and First
    // 2 gives "%2, %3".
    std::string list;
    for (size_t i = 0; i < r.Searched.size(); ++i) {
      list += (i ? ", %" : "%") + std::to_string(First + i);
      r.ProblemArgs.push_back(r.Searched[i]);
    }
    return list;
  };
  for (size_t i = 0; i < r.Searched.size(); ++i) {
    const std::string& candidate = r.Searched[i];
    bool holds = false;
    for (const char* sub : kDataSubfolders) holds = holds || IsDirectory(candidate + sub);
    if (!holds) continue;
    r.Folder = candidate;
    r.Installed = i > 0;
    for (const char* sub : kDataSubfolders) {
      std::string dir = candidate + sub;
      std::string why;
      if (!IsDirectory(dir))
        why = std::string(sub) + " is missing";
      else if (access(dir.c_str(), R_OK | X_OK) != 0)
        why = std::string(sub) + " cannot be read (" + std::strerror(errno) + ")";
      if (why.empty()) continue;
      // Must be set before searched(2) runs, as the candidate is %1 and the searched folders
      // follow it.
      r.ProblemArgs = {candidate};
      r.ProblemFormat = "The program's data folder %1 cannot be used: " + why + ". Folders searched: " + searched(2) + ".";
      break;
    }
    return r;
  }
  r.Folder = beside;
  r.ProblemFormat = "The program's data (its Graphics and Languages folders) was not found. Folders searched: " +
                    searched(1) + ". Pictures, textures and translations are missing until the program is installed again.";
  return r;
}

const TDataFolder& ProgramDataFolder() { return dataFolder; }

bool DataFileKnownMissing(const std::string& FileName) {
  // The check on disk comes last, so it is made only after a failed lookup and for names that
  // begin with the data folder.
  return !dataFolder.ProblemFormat.empty() && FileName.rfind(dataFolder.Folder, 0) == 0 && !FileExists(FileName);
}

std::string SettingsFileName(const std::string& WorkDir, const std::string& AppDataDir) {
  // A settings file beside the program makes a portable copy that keeps everything there.
  const std::string portable = WorkDir + InternalName + ".ini";
  struct stat st;
  if (stat(portable.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return portable;
  return AppDataDir + CompanyName + "/" + InternalName + "/" + InternalName + ".ini";
}

bool InitializePaths(std::string& Error) {
  TPlatformPaths p;
  bool ok = ReadPlatformPaths(p, Error);
  StartDir = p.StartDir;
  ExeFileName = p.ExeFileName;
  WorkDir = p.WorkDir;
  SetFileWorkDir(WorkDir);
  dataFolder = FindDataFolder(WorkDir);
  ShareDir = dataFolder.Folder;
  GraphDir = ShareDir + "Graphics/";
  SoundsDir = ShareDir + "Sounds/";
  DataDir = ShareDir + "Data/";
  SysDir = p.SysDir;
  WinDir = p.WinDir;
  TempDir = p.TempDir;
  // Left empty on failure, so that no later code puts files into a folder that is not private.
  AppTempDir = ok ? p.AppTempDir : std::string();
  AppDataDir = p.AppDataDir;
  LocalDataDir = AppDataDir + CompanyName + "/" + InternalName + "/";
  struct stat st;
  // Has to be tested before the folder is created below, or no run would count as the first.
  FirstRun = stat(LocalDataDir.c_str(), &st) != 0;
  if (FirstRun) CreateDirEx(LocalDataDir);
  MainIniFileName = SettingsFileName(WorkDir, AppDataDir);
  // Repeats the name built in SettingsFileName; the two expressions must stay alike or a portable
  // copy would log to the user's folder.
  const bool portable = MainIniFileName == WorkDir + InternalName + ".ini";
  MainLogFileName = (portable ? WorkDir : LocalDataDir) + "Log/" + InternalName + ".log";
  if (ok) SetTemporaryNotesDir(AppTempDir);
  return ok;
}
