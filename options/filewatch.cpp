// The watch list of files changed by other programs, checked when the application is activated.
#include "options/filewatch.h"

#include <sys/stat.h>

#include <cstddef>
#include <ctime>
#include <exception>
#include <vector>

#include "numbers/numtext.h"
#include "options/file.h"
#include "services/messages.h"
#include "services/translate.h"

namespace {

// Keeps one entry per owner with the file's last known write time and offers a reload when the
// time on disk differs. An activation runs a pass over the entries, and the reload callback runs
// inside it. That callback may watch, unwatch or bring on another activation, so a pass works from
// a copied list of owners and nested activations are only counted. After the program writes a file
// itself, UpdateWatchedFileTime or a new WatchFile must follow, or the next activation asks about
// it.
struct TWatchedFile {
  const void* Owner;
  std::string Name;
  int64_t Time;
  TFileChanged OnChanged;
};

std::vector<TWatchedFile> watched;
bool checking = false;
int pending = 0;

// The pointer is good only until an entry is added or erased.
TWatchedFile* Find(const void* Owner) {
  for (TWatchedFile& w : watched)
    if (w.Owner == Owner) return &w;
  return nullptr;
}

// The order must match the captions passed to the dialog, whose result is compared with these
// values.
enum TReloadAnswer { raYes, raYesToAll, raNo, raNoToAll };

void CheckPass() {
  std::vector<const void*> owners;
  for (const TWatchedFile& w : watched) owners.push_back(w.Owner);
  bool yesToAll = false;
  for (const void* owner : owners) {
    // A reload may add or drop entries: look each one up again.
    TWatchedFile* w = Find(owner);
    if (!w) continue;
    const int64_t now = FileWriteTime(w->Name);
    // Any difference counts, an older time too. A missing file keeps its stored time.
    if (now == 0 || now == w->Time) continue;
    const bool firstSeen = w->Time == 0;
    // Stored before asking, so a declined change isn't offered again.
    w->Time = now;
    if (firstSeen) continue;
    int answer = raYes;
    if (!yesToAll) {
      answer = ShowMessageDialog(FileChangedQuestion(w->Name, now), {}, 0,
                                 {DlgButtonCaptions[mbYes], DlgButtonCaptions[mbYesToAll], DlgButtonCaptions[mbNo],
                                  DlgButtonCaptions[mbNoToAll]},
                                 mlConfirmation, false);
    }
    // Files not yet reached keep their old times and come up at the next activation.
    if (answer == raNoToAll) break;
    if (answer == raYesToAll) yesToAll = true;
    if (answer != raYes && answer != raYesToAll) continue;
    TFileChanged reload = w->OnChanged;  // the entry may go away while it runs
    try {
      if (reload) reload();
    } catch (const std::exception& e) {
      LogException(e);
    }
  }
}

}  // namespace

int64_t FileWriteTime(const std::string& FileName) {
  struct stat st;
  if (FileName.empty() || stat(FullDir(FileName).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  const int64_t t = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return t == 0 ? 1 : t;  // 0 stands for "missing"
}

void WatchFile(const void* Owner, const std::string& FileName, TFileChanged OnChanged) {
  TWatchedFile* w = Find(Owner);
  if (!w) {
    watched.push_back({Owner, FileName, 0, nullptr});
    w = &watched.back();
  }
  w->Name = FileName;
  w->Time = FileWriteTime(FileName);
  w->OnChanged = std::move(OnChanged);
}

void UnwatchFile(const void* Owner) {
  for (size_t i = 0; i < watched.size(); ++i) {
    if (watched[i].Owner == Owner) {
      watched.erase(watched.begin() + std::ptrdiff_t(i));
      return;
    }
  }
}

bool IsFileWatched(const void* Owner) { return Find(Owner) != nullptr; }

void UpdateWatchedFileTime(const void* Owner) {
  if (TWatchedFile* w = Find(Owner)) w->Time = FileWriteTime(w->Name);
}

void ApplicationActivated() {
  if (checking) {
    if (pending < 2) ++pending;
    return;
  }
  checking = true;
  try {
    CheckPass();
    if (pending > 0) {
      // Cleared first; activations during this second pass are dropped at the end, so passes can't
      // chain endlessly.
      pending = 0;
      CheckPass();
    }
  } catch (...) {
    // Left set, this flag would block every later check.
    checking = false;
    pending = 0;
    throw;
  }
  pending = 0;
  checking = false;
}

std::string FileChangedQuestion(const std::string& FileName, int64_t WriteTime) {
  const time_t secs = time_t(WriteTime / 1000000000);
  struct tm local {};
  localtime_r(&secs, &local);
  const TSystemNumberFormat& f = SystemNumberFormat();
  const std::string format = f.ShortDateFormat + " %H" + f.TimeSep + "%M" + f.TimeSep + "%S";
  char buf[256];
  const size_t n = std::strftime(buf, sizeof buf, format.c_str(), &local);
  return FileName + "\n" + Translate("has been modified ") + std::string(buf, n) +
         Translate(" outside of the application") + "\n" + Translate("Reload it?");
}
