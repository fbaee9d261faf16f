// Whole-file reads and writes, copying, moving, deleting, folders, stored-path forms and
// file-dialog filters. Every operation reports its own failure and returns false.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/strings.h"
#include "options/file.h"
#include "platform/platform.h"
#include "services/messages.h"

namespace {
// Turns stored path forms into absolute paths and back, and does file and folder work on top of
// that. Names given by callers pass through FullDir, which expands environment references and
// hangs relative names on the shared work folder held here; ShortDir is the way back for storing.
// Whole-file reads and writes go through TFile, while copying, moving and deleting call the system
// directly. A folder given to SetFileWorkDir counts for paths resolved after it; with none set,
// FileWorkDir fills it in on first use.
std::string workDir;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Keeps a lone "/" so that the root stays a valid path: "/a//" gives "/a", and "/" stays "/".
std::string StripSlash(const std::string& d) {
  std::string r = d;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}
}  // namespace

// The trailing slash is relied on: FullDir joins by plain concatenation, and ShortDir compares
// this text as a prefix.
void SetFileWorkDir(const std::string& WorkDir) { workDir = IncludeTrailingSlash(WorkDir); }

const std::string& FileWorkDir() {
  if (workDir.empty()) {
    TPlatformPaths p;
    std::string err;
    ReadPlatformPaths(p, err);
    workDir = p.WorkDir;
  }
  return workDir;
}

bool FileExists(const std::string& FileName) {
  struct stat st;
  // Since stat follows links, a link counts as its target and a dangling link as missing. Devices
  // and FIFOs count as files here.
  return stat(FullDir(FileName).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string NonRegularKind(const std::string& FileName) {
  struct stat st;
  // An empty result covers both a regular file and a missing one, so a caller may go on to create
  // it.
  if (stat(FullDir(FileName).c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::string();
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  return "not a regular file";
}

bool DirectoryExists(const std::string& Dir) {
  struct stat st;
  return stat(FullDir(Dir).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadFileToBytes(const std::string& FileName, std::string& Bytes) {
  TFile f;
  Bytes.clear();
  if (!f.Open(FileName, fmReadOnly, FILE_FLAG_SEQUENTIAL_SCAN | ffNoMark)) return false;
  Bytes.resize(size_t(f.FileSize()));
  // An empty file needs no read and counts as success.
  bool ok = Bytes.empty() || f.BlockRead(Bytes.data(), int64_t(Bytes.size()));
  f.Close(false);
  // A failed read leaves nothing behind, so a caller can't take part of a file for the whole.
  if (!ok) Bytes.clear();
  return ok;
}

bool ReadFileHead(const std::string& FileName, size_t MaxBytes, std::string& Bytes, bool& Longer) {
  TFile f;
  Bytes.clear();
  Longer = false;
  if (!f.Open(FileName, fmReadOnly, FILE_FLAG_SEQUENTIAL_SCAN | ffNoMark)) return false;
  // A negative size is raised to 0 first; cast directly to unsigned it would become a huge length.
  const uint64_t size = uint64_t(std::max<int64_t>(f.FileSize(), 0));
  // With MaxBytes 4096, a file of 5000 bytes yields 4096 bytes and Longer true; one of exactly
  // 4096 yields Longer false.
  Longer = size > MaxBytes;
  Bytes.resize(size_t(std::min<uint64_t>(size, MaxBytes)));
  bool ok = Bytes.empty() || f.BlockRead(Bytes.data(), int64_t(Bytes.size()));
  f.Close(false);
  if (!ok) Bytes.clear();
  return ok;
}

bool ReadFileToString(const std::string& FileName, std::string& Text) {
  TFile f;
  Text.clear();
  if (!f.Open(FileName, fmReadOnly, FILE_FLAG_SEQUENTIAL_SCAN)) return false;
  std::string bytes(size_t(f.FileSize()), '\0');
  bool ok = bytes.empty() || f.BlockRead(bytes.data(), int64_t(bytes.size()));
  TFileCharset cs = f.FCharset;
  f.Close(false);
  if (!ok) return false;
  // Text without a mark that is valid UTF-8 is taken as it is: no second copy of a large file.
  Text = cs == fcUTF8 || IsValidUtf8(bytes) ? std::move(bytes) : SystemBytesToUtf8(bytes);
  return true;
}

// True when the file's data after its mark are exactly Bytes (compared by length, then in blocks).
static bool SameContent(const std::string& FileName, const std::string& Bytes) {
  struct stat st;
  // Checked before opening, because opening a FIFO for reading would wait for a writer.
  if (stat(FullDir(FileName).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  TFile f;
  if (!f.Open(FileName, fmReadOnly, FILE_FLAG_SEQUENTIAL_SCAN)) return false;
  // Equal lengths are settled first; this also keeps the memcmp below inside Bytes.
  bool same = f.FileSize() == int64_t(Bytes.size());
  std::string block;
  for (int64_t pos = 0; same && pos < f.FileSize(); pos += 131072) {
    // The last block is cut to what is left: 300000 bytes are compared as 131072, 131072 and
    // 37856.
    int64_t n = std::min<int64_t>(131072, f.FileSize() - pos);
    block.resize(size_t(n));
    same = f.BlockRead(block.data(), n) && std::memcmp(block.data(), Bytes.data() + pos, size_t(n)) == 0;
  }
  f.Close(false);
  return same;
}

bool WriteStringToFile(const std::string& FileName, const std::string& Text, bool Append, TFileCharset Charset,
                       TFileSharing Sharing) {
  // Refused before the file is opened, so an unsupported charset leaves it untouched.
  if (Charset != fcAnsi && Charset != fcUTF8) {
    Warning("Unsupported charset.");
    return false;
  }
  // The system code page is UTF-8, so both charsets write the same bytes; only the mark differs.
  if (!Append && SameContent(FileName, Text)) return true;
  TFile f;
  f.FCharset = Charset;
  f.FSharing = Sharing;
  if (!f.Open(FileName, Append ? fmAppend : fmRewrite)) return false;
  bool ok = f.WriteNoConversion(Text);
  // Close stands on the left so that it runs even after a failed write.
  return f.Close() && ok;
}

bool WriteStringToFileSilently(const std::string& FileName, const std::string& Text, TFileCharset Charset,
                               std::string& Error, TFileSharing Sharing) {
  Error.clear();
  // Unchanged text is not written at all, so the file's write time stays as it was.
  if (SameContent(FileName, Text)) return true;
  const std::string kind = NonRegularKind(FileName);
  if (!kind.empty()) {
    Error = "not a regular file (" + kind + ")";
    return false;
  }
  TFile f;
  // Must be set before Open: failures here go to the caller through Error instead of being
  // reported by the file object.
  f.FReportErrors = false;
  f.FCharset = Charset;
  f.FSharing = Sharing;
  bool ok = f.Open(FileName, fmRewrite) && f.WriteNoConversion(Text);
  // Close may fail too, and its result counts; it is skipped when Open itself failed.
  if (f.IsOpen()) ok = f.Close() && ok;
  if (!ok) Error = f.LastError() ? SystemErrorText(f.LastError()) : std::string("the file could not be written");
  return ok;
}

bool CopyFile(const std::string& Source, const std::string& Dest, bool FailIfExists) {
  std::string src = FullDir(Source), dst = FullDir(Dest);
  LogAdd("Copy file " + Quoted(Source) + " to " + Quoted(Dest), mlDebug);
  // Each retry starts from scratch, reopening the source and repeating the checks, so whatever the
  // user has put right meanwhile is seen.
  for (;;) {
    int err = 0;
    int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (in < 0 || fstat(in, &st) != 0) {
      err = errno;
    } else if (FailIfExists && access(dst.c_str(), F_OK) == 0) {
      err = EEXIST;
    } else {
      // Copy beside the destination, then rename: the destination is never half written.
      std::string tmp = dst + ".~copy" + std::to_string(getpid());
      // O_TRUNC empties a leftover of an earlier try, and O_NOFOLLOW refuses a link standing at
      // that name rather than writing through it. The mask keeps only the ordinary permission
      // bits.
      int out = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
      if (out < 0) {
        err = errno;
      } else {
        std::vector<char> buf(1 << 17);
        ssize_t r;
        while ((r = read(in, buf.data(), buf.size())) > 0) {
          if (write(out, buf.data(), size_t(r)) != r) {
            err = errno ? errno : ENOSPC;
            break;
          }
        }
        if (r < 0) err = errno;
        // The data must reach the disk before the rename, or the destination's name could point at
        // unwritten content after a crash. EINVAL is let pass because it means that the target
        // doesn't support syncing.
        if (!err && fsync(out) != 0 && errno != EINVAL) err = errno;
        // Closing can bring up a delayed write error; an earlier error is kept as the first cause.
        if (close(out) != 0 && !err) err = errno;
        // Needed although open was given a mode, since the process's umask may have cut that one.
        // A source of 0444 ends as 0644.
        if (!err) chmod(tmp.c_str(), (st.st_mode & 0777) | S_IWUSR);  // the read-only attribute is cleared
        if (!err && rename(tmp.c_str(), dst.c_str()) != 0) err = errno;
        // On failure only the temporary file goes; the old destination is still there.
        if (err) unlink(tmp.c_str());
      }
    }
    if (in >= 0) close(in);
    if (!err) return true;
    if (!ErrorRetry(ErrorCodeText(err) + "\nDuring copying file \n" + Source + "\nto\n" + Dest)) return false;
  }
}

bool MoveFile(const std::string& Source, const std::string& Dest) {
  std::string src = FullDir(Source), dst = FullDir(Dest);
  for (;;) {
    if (rename(src.c_str(), dst.c_str()) == 0) return true;
    // Saved at once, because later calls may overwrite errno.
    int err = errno;
    if (err == EXDEV) {
      // Another file system: copy, then remove the source.
      if (CopyFile(Source, Dest, false)) return DeleteFileEx(Source);
      return false;
    }
    if (!ErrorRetry(ErrorCodeText(err) + "\n" + Source + "\n" + Dest)) return false;
  }
}

bool DeleteFileEx(const std::string& FileName) {
  LogAdd("Delete file " + Quoted(FileName), mlDebug);
  // Removes the name itself: for a link, the link goes and its target stays.
  if (unlink(FullDir(FileName).c_str()) == 0) return true;
  IOErrorMessage(FileName, ErrorCodeText(errno));
  return false;
}

bool RemoveDirEx(const std::string& Dir) {
  LogAdd("Remove directory " + Quoted(Dir), mlDebug);
  // Works on an empty folder only; RemoveDirsEx clears the content first.
  if (rmdir(StripSlash(FullDir(Dir)).c_str()) == 0) return true;
  IOErrorMessage(Dir, ErrorCodeText(errno));
  return false;
}

bool CreateDir(const std::string& Dir) {
  std::string d = StripSlash(FullDir(Dir));
  // An existing folder is success, so CreateDirEx and CopyDir can call this repeatedly.
  if (DirectoryExists(d)) return true;
  if (mkdir(d.c_str(), 0777) == 0) return true;
  IOErrorMessage(Dir, ErrorCodeText(errno));
  return false;
}

bool CreateDirEx(const std::string& Dir) {
  std::string d = FullDir(Dir);
  // The search starts at 1 to pass the root slash. For "/a/b/c" the loop makes "/a" and "/a/b",
  // and the last call makes "/a/b/c".
  for (size_t p = d.find('/', 1); p != std::string::npos; p = d.find('/', p + 1)) {
    std::string prefix = d.substr(0, p);
    if (!DirectoryExists(prefix) && !CreateDir(prefix)) return false;
  }
  return CreateDir(d);
}

bool CopyDir(const std::string& Source, const std::string& Dest) {
  std::string src = IncludeTrailingSlash(FullDir(Source)), dst = IncludeTrailingSlash(FullDir(Dest));
  if (!CreateDirEx(dst)) return false;
  DIR* d = opendir(src.c_str());
  if (!d) {
    IOErrorMessage(Source, ErrorCodeText(errno));
    return false;
  }
  bool ok = true;
  // Names are collected and the folder closed before recursing, so open handles don't pile up with
  // the depth of the tree.
  std::vector<std::pair<std::string, bool>> entries;
  errno = 0;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    struct stat st;
    if (lstat((src + n).c_str(), &st) != 0) continue;
    // The entry itself is looked at, not a link's target. A link to a regular file is copied as a
    // file with that content; sockets, FIFOs and devices are left out.
    if (S_ISDIR(st.st_mode))
      entries.emplace_back(n, true);
    else if (S_ISREG(st.st_mode) || (S_ISLNK(st.st_mode) && stat((src + n).c_str(), &st) == 0 && S_ISREG(st.st_mode)))
      entries.emplace_back(n, false);  // links to folders are not followed (no loops)
  }
  if (errno != 0) {
    IOErrorMessage(Source, ErrorCodeText(errno));
    ok = false;
  }
  closedir(d);
  // With ok on the right of each &&, the remaining entries are still copied after a failure, and
  // the result is false.
  for (auto& [n, isDir] : entries) {
    if (isDir)
      ok = CopyDir(src + n, dst + n) && ok;
    else
      ok = CopyFile(src + n, dst + n, false) && ok;
  }
  return ok;
}

bool RemoveDirsEx(const std::string& Dir, bool DeleteSelf) {
  std::string d = IncludeTrailingSlash(FullDir(Dir));
  struct stat st;
  // The slash is stripped because lstat would follow a link written with one. A link to a folder
  // is therefore refused, and its target's content is kept.
  if (lstat(StripSlash(d).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  DIR* h = opendir(d.c_str());
  if (!h) return false;
  std::vector<std::pair<std::string, bool>> entries;
  while (dirent* e = readdir(h)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    struct stat es;
    bool isDir = lstat((d + n).c_str(), &es) == 0 && S_ISDIR(es.st_mode);  // links are removed, not followed
    entries.emplace_back(n, isDir);
  }
  closedir(h);
  bool ok = true;
  // Subfolders always go with their content; DeleteSelf matters only for the folder named by the
  // caller.
  for (auto& [n, isDir] : entries) ok = (isDir ? RemoveDirsEx(d + n, true) : DeleteFileEx(d + n)) && ok;
  // After any failure the folder can't be empty, so removing it isn't tried.
  if (DeleteSelf && ok) ok = RemoveDirEx(d);
  return ok;
}

// "%NAME%" references come from the environment; a relative path is taken from the program's folder.
std::string FullDir(const std::string& Path) {
  std::string p;
  for (size_t i = 0; i < Path.size(); ++i) {
    if (Path[i] == '%') {
      // With HOME set to "/home/u", "%HOME%/a" becomes "/home/u/a". An unknown name, "%%" or a
      // lone percent sign is copied as written.
      size_t j = Path.find('%', i + 1);
      if (j != std::string::npos && j > i + 1) {
        std::string name = Path.substr(i + 1, j - i - 1);
        if (name.find('/') == std::string::npos) {
          const char* v = getenv(name.c_str());
          if (v) {
            p += v;
            // The loop's own increment then steps past the closing percent sign. The inserted
            // value is not scanned again.
            i = j;
            continue;
          }
        }
      }
    }
    p += Path[i];
  }
  if (p.empty()) return FileWorkDir();
  // Tested after expansion, since a variable's value may be what makes the path absolute.
  if (p[0] == '/') return p;
  if (p.size() >= 2 && p[0] == '.' && p[1] == '/') p.erase(0, 2);
  return FileWorkDir() + p;
}

// Paths inside the program's folder become relative; then stable path-like environment values
// (whole path components only) become "%NAME%". The working-directory variables of the shell
// change from run to run and never stand for a stored path.
std::string ShortDir(const std::string& Path) {
  std::string p = Path;
  const std::string& w = FileWorkDir();
  // Strictly longer, so the work folder itself is not shortened to empty text. Its trailing slash
  // keeps "/opt/app/" from matching "/opt/apple/x".
  if (p.size() > w.size() && p.compare(0, w.size(), w) == 0) p = p.substr(w.size());
  for (auto& [name, value] : EnvironmentList()) {
    if (name == "PWD" || name == "OLDPWD" || name == "_" || value.size() < 2 || value[0] != '/') continue;
    // With HOME as "/home/u", "/home/u/x" becomes "%HOME%/x" while "/home/user/x" stays. The first
    // match in list order wins, because the path then starts with a percent sign and no absolute
    // value fits it.
    std::string v = StripSlash(value);
    // An absolute value can only stand at the start of an absolute path, as whole components.
    if (p.compare(0, v.size(), v) == 0 && (p.size() == v.size() || p[v.size()] == '/'))
      p = "%" + name + "%" + p.substr(v.size());
  }
  return p;
}

std::string MakeFilter(const std::string& Description, const std::vector<std::string>& Extensions) {
  std::string list;
  for (size_t i = 0; i < Extensions.size(); ++i) {
    if (i) list += ";";
    // An entry with a dot is taken as a complete pattern; others get "*." in front, so "*" becomes
    // "*.*".
    list += Extensions[i].find('.') != std::string::npos ? Extensions[i] : "*." + Extensions[i];
  }
  return Description + " (" + list + ")|" + list;
}

std::string MakeFilters(const std::vector<std::string>& Extensions, const std::vector<std::string>& Descriptions) {
  std::string r;
  // The combined entry comes first and only makes sense for several extensions: "wav" and "mp3"
  // give "Any (wav, mp3)|*.wav;*.mp3|".
  if (Extensions.size() > 1) {
    std::string names, patterns;
    for (size_t i = 0; i < Extensions.size(); ++i) {
      if (i) {
        names += ", ";
        patterns += ";";
      }
      names += Extensions[i];
      patterns += "*." + Extensions[i];
    }
    r += "Any (" + names + ")|" + patterns + "|";
  }
  for (size_t i = 0; i < Extensions.size(); ++i) {
    // Descriptions may be shorter than Extensions; a missing one falls back to the extension in
    // capitals. Unlike MakeFilter's result, each entry ends with a bar.
    std::string d = i < Descriptions.size() ? Descriptions[i] : UpperCaseAscii(Extensions[i]);
    r += d + " (*." + Extensions[i] + ")|*." + Extensions[i] + "|";
  }
  return r;
}

std::string AllFiles() { return MakeFilter("All Files", {"*"}); }
std::string SoundFilter() { return MakeFilter("Sound Wave", {"wav"}); }
