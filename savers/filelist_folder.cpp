// The folder scan over POSIX directory listings: one folder at a time, its entries filtered,
// sorted and reported, then its subfolders in the same order.
#include "savers/filelist_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "core/datetime.h"
#include "core/strings.h"
#include "services/messages.h"

namespace {
double LocalDateTime(const struct timespec& T) {
  std::tm t{};
  time_t s = T.tv_sec;
  if (!localtime_r(&s, &t)) return 0;
  TDateTimeParts p;
  p.Year = t.tm_year + 1900;
  p.Month = t.tm_mon + 1;
  p.Day = t.tm_mday;
  p.Hour = t.tm_hour;
  p.Minute = t.tm_min;
  p.Second = std::min(t.tm_sec, 59);
  p.Millisecond = int32_t(T.tv_nsec / 1000000);
  return EncodeDateTime(p);
}

// The extension with its point, as the name's last "." gives it ("" without one).
std::string ExtensionOf(const std::string& Name) {
  size_t dot = Name.find_last_of('.');
  return dot == std::string::npos ? std::string() : Name.substr(dot);
}

struct TDirCloser {
  DIR* D;
  ~TDirCloser() {
    if (D) closedir(D);
  }
};
}  // namespace

TFolder::TFolder() = default;
TFolder::~TFolder() = default;

std::string TFolder::FirstFileName() const { return Files.empty() ? std::string() : Path + Files.front().Name; }

bool TFolder::Accepted(const std::string& Name) const {
  if (Extensions.empty()) return true;
  const std::string ext = LowerCaseAscii(ExtensionOf(Name));
  for (const std::string& e : Extensions)
    if (ext == "." + LowerCaseAscii(e)) return true;
  return false;
}

void TFolder::ListFolder(const std::string& Sub, std::vector<TEntry>& Entries) {
  const std::string dir = Path + Sub;
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!d) {
    int e = errno;
    if (fd >= 0) close(fd);
    IOErrorMessage(dir, ErrorCodeText(e));
    return;
  }
  TDirCloser closer{d};
  // "*.*" is every name, also those without a point.
  const bool everyName = Mask == "*.*" || Mask == "*" || Mask.empty();
  const uint32_t excluded = ~AttributeMask & (faHidden | faSysFile | faDirectory);
  for (;;) {
    errno = 0;
    dirent* de = readdir(d);
    if (!de) {
      if (errno != 0) IOErrorMessage(dir, ErrorCodeText(errno));
      break;
    }
    const std::string name = de->d_name;
    if (name == "." || name == "..") continue;
    if (!everyName && fnmatch(Mask.c_str(), name.c_str(), FNM_PERIOD) != 0) continue;
    struct stat st;
    // Links are followed; an entry that cannot be looked at (a broken link) is not a file.
    if (fstatat(dirfd(d), de->d_name, &st, 0) != 0) continue;
    const bool folder = S_ISDIR(st.st_mode);
    if (!folder && !S_ISREG(st.st_mode)) continue;
    uint32_t attr = folder ? faDirectory : faArchive;
    if (name[0] == '.') attr |= faHidden;
    if (!(st.st_mode & S_IWUSR)) attr |= faReadOnly;
    if (attr & excluded) continue;
    if (!folder && (!AcceptFiles || !Accepted(name))) continue;
    TEntry e;
    e.Folder = folder;
    e.Item.Name = name;
    e.Item.DateTime = LocalDateTime(st.st_mtim);
    e.Item.Size = folder ? 0 : int64_t(st.st_size);
    e.Item.Attributes = attr;
    e.Device = uint64_t(st.st_dev);
    e.Inode = uint64_t(st.st_ino);
    Entries.push_back(std::move(e));
  }
}

void TFolder::Read() {
  FSeen.clear();
  if (Path.empty()) return;
  {
    struct stat st;
    if (stat(Path.c_str(), &st) == 0) FSeen.emplace(uint64_t(st.st_dev), uint64_t(st.st_ino));
  }
  // Folders still to read, the next one last; a folder's subfolders are pushed in reverse so
  // that they are read in their listed order, each after everything its parent reported.
  std::vector<std::string> pending{std::string()};
  while (!pending.empty()) {
    const std::string sub = std::move(pending.back());
    pending.pop_back();
    std::vector<TEntry> entries;
    ListFolder(sub, entries);
    if (SortBy != fsNone) {
      auto less = [this](const TEntry& a, const TEntry& b) {
        switch (SortBy) {
          case fsFileName: return std::strcoll(a.Item.Name.c_str(), b.Item.Name.c_str()) < 0;
          case fsDateTime: return a.Item.DateTime < b.Item.DateTime;
          default: return a.Item.Size < b.Item.Size;
        }
      };
      if (SortOrder == soDescending)
        std::stable_sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) { return less(b, a); });
      else
        std::stable_sort(entries.begin(), entries.end(), less);
    }
    std::vector<std::string> folders;
    for (TEntry& e : entries) {
      if (e.Folder) {
        // A folder reached again through a link is neither reported nor read a second time.
        if (!FSeen.emplace(e.Device, e.Inode).second) continue;
        if (SubDirs) folders.push_back(sub + e.Item.Name + "/");
        if (!AcceptDirs) continue;
        if (FOnAddFile) {
          FOnAddFile(sub + e.Item.Name + "/");
        } else {
          e.Item.Name += "/";
          Files.push_back(std::move(e.Item));
        }
      } else if (FOnAddFile) {
        FOnAddFile(sub + e.Item.Name);
      } else {
        Files.push_back(std::move(e.Item));
      }
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) pending.push_back(std::move(*it));
  }
  FSeen.clear();
}
