// Program location, XDG folders and the user's private temporary folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/version.h"
#include "platform/platform.h"

// Works out the folders the program uses from the environment, the /proc file system and fixed
// defaults. ReadPlatformPaths fills the whole list and ends by having EnsurePrivateDir create or
// check the temporary folder; XdgUserDir looks up a single user folder on demand. Folders are kept
// with a trailing slash, so names can be appended directly, and this function adds it where
// needed. An empty folder stays empty, since a slash would turn it into the root.
std::string IncludeTrailingSlash(const std::string& Dir) {
  if (Dir.empty() || Dir.back() == '/') return Dir;
  return Dir + "/";
}

// Slashes at the front of Name are dropped, so "/a/" and "//b" give "/a/b"; with an empty Dir,
// Name comes back unchanged.
std::string PathJoin(const std::string& Dir, const std::string& Name) {
  if (Dir.empty()) return Name;
  std::string n = Name;
  while (!n.empty() && n.front() == '/') n.erase(0, 1);
  return IncludeTrailingSlash(Dir) + n;
}

// A variable that is set but empty counts as unset.
static std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

static std::string HomeFolder() {
  std::string h = EnvOr("HOME", "");
  if (h.empty()) h = "/tmp";
  return IncludeTrailingSlash(h);
}

bool EnsurePrivateDir(const std::string& Dir, std::string& Error) {
  // Without its trailing slashes a symbolic link is seen as a link by lstat below; with one, the
  // link would be followed. A lone "/" is kept.
  std::string d = Dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  // An existing entry is no error yet; the checks below decide whether it will do. Missing parent
  // folders are not created.
  if (mkdir(d.c_str(), 0700) != 0 && errno != EEXIST) {
    Error = "Cannot create folder " + d + ": " + strerror(errno);
    return false;
  }
  struct stat st;
  if (lstat(d.c_str(), &st) != 0) {
    Error = "Cannot read folder " + d + ": " + strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    Error = "Folder " + d + " is not a plain folder";
    return false;
  }
  if (st.st_uid != getuid()) {
    Error = "Folder " + d + " belongs to another user";
    return false;
  }
  // Only rights of group and others matter: 0755 & 077 leaves 055, so the mode is narrowed to
  // 0700.
  if ((st.st_mode & 077) != 0 && chmod(d.c_str(), 0700) != 0) {
    Error = "Cannot make folder " + d + " private: " + strerror(errno);
    return false;
  }
  return true;
}

bool ReadPlatformPaths(TPlatformPaths& P, std::string& Error) {
  char buf[PATH_MAX + 1];
  P.StartDir = getcwd(buf, sizeof buf) ? IncludeTrailingSlash(buf) : std::string("/");
  ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  // readlink writes no closing zero, so the length has to come from n.
  P.ExeFileName = n > 0 ? std::string(buf, size_t(n)) : std::string();
  size_t slash = P.ExeFileName.rfind('/');
  // For "/opt/p/saver" the last slash is at 6, and the first 7 characters give "/opt/p/".
  P.WorkDir = slash == std::string::npos ? P.StartDir : P.ExeFileName.substr(0, slash + 1);
  P.HomeDir = HomeFolder();
  P.DataHome = IncludeTrailingSlash(EnvOr("XDG_DATA_HOME", P.HomeDir + ".local/share"));
  P.AppDataDir = IncludeTrailingSlash(EnvOr("XDG_CONFIG_HOME", P.HomeDir + ".config"));
  P.WinDir = P.DataHome + "PlurixSaver/";
  P.SysDir = P.WinDir + "System/";
  P.TempDir = IncludeTrailingSlash(EnvOr("TMPDIR", "/tmp"));
  std::string runtime = EnvOr("XDG_RUNTIME_DIR", "");
  struct stat st;
  // The runtime folder is used only if it exists and belongs to this user; otherwise the user id
  // in the name keeps users apart in the shared temporary folder.
  if (!runtime.empty() && stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
    P.AppTempDir = IncludeTrailingSlash(runtime) + "PlurixSaver/";
  else
    P.AppTempDir = P.TempDir + "PlurixSaver-" + std::to_string(getuid()) + "/";
  return EnsurePrivateDir(P.AppTempDir, Error);
}

std::string XdgUserDir(const std::string& Kind) {
  std::string home = HomeFolder();
  // A session that exports the folder (XDG_PICTURES_DIR=...) names it directly.
  std::string exported = EnvOr(("XDG_" + Kind + "_DIR").c_str(), "");
  if (!exported.empty() && exported.front() == '/') return IncludeTrailingSlash(exported);
  std::string config = IncludeTrailingSlash(EnvOr("XDG_CONFIG_HOME", home + ".config"));
  std::ifstream f(config + "user-dirs.dirs");
  std::string line, key = "XDG_" + Kind + "_DIR=";
  while (std::getline(f, line)) {
    // rfind from position 0 tests only the start of the line, so commented-out entries do not
    // match.
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // home already ends with a slash, so the one after $HOME is skipped: "$HOME/Pics" appends
    // "Pics", and a bare "$HOME" appends nothing.
    if (v.rfind("$HOME", 0) == 0) v = home + v.substr(v.size() > 5 && v[5] == '/' ? 6 : 5);
    if (!v.empty() && v.front() == '/') return IncludeTrailingSlash(v);
  }
  std::string def = Kind == "DESKTOP" ? "Desktop" : Kind == "PICTURES" ? "Pictures" : Kind == "DOCUMENTS" ? "Documents" : Kind;
  return home + def + "/";
}
