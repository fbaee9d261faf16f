// TLog: the tab-separated log file with levels, rotation and the old-format takeover.
#include "options/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <ctime>

#include "core/datetime.h"
#include "core/strings.h"
#include "core/version.h"
#include "options/escape.h"
#include "platform/platform.h"

namespace {
std::unique_ptr<TLog> mainLogObject;

// The last dot starts an extension only when it stands after the last slash: "app.log" with "1"
// gives "app1.log", while "logs.d/app" gives "logs.d/app1".
std::string InsertBeforeExtension(const std::string& Name, const std::string& Insert) {
  size_t slash = Name.rfind('/');
  size_t dot = Name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return Name + Insert;
  return Name.substr(0, dot) + Insert + Name.substr(dot);
}
}  // namespace

std::string FormatLogLine(double LogTime, const std::string& Line, TMessageLevel Level) {
  TDateTimeParts p = DecodeDateTime(LogTime);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                p.Second, p.Millisecond);
  std::string r = stamp;
  r += '\t';
  r += MessageLevelLetters[Level <= mlNone ? Level : mlNone];
  r += '\t';
  r += AddEscape(Line);
  return r;
}

TLog::TLog(const std::string& FileName, TMessageLevel LogLevel, bool DirectWrite)
    : FFileName(FileName), FDirectWrite(DirectWrite), FLoggingLevel(LogLevel) {
  FWriting = true;  // the file class's own debug lines must not come back here while opening
  std::string name = FileName;
  bool opened = OpenFile(name);
  for (int attempt = 1; !opened && attempt <= 8; ++attempt) {
    // The digit goes into the name tried last, so the digits add up: app.log, app1.log, app12.log,
    // and at the eighth attempt app12345678.log.
    name = InsertBeforeExtension(name, std::to_string(attempt));
    opened = OpenFile(name);
  }
  if (opened) {
    FFileName = name;
    // The size is compared here alone, while a log is being opened, so a running log may grow past
    // RotateSize until the next start.
    if (FFile->FileSize() > RotateSize) {
      // Move the full log aside under the date of its last change, then begin a new one.
      struct stat st;
      std::string full = FullDir(name);
      std::string dated = name;
      if (stat(full.c_str(), &st) == 0) {
        tm t{};
        localtime_r(&st.st_mtime, &t);
        char date[32];
        std::snprintf(date, sizeof date, "_%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
        dated = InsertBeforeExtension(name, date);
      }
      FFile->Close(false);
      if (!FileExists(dated)) rename(full.c_str(), FullDir(dated).c_str());
      else unlink(full.c_str());
      opened = OpenFile(name);
    }
  }
  if (opened && FFile->FileSize() == 0) {
    FFile->Writeln(HeaderLine);
    FFile->WriteOut();
  }
  // When this open fails, FAppendFd stays below zero and WriteLine goes through FFile instead.
  // O_NONBLOCK keeps the open from waiting if a pipe has taken the file's place.
  if (opened) FAppendFd = open(FullDir(FFileName).c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // OpenFile leaves a TFile behind even when it fails; Add, Flush and WouldLog take a null FFile
  // as the sign that there is no log.
  if (!opened) FFile.reset();
  FWriting = false;
  Add(std::string("Started Version ") + ProductVersion, mlInformation);
  struct stat link;
  if (opened && FFileName != FileName && lstat(FullDir(FileName).c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    Add("The log's place " + FileName + " holds a link, which is not followed; the log is written to " + FFileName,
        mlWarning);
}

bool TLog::OpenFile(const std::string& Name) {
  FFile = std::make_unique<TFile>();
  FFile->FReportErrors = false;
  FFile->FCharset = fcUTF8;
  FFile->FBufferSize = 4096;
  // A link at the log's place is not followed (someone may have put it there to have the log
  // written over another file); neither is anything but a regular file written.
  FFile->FReplaceLinks = true;
  struct stat st;
  std::string full = FullDir(Name);
  size_t slash = full.rfind('/');
  if (slash != std::string::npos && stat(full.substr(0, slash).c_str(), &st) != 0) return false;
  return FFile->Open(Name, fmAppend, 0);
}

// "Finished" has to be added while the descriptor is still open; with buffered writing it joins
// FData, and Flush then writes both out.
TLog::~TLog() {
  Add("Finished", mlInformation);
  Flush();
  if (FAppendFd >= 0) close(FAppendFd);
  FAppendFd = -1;
  if (FFile && FFile->IsOpen()) {
    FWriting = true;
    FFile->Close(true);
    FWriting = false;
  }
}

bool TLog::WouldLog(TMessageLevel Level) const { return FFile && Level >= FLoggingLevel; }

void TLog::Add(const std::string& Line, TMessageLevel Level) { Add(NowLocalDateTime(), Line, Level); }

void TLog::Add(double LogTime, const std::string& Line, TMessageLevel Level) {
  // FWriting breaks the loop that would arise when writing itself logs something: such a line is
  // dropped, not kept for later.
  if (Level < FLoggingLevel || !FFile || FWriting) return;
  std::string text = FormatLogLine(LogTime, Line, Level) + "\r\n";
  if (FDirectWrite)
    WriteLine(text);
  else
    FData += text;
}

void TLog::WriteLine(const std::string& Line) {
  FWriting = true;
  if (FAppendFd >= 0) {
    size_t done = 0;
    // write may take just part of the bytes, so the loop goes on from done. An interrupted call is
    // repeated; another failure gives up the rest of the text.
    while (done < Line.size()) {
      ssize_t n = write(FAppendFd, Line.data() + done, Line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += size_t(n);
    }
  } else {
    FFile->WriteNoConversion(Line);
    FFile->WriteOut();
  }
  FWriting = false;
}

// One call does one of two things: pending text is written, or, with nothing pending, the file is
// synced to disk. Under direct writing FData stays empty, so it syncs.
void TLog::Flush() {
  if (!FFile) return;
  if (!FData.empty()) {
    std::string d;
    d.swap(FData);
    WriteLine(d);
  } else {
    FWriting = true;
    if (FAppendFd >= 0)
      fsync(FAppendFd);
    else
      FFile->FlushFileBuffers();
    FWriting = false;
  }
}

// Just the first letter is raised, so "warning" is looked up as "Warning" and the other letters
// must match the table's case. An unknown name gives mlInformation.
TMessageLevel LogLevelFromText(const std::string& Value) {
  if (Value.empty()) return mlInformation;
  if (Value[0] == '0') return mlNone;
  std::string v = Value;
  if (v[0] >= 'a' && v[0] <= 'z') v[0] = char(v[0] - 32);
  for (int l = mlConfirmation; l <= mlNone; ++l)
    if (v == MessageLevelNames[l]) return TMessageLevel(l);
  return mlInformation;
}

void StartMainLog(const std::string& MainLogFileName, const std::string& WorkDir) {
  size_t slash = MainLogFileName.rfind('/');
  if (slash != std::string::npos) CreateDirEx(MainLogFileName.substr(0, slash + 1));
  std::string old = IncludeTrailingSlash(WorkDir) + InternalName + ".log";
  if (FileExists(old) && old != MainLogFileName) {
    std::string bytes;
    if (ReadFileToString(old, bytes)) {
      // HeaderLine begins with ";", so a file starting with it is already in the new format and is
      // moved as it is.
      if (!bytes.empty() && bytes[0] == ';') {
        MoveFile(old, MainLogFileName);
      } else {
        // The old format: message TAB date-time per line.
        std::string out = std::string(TLog::HeaderLine) + "\r\n";
        for (auto& raw : SplitString(bytes, '\n')) {
          std::string line = raw;
          if (!line.empty() && line.back() == '\r') line.pop_back();
          if (line.empty()) continue;
          size_t tab = line.find('\t');
          // "S", TAB, time becomes time, TAB, "I", TAB, "Started". Without a tab the whole line is
          // the message and the time stays empty.
          std::string msg = tab == std::string::npos ? line : line.substr(0, tab);
          std::string when = tab == std::string::npos ? std::string() : line.substr(tab + 1);
          if (msg == "S") msg = "Started";
          if (msg == "F") msg = "Finished";
          out += when + "\tI\t" + msg + "\r\n";
        }
        // The old file is deleted only once its converted text is written; after a failed write it
        // stays for the next start to try again.
        if (WriteStringToFile(MainLogFileName, out, false, fcUTF8)) DeleteFileEx(old);
      }
    }
  }
  mainLogObject = std::make_unique<TLog>(MainLogFileName, mlInformation, true);
  AttachMainLog(mainLogObject.get());
}

void StopMainLog() {
  // Cleared before the object goes: its destructor still writes and closes the file, and a line
  // sent through MainLog at that point would reach a log being destroyed.
  MainLog = nullptr;
  mainLogObject.reset();
}
