// TFile: buffered block and line access over a file descriptor, byte-order marks, the retry
// question on every failing call, and protected rewrites that replace the target atomically.
#include "options/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "core/strings.h"
#include "numbers/numtext.h"
#include "services/messages.h"

// Reads and writes files through a descriptor, with positions counted from behind the byte-order
// mark: FFilePos and FFileSize are logical, and FFileBegin is added where a system call needs a
// physical offset. Line access goes through one window of FBufferSize bytes, while block access
// first saves and drops that window and then uses the descriptor directly. A protected rewrite
// fills a temporary copy beside the target, and an unforced Close without errors renames it into
// place. Until that rename the old file keeps its content, and a note in notesDir lets a later
// sweep find a copy whose process died.
TFileCounters FileCounters;

namespace {
std::string notesDir;
// Tells apart the copies and notes of one process; atomic, so that files opened on different
// threads still get different names.
std::atomic<uint32_t> tempCounter{0};

// Indexed by TFileCharset, so the order must match that enumeration. Marks with zero bytes need
// the explicit length, because the plain constructor would stop at the first zero.
const std::string kMarks[] = {
    std::string(),
    std::string("\xEF\xBB\xBF"),
    std::string("\xFE\xFF"),
    std::string("\xFF\xFE"),
    std::string("\x00\x00\xFE\xFF", 4),
    std::string("\xFF\xFE\x00\x00", 4),
    std::string("\x2B\x2F\x76\x38"),
    std::string("\x2B\x2F\x76\x39"),
    std::string("\x2B\x2F\x76\x2B"),
    std::string("\x2B\x2F\x76\x2F"),
    std::string("\xF7\x64\x4C"),
    std::string("\xDD\x73\x66\x73"),
    std::string("\x0E\xFE\xFF"),
    std::string("\xFB\xEE\x28"),
    std::string("\xFB\xEE\x28\xFF"),
    std::string("\x84\x31\x95\x33"),
};

std::string SizeText(int64_t n) { return SizeToText(n, 1); }

std::string DirName(const std::string& path) {
  size_t s = path.rfind('/');
  if (s == std::string::npos) return ".";
  if (s == 0) return "/";
  return path.substr(0, s);
}

std::string BaseName(const std::string& path) {
  size_t s = path.rfind('/');
  return s == std::string::npos ? path : path.substr(s + 1);
}

// A rename is an entry in the folder, so the folder itself must be flushed for it to survive a
// power failure. The result is ignored because the rename has already taken place.
void SyncDir(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// The file a rewrite finally replaces. A link at the name is followed (so that a link the user
// keeps, to a settings file elsewhere, stays a link) only where nobody else could have put it:
// the link is the user's own and its folder is writable by the user alone. Anywhere else (a
// shared folder such as /tmp), and always with ReplaceLinks, the link itself is replaced and the
// file it points to is never touched.
std::string ResolveTarget(const std::string& full, bool ReplaceLinks) {
  char buf[PATH_MAX];
  std::string dir = DirName(full);
  // Links in the folder part are resolved first, so the ownership and mode tests below look at the
  // real folder.
  if (realpath(dir.c_str(), buf)) dir = buf;
  const std::string named = dir + (dir == "/" ? "" : "/") + BaseName(full);
  struct stat link;
  if (ReplaceLinks || lstat(named.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return named;
  struct stat folder;
  const bool own = link.st_uid == geteuid() && stat(dir.c_str(), &folder) == 0 && folder.st_uid == geteuid() &&
                   (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  // A dangling link makes realpath fail; the link's own name is then returned, and the rewrite
  // replaces the link.
  if (own && realpath(named.c_str(), buf)) return buf;
  return named;
}

// Recognises the names Open builds, such as ".~a.ini.plx812-0.tmp". The sweep deletes a path it
// read from a note, and this test keeps it from deleting a file with another kind of name. Change
// the pattern here and in Open together.
bool IsTemporaryCopyName(const std::string& base) {
  return base.rfind(".~", 0) == 0 && base.size() > 6 && base.compare(base.size() - 4, 4, ".tmp") == 0 &&
         base.find(".plx") != std::string::npos;
}
}  // namespace

const std::string& CharsetMark(TFileCharset Charset) { return kMarks[Charset]; }

TFileCharset DetectCharset(const std::string& FirstBytes, TFileCharset Default, int* MarkLength) {
  std::string head = FirstBytes.substr(0, 4);
  while (head.size() < 4) head += ' ';
  // The loop starts behind fcAnsi, whose empty mark would match any text. The first match wins, so
  // the order of the enumeration decides between marks that share a beginning.
  for (int c = fcUTF8; c <= fcGB18030; ++c) {
    const std::string& m = kMarks[c];
    if (head.compare(0, m.size(), m) == 0) {
      if (MarkLength) *MarkLength = int(m.size());
      return TFileCharset(c);
    }
  }
  if (MarkLength) *MarkLength = 0;
  return Default;
}

// Dir must end with a slash, since note names are appended directly to it. While it is empty, Open
// writes no notes and the sweep does nothing.
void SetTemporaryNotesDir(const std::string& Dir) { notesDir = Dir; }

int SweepTemporaryCopies() {
  if (notesDir.empty()) return 0;
  int removed = 0;
  DIR* d = opendir(notesDir.c_str());
  if (!d) return 0;
  // The names are collected first, so no note is removed while readdir is still walking the
  // folder.
  std::vector<std::string> notes;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n.rfind("pending-", 0) == 0) notes.push_back(n);
  }
  closedir(d);
  for (auto& n : notes) {
    // pending-<pid>-<counter>: only notes of processes that are gone are swept.
    long pid = strtol(n.c_str() + 8, nullptr, 10);
    // Signal 0 sends nothing and only tests whether the process exists; EPERM means that it exists
    // under another user. A name without a number gives 0, which kill would take as the caller's
    // own process group, so it is skipped before the call.
    if (pid <= 0 || (kill(pid_t(pid), 0) == 0 || errno == EPERM)) continue;
    std::string note = notesDir + n;
    std::string temp;
    if (ReadFileToBytes(note, temp)) {
      struct stat st;
      // lstat does not follow a link at the copy's name, so only a regular file of this user is
      // deleted and counted.
      if (!temp.empty() && IsTemporaryCopyName(BaseName(temp)) && lstat(temp.c_str(), &st) == 0 &&
          S_ISREG(st.st_mode) && st.st_uid == getuid() && unlink(temp.c_str()) == 0)
        ++removed;
    }
    // The note goes even when the copy was already gone or did not pass the tests; otherwise each
    // later sweep would try it again.
    unlink(note.c_str());
  }
  return removed;
}

TFile::TFile() = default;

TFile::~TFile() {
  // The forced close discards a protected rewrite that was left open, so the target keeps its old
  // content. An owner that wants the new content must call Close itself.
  if (FHandle >= 0) {
    Warning("Forcing close of file %1.", {FFileName});
    Close(true, true);
  }
}

// True tells the calling loop to repeat its system call. With FReportErrors off the answer is
// false without a question, so those loops end at the first real failure; the code stays available
// through LastError.
bool TFile::Retry(int Error) {
  if (Error != 0) FLastError = Error;
  if (Error == 0 || !FReportErrors) return false;
  return IOErrorRetry(FFileName, ErrorCodeText(Error));
}

void TFile::RefuseNonRegular(const std::string& Kind) {
  // No system call has failed at this point, so errno holds nothing useful and EINVAL is set for
  // LastError.
  FLastError = EINVAL;
  if (FReportErrors) IOErrorMessage(FFileName, "Not a regular file (" + Kind + "); it is left as it is");
}

// Clears FTarget, by which Close recognises a protected rewrite. The temporary copy is not touched
// here: callers must have renamed or removed it before, as its note is lost with this call.
void TFile::ForgetTemporary() {
  if (!FJournal.empty()) unlink(FJournal.c_str());
  FJournal.clear();
  FTarget.clear();
}

bool TFile::Open(const std::string& FileName, TFileMode Mode, uint32_t Flags) {
  if (FHandle >= 0) {
    Warning("Forcing close file %1.", {FFileName});
    Close(true, true);
  }
  FFileName = FileName;
  FMode = Mode;
  FFlags = Flags;
  FFilePos = 0;
  FFileBegin = 0;
  FFileSize = 0;
  FBufStart = FBufEnd = -1;
  FNeedSaveBuffer = false;
  // LoadWindow divides by FBufferSize, so it must be at least 1. FBuffer is sized only here; the
  // value must not change while the file is open.
  if (FBufferSize < 1) FBufferSize = 131072;
  FBuffer.assign(size_t(FBufferSize), 0);
  std::string full = FullDir(FileName);
  bool protectedWrite = FProtection && (Mode == fmRewrite || Mode == fmReadAndWrite);
  // A new file takes what the umask allows; a rewrite keeps the mode the file has.
  mode_t createMode = 0666 & ~mode_t(CurrentUmask());
  if (protectedWrite) {
    FTarget = ResolveTarget(full, FReplaceLinks);
    struct stat st;
    // The mask drops the file type and keeps the permission bits, so the file that takes the
    // target's place has the same mode.
    if (lstat(FTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode)) createMode = st.st_mode & 07777;
    uint32_t n = tempCounter++;
    FTempFileName = DirName(FTarget) + "/.~" + BaseName(FTarget) + ".plx" + std::to_string(getpid()) + "-" +
                    std::to_string(n) + ".tmp";
    if (!notesDir.empty()) {
      // The note is written before the copy exists, so a process killed between the two steps
      // leaves a note without a copy rather than a copy nobody knows of. If the note cannot be
      // created, the rewrite goes on without one.
      FJournal = notesDir + "pending-" + std::to_string(getpid()) + "-" + std::to_string(n);
      int jf = open(FJournal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (jf >= 0) {
        ssize_t w = write(jf, FTempFileName.data(), FTempFileName.size());
        (void)w;
        close(jf);
      } else {
        FJournal.clear();
      }
    }
  } else {
    FTempFileName = full;
  }
  LogAdd(std::string("Opening for ") + FileModeNames[Mode] + " " + FileName, mlDebug);
  if (!protectedWrite) {
    const std::string kind = NonRegularKind(full);
    if (!kind.empty()) {
      RefuseNonRegular(kind);
      return false;
    }
  } else {
    // The copy would replace whatever stands at the target: only a regular file is replaced.
    struct stat st;
    // A link passes, because the final rename replaces the link and not the file it points to.
    if (lstat(FTarget.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
      RefuseNonRegular(NonRegularKind(FTarget));
      ForgetTemporary();
      return false;
    }
  }
  for (;;) {
    // Not blocking: a FIFO at the name would otherwise hold the program in open() for good.
    int oflags = O_CLOEXEC | O_NONBLOCK;
    if (protectedWrite)
      oflags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;  // a fresh copy, never someone's link
    else if (Mode == fmReadOnly)
      oflags |= O_RDONLY;
    else
      oflags |= O_RDWR | O_CREAT;
    if (FReplaceLinks) oflags |= O_NOFOLLOW;
    // The copy starts readable by its owner alone, so others cannot open it before its final mode
    // is set below.
    FHandle = open(FTempFileName.c_str(), oflags, protectedWrite ? 0600 : 0666);
    if (FHandle >= 0) break;
    int err = errno;
    if (!Retry(err)) {
      ForgetTemporary();
      return false;
    }
  }
  if (FSharing == fsOwnerWritesOnly) createMode &= ~mode_t(S_IWGRP | S_IWOTH);
  struct stat opened;
  // The earlier tests looked at a name, which may have come to stand for something else since;
  // this one looks at what was really opened.
  if (fstat(FHandle, &opened) == 0 && !S_ISREG(opened.st_mode)) {
    // Only regular files hold the program's data; a FIFO, device or folder is left as it is.
    close(FHandle);
    FHandle = -1;
    if (protectedWrite) unlink(FTempFileName.c_str());
    RefuseNonRegular(S_ISFIFO(opened.st_mode) ? "a FIFO" : S_ISDIR(opened.st_mode) ? "a folder" : "not a regular file");
    ForgetTemporary();
    return false;
  }
  // The flag was needed only for open itself; reads and writes are to block as usual.
  fcntl(FHandle, F_SETFL, fcntl(FHandle, F_GETFL) & ~O_NONBLOCK);
  if (protectedWrite) {
    // fchmod ignores the umask, which is why createMode already has it taken out for a new file.
    fchmod(FHandle, createMode);
    if (Mode == fmReadAndWrite) {
      int src = open(FTarget.c_str(), O_RDONLY | O_CLOEXEC);
      if (src >= 0) {
        std::vector<char> chunk(1 << 17);
        ssize_t r;
        while ((r = read(src, chunk.data(), chunk.size())) > 0) {
          if (write(FHandle, chunk.data(), size_t(r)) != r) break;
        }
        close(src);
      }
    }
  }
  struct stat st;
  const bool haveStat = fstat(FHandle, &st) == 0;
  // An existing file that is opened in place also loses write permission for group and others, not
  // just one created here.
  if (haveStat && !protectedWrite && Mode != fmReadOnly && FSharing == fsOwnerWritesOnly &&
      (st.st_mode & (S_IWGRP | S_IWOTH)))
    fchmod(FHandle, st.st_mode & 07777 & ~mode_t(S_IWGRP | S_IWOTH));
  int64_t size = haveStat ? int64_t(st.st_size) : 0;
  FFileSize = size;
  bool noMark = (Flags & 0xFF) == ffNoMark;
  switch (Mode) {
    case fmReadOnly:
    case fmReadAndWrite:
      // Without detection FFileBegin stays 0, so a mark is read as ordinary content, and FCharset
      // keeps the value the caller gave it.
      if (!noMark && !(Flags & FILE_FLAG_NO_BUFFERING)) DetectMark();
      break;
    case fmRewrite:
      while (ftruncate(FHandle, 0) != 0) {
        if (!Retry(errno)) return false;
      }
      FFileSize = 0;
      if (!noMark) WriteMark();
      break;
    case fmAppend:
      if (size > 0) {
        // No mark is looked for when appending, so FFileBegin stays 0 and positions count from the
        // physical start, mark included.
        FFilePos = size;
      } else if (!noMark) {
        WriteMark();
      }
      break;
  }
  return true;
}

// Splits the physical size into mark and content: 13 bytes beginning with the UTF-8 mark give
// FFileBegin 3 and FFileSize 10. FCharset is overwritten, with FDefaultCharset when there is no
// mark.
void TFile::DetectMark() {
  char head[4];
  int64_t done = 0;
  int64_t n = std::min<int64_t>(4, FFileSize);
  if (n > 0) SysRead(0, head, n, done);
  int len = 0;
  FCharset = DetectCharset(std::string(head, size_t(done)), FDefaultCharset, &len);
  FFileBegin = len;
  FFileSize -= len;
  FFilePos = 0;
}

// FFileSize is left alone, since it counts only the content behind the mark.
bool TFile::WriteMark() {
  const std::string& m = kMarks[FCharset];
  FFileBegin = int64_t(m.size());
  FFilePos = 0;
  if (m.empty()) return true;
  int64_t done = 0;
  return SysWrite(0, m.data(), int64_t(m.size()), done);
}

// pread may deliver less than asked, so it is repeated until Count is reached or the file ends.
// The end of the file is a success with Done below Count; callers must compare the two.
bool TFile::SysRead(int64_t Physical, void* Buf, int64_t Count, int64_t& Done) {
  Done = 0;
  while (Done < Count) {
    ssize_t r = pread(FHandle, static_cast<char*>(Buf) + Done, size_t(Count - Done), off_t(Physical + Done));
    if (r < 0) {
      // A signal merely interrupted the call, so it is repeated without asking the user.
      if (errno == EINTR) continue;
      if (Retry(errno)) continue;
      return false;
    }
    if (r == 0) break;
    Done += r;
  }
  ++FileCounters.ReadCount;
  FileCounters.ReadBytes += Done;
  return true;
}

bool TFile::SysWrite(int64_t Physical, const void* Buf, int64_t Count, int64_t& Done) {
  Done = 0;
  while (Done < Count) {
    ssize_t r = pwrite(FHandle, static_cast<const char*>(Buf) + Done, size_t(Count - Done), off_t(Physical + Done));
    if (r < 0) {
      if (errno == EINTR) continue;
      if (Retry(errno)) continue;
      return false;
    }
    // A write of zero bytes also ends the loop with true, so callers must check Done as well as
    // the result.
    if (r == 0) break;
    Done += r;
  }
  ++FileCounters.WriteCount;
  FileCounters.WriteBytes += Done;
  return true;
}

// Only moves the position. One beyond the end is accepted: line reads then report the end, and a
// write extends the file.
bool TFile::Seek(int64_t Pos) {
  if (FHandle < 0 || Pos < 0) return false;
  FFilePos = Pos;
  return true;
}

// Writes the used part of the window and counts a short write as a failure. The window stays
// loaded, so line access can go on in it.
bool TFile::SaveWindow() {
  if (!FNeedSaveBuffer || FBufStart < 0) return true;
  int64_t done = 0;
  bool ok = SysWrite(FFileBegin + FBufStart, FBuffer.data(), FBufEnd - FBufStart, done) && done == FBufEnd - FBufStart;
  FNeedSaveBuffer = false;
  return ok;
}

// Windows begin at multiples of FBufferSize: with 131072 and a file of 150000 bytes, position
// 200000 or 140000 gives start 131072 and want 18928. Changed bytes are saved first, because the
// new window overwrites them in FBuffer. A start beyond the end gives want 0 and an empty window.
bool TFile::LoadWindow(int64_t Pos) {
  if (!SaveWindow()) return false;
  int64_t start = Pos / FBufferSize * FBufferSize;
  int64_t want = std::clamp<int64_t>(FFileSize - start, 0, FBufferSize);
  int64_t done = 0;
  if (want > 0 && !SysRead(FFileBegin + start, FBuffer.data(), want, done)) {
    // FBuffer may be partly overwritten by now, so the window is dropped rather than left
    // describing the old bytes.
    FBufStart = FBufEnd = -1;
    return false;
  }
  FBufStart = start;
  FBufEnd = start + done;
  return true;
}

bool TFile::BlockRead(void* Buf, int64_t Count) {
  if (FHandle < 0 || Count < 0) return false;
  if (!SaveWindow()) return false;
  FBufStart = FBufEnd = -1;  // block access bypasses the window
  int64_t done = 0;
  bool ok = SysRead(FFileBegin + FFilePos, Buf, Count, done);
  // The position moves by what was really read, even when the call then reports failure.
  FFilePos += done;
  if (!ok) return false;
  if (done == Count) {
    if (LogWouldAdd(mlDebug)) LogAdd("Reading " + SizeText(Count) + " from " + FFileName, mlDebug);
    return true;
  }
  Warning("Reading only " + SizeText(done) + "/" + SizeText(Count) + " from " + FFileName);
  return false;
}

bool TFile::BlockWrite(const void* Buf, int64_t Count) {
  if (FHandle < 0 || Count < 0 || FMode == fmReadOnly) return false;
  if (!SaveWindow()) return false;
  // Dropped so that a later line read does not return bytes from before this write.
  FBufStart = FBufEnd = -1;
  int64_t done = 0;
  bool ok = SysWrite(FFileBegin + FFilePos, Buf, Count, done);
  FFilePos += done;
  FFileSize = std::max(FFileSize, FFilePos);
  if (!ok) return false;
  if (done == Count) {
    if (LogWouldAdd(mlDebug)) LogAdd("Writing " + SizeText(Count) + " to " + FFileName, mlDebug);
    return true;
  }
  Warning("Writing only " + SizeText(done) + "/" + SizeText(Count) + " to " + FFileName);
  return false;
}

// Writes zeros in blocks of at most 131072 bytes: a Count of 300000 becomes 131072, 131072 and
// 37856. Zero or a negative Count writes nothing and gives true.
bool TFile::FillWrite(int64_t Count) {
  std::vector<char> zeros(size_t(std::min<int64_t>(std::max<int64_t>(Count, 0), 131072)), 0);
  while (Count > 0) {
    int64_t n = std::min<int64_t>(Count, 131072);
    if (!BlockWrite(zeros.data(), n)) return false;
    Count -= n;
  }
  return true;
}

bool TFile::WriteNoConversion(const void* Bytes, int64_t Length) {
  if (FHandle < 0 || FMode == fmReadOnly || Length < 0) return false;
  const char* p = static_cast<const char*>(Bytes);
  while (Length > 0) {
    // The limit is the window's capacity and not FBufEnd, so appended text collects in the window
    // and reaches the system when the window moves or is saved.
    if (FBufStart < 0 || FFilePos < FBufStart || FFilePos >= FBufStart + FBufferSize) {
      if (!LoadWindow(FFilePos)) return false;
    }
    int64_t off = FFilePos - FBufStart;
    // Text that crosses the window's end is split: at offset 131000 of 131072, 200 bytes become 72
    // now and 128 in the next window.
    int64_t n = std::min(Length, FBufferSize - off);
    // After a seek beyond the end, the gap may hold bytes of an earlier window. With 100 bytes
    // used and a write at 150, bytes 100 to 149 are cleared first.
    if (off > FBufEnd - FBufStart) std::memset(FBuffer.data() + (FBufEnd - FBufStart), 0, size_t(off - (FBufEnd - FBufStart)));
    std::memcpy(FBuffer.data() + off, p, size_t(n));
    FNeedSaveBuffer = true;
    FFilePos += n;
    FBufEnd = std::max(FBufEnd, FFilePos);
    FFileSize = std::max(FFileSize, FFilePos);
    p += n;
    Length -= n;
  }
  return true;
}

bool TFile::ReadlnNoConversion(std::string& Line) {
  Line.clear();
  if (FHandle < 0 || FFilePos >= FFileSize) return false;
  bool wide = FCharset == fcUTF16LE;
  auto nextByte = [&](char& c) {
    if (FFilePos >= FFileSize) return false;
    if (FBufStart < 0 || FFilePos < FBufStart || FFilePos >= FBufEnd) {
      // FFileSize dates from the opening, so a load can come up short if the file has shrunk
      // since; that ends the line instead of returning stale bytes.
      if (!LoadWindow(FFilePos) || FFilePos >= FBufEnd) return false;
    }
    c = FBuffer[size_t(FFilePos - FBufStart)];
    ++FFilePos;
    return true;
  };
  char a, b;
  while (nextByte(a)) {
    if (wide) {
      if (!nextByte(b)) {
        Line += a;
        break;
      }
      // Both bytes are compared, because 0A can be half of another character: the bytes 0A 01 are
      // U+010A and not a line end.
      if (b == 0 && a == '\n') break;
      if (b == 0 && a == '\r') continue;
      Line += a;
      Line += b;
    } else {
      if (a == '\n') break;
      if (a == '\r') continue;
      Line += a;
    }
  }
  return true;
}

bool TFile::Readln(std::string& Line) {
  if (FCharset != fcAnsi && FCharset != fcUTF8 && FCharset != fcUTF16LE) {
    // Nothing is read from a file we cannot decode; reporting the end keeps read loops finite.
    Warning("Unsupported charset in file %1", {FFileName});
    Line.clear();
    return false;
  }
  std::string raw;
  if (!ReadlnNoConversion(raw)) {
    Line.clear();
    return false;
  }
  if (FCharset == fcUTF16LE)
    Line = Utf16LEToUtf8(raw);
  else if (FCharset == fcAnsi)
    Line = SystemBytesToUtf8(raw);
  else
    Line = std::move(raw);
  return true;
}

bool TFile::Write(const std::string& Text) {
  switch (FCharset) {
    case fcAnsi:  // the system code page is UTF-8
    case fcUTF8: return WriteNoConversion(Text);
    case fcUTF16LE: return WriteNoConversion(Utf8ToUtf16LE(Text));
    default: Warning("Unsupported charset in file %1", {FFileName}); return false;
  }
}

// The line end also goes through Write, so a UTF-16 LE file receives it in two-byte units.
bool TFile::Writeln(const std::string& Text) { return Write(Text) && Write("\r\n"); }

bool TFile::Truncate() {
  if (FHandle < 0) return false;
  // Saved before the cut, since a later save would write the removed bytes back.
  if (!SaveWindow()) return false;
  while (ftruncate(FHandle, off_t(FFileBegin + FFilePos)) != 0) {
    if (!Retry(errno)) return false;
  }
  FFileSize = FFilePos;
  // The window must not reach past the new end: one from 0 to 100 cut at 40 ends at 40, and one
  // that lies wholly behind the cut becomes empty.
  if (FBufStart >= 0) FBufEnd = std::clamp(FFileSize, FBufStart, FBufEnd);
  return true;
}

bool TFile::FlushFileBuffers() {
  if (FHandle < 0) return false;
  // fsync knows nothing of bytes still in FBuffer, so they are handed to the system first.
  if (!SaveWindow()) return false;
  while (fsync(FHandle) != 0) {
    if (errno == EINVAL || errno == EROFS) return true;  // special files take no flush
    if (!Retry(errno)) return false;
  }
  return true;
}

// F_SETLK fails at once when another process holds the range, instead of waiting. A Count of 0
// reaches to the end of the file, however far it grows. These locks belong to the process, and
// closing any of its descriptors for the file releases them.
static bool RangeLock(int fd, short type, int64_t From, int64_t Count) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(From);
  fl.l_len = off_t(Count);
  return fcntl(fd, F_SETLK, &fl) == 0;
}

bool TFile::Lock(int64_t From, int64_t Count) {
  if (FHandle < 0) return false;
  // A write lock needs a descriptor open for writing, so a read-only file asks for a shared lock.
  short type = FMode == fmReadOnly ? F_RDLCK : F_WRLCK;
  while (!RangeLock(FHandle, type, FFileBegin + From, Count)) {
    if (!Retry(errno)) return false;
  }
  return true;
}

bool TFile::UnLock(int64_t From, int64_t Count) {
  if (FHandle < 0) return false;
  while (!RangeLock(FHandle, F_UNLCK, FFileBegin + From, Count)) {
    if (!Retry(errno)) return false;
  }
  return true;
}

// The order matters for a protected rewrite: save the window, flush the copy, close it, rename it
// over the target, and drop the note last. Forced skips the flush and the rename, so the copy is
// discarded.
bool TFile::Close(bool ChangeDate, bool Forced) {
  if (FHandle < 0) {
    Warning("Cannot again close file %1.", {FFileName});
    return false;
  }
  LogAdd("Closing " + FFileName, mlDebug);
  bool ok = SaveWindow();
  bool protectedWrite = !FTarget.empty();
  // A null time means now. For a protected rewrite this stamps the copy, which keeps the time
  // through the rename.
  if (ChangeDate && FMode != fmReadOnly) futimens(FHandle, nullptr);
  if (protectedWrite && !Forced && !FDeleteAfterClose) {
    // The new content must be on disk before it replaces the old.
    while (fsync(FHandle) != 0) {
      if (!Retry(errno)) {
        ok = false;
        break;
      }
    }
  }
  while (close(FHandle) != 0) {
    if (errno == EINTR) break;  // the descriptor is gone either way on Linux
    if (!Retry(errno)) {
      return false;
    }
  }
  FHandle = -1;
  if (protectedWrite) {
    bool replaced = false;
    if (!Forced && ok) {
      std::string dir = DirName(FTarget);
      if (!DirectoryExists(dir)) {
        IOErrorMessage(FFileName, ErrorCodeText(ENOENT));
        ok = false;
      } else if (!FDeleteAfterClose) {
        for (;;) {
          if (rename(FTempFileName.c_str(), FTarget.c_str()) == 0) {
            replaced = true;
            SyncDir(dir);
            break;
          }
          if (!Retry(errno)) {
            ok = false;
            break;
          }
        }
      }
    }
    // After a failed or forced close the copy is removed, and the target still has its old
    // content.
    if (!replaced) unlink(FTempFileName.c_str());
    if (Forced && FDeleteAfterClose) unlink(FullDir(FFileName).c_str());
    // Only now is the note dropped: a process killed earlier leaves it behind for
    // SweepTemporaryCopies.
    ForgetTemporary();
  } else if (FDeleteAfterClose) {
    DeleteFileEx(FFileName);
  }
  FBufStart = FBufEnd = -1;
  return ok;
}
