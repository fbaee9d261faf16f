// The program's one class for reading and writing files (buffered blocks and lines, byte-order
// marks, protected rewrite through an atomic replace), and the file operations around it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

enum TFileMode : uint8_t { fmReadOnly, fmRewrite, fmAppend, fmReadAndWrite };
inline constexpr const char* FileModeNames[] = {"fmReadOnly", "fmRewrite", "fmAppend", "fmReadAndWrite"};

enum TFileCharset : uint8_t {
  fcAnsi, fcUTF8, fcUTF16BE, fcUTF16LE, fcUTF32BE, fcUTF32LE, fcUTF7a, fcUTF7b, fcUTF7c, fcUTF7d,
  fcUTF1, fcUTFEBCDIC, fcSCSU, fcBOCU1, fcBOCU1b, fcGB18030
};
// The byte-order mark of each charset (empty for fcAnsi), in detection order.
const std::string& CharsetMark(TFileCharset Charset);
// The charset whose mark begins Bytes (missing bytes count as spaces), else Default.
TFileCharset DetectCharset(const std::string& FirstBytes, TFileCharset Default, int* MarkLength);

// File flags as the program passes them: sequential scan is a hint; the value 8 in the lowest
// byte suppresses every byte-order-mark step; no-buffering suppresses mark detection.
inline constexpr uint32_t FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
inline constexpr uint32_t FILE_FLAG_NO_BUFFERING = 0x20000000;
inline constexpr uint32_t ffNoMark = 8;

// Who may write a file the program creates. Files that carry commands or settings (the settings
// file, the usage list, autostart entries, XScreenSaver's list) are only ever writable by their
// owner, whatever the umask says.
enum TFileSharing : uint8_t { fsFollowUmask, fsOwnerWritesOnly };

// Successful block transfers of all files, kept for the run statistics.
struct TFileCounters {
  uint32_t ReadCount = 0;
  int64_t ReadBytes = 0;
  uint32_t WriteCount = 0;
  int64_t WriteBytes = 0;
};
extern TFileCounters FileCounters;

class TFile {
 public:
  TFile();
  virtual ~TFile();
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  bool Open(const std::string& FileName, TFileMode Mode, uint32_t Flags = FILE_FLAG_SEQUENTIAL_SCAN);
  bool Close(bool ChangeDate = true, bool Forced = false);
  bool IsOpen() const { return FHandle >= 0; }

  bool Seek(int64_t Pos);
  bool SeekBegin() { return Seek(0); }
  bool SeekEnd() { return Seek(FFileSize); }
  bool BlockRead(void* Buf, int64_t Count);
  bool BlockWrite(const void* Buf, int64_t Count);
  bool FillWrite(int64_t Count);

  // Lines: bytes up to the next LF, every CR dropped (UTF-16 LE files in two-byte units).
  bool ReadlnNoConversion(std::string& Line);
  // A line as UTF-8 text, converted from the file's charset (ANSI, UTF-8 or UTF-16 LE).
  bool Readln(std::string& Line);
  bool WriteNoConversion(const void* Bytes, int64_t Length);
  bool WriteNoConversion(const std::string& Bytes) { return WriteNoConversion(Bytes.data(), int64_t(Bytes.size())); }
  // UTF-8 text written in the file's charset; Writeln appends CR LF.
  bool Write(const std::string& Text);
  bool Writeln(const std::string& Text);

  bool Truncate();
  bool FlushFileBuffers();
  // Hands buffered bytes to the system without waiting for the disk.
  bool WriteOut() { return FHandle >= 0 && SaveWindow(); }
  bool Eof() const { return FFilePos >= FFileSize; }
  bool Lock(int64_t From, int64_t Count);
  bool UnLock(int64_t From, int64_t Count);

  int64_t FilePos() const { return FFilePos; }
  int64_t FileSize() const { return FFileSize; }
  int64_t FileBegin() const { return FFileBegin; }
  const std::string& FileName() const { return FFileName; }
  // The system error code of the last failing call (0 when none failed).
  int LastError() const { return FLastError; }

  TFileCharset FCharset = fcUTF8;
  bool FProtection = true;
  TFileCharset FDefaultCharset = fcAnsi;
  bool FDeleteAfterClose = false;
  int64_t FBufferSize = 131072;
  // Off for files whose failures nobody should be asked about (the log itself).
  bool FReportErrors = true;
  TFileSharing FSharing = fsFollowUmask;
  // A link at the file's name is never followed: a rewrite replaces the link itself, any other
  // open fails. For files written where others may plant links (rendered frames, the log).
  bool FReplaceLinks = false;

 private:
  bool LoadWindow(int64_t Pos);
  bool SaveWindow();
  bool SysRead(int64_t Physical, void* Buf, int64_t Count, int64_t& Done);
  bool SysWrite(int64_t Physical, const void* Buf, int64_t Count, int64_t& Done);
  bool Retry(int Error);
  void RefuseNonRegular(const std::string& Kind);
  void DetectMark();
  bool WriteMark();
  void ForgetTemporary();

  int FHandle = -1;
  int FLastError = 0;
  std::string FFileName;      // as asked for
  std::string FTempFileName;  // the file actually opened
  std::string FTarget;        // with protection: the resolved file the temporary copy replaces
  std::string FJournal;       // with protection: the note that lets the next start sweep a lost copy
  TFileMode FMode = fmReadOnly;
  uint32_t FFlags = 0;
  std::vector<char> FBuffer;
  int64_t FBufStart = -1, FBufEnd = -1;
  bool FNeedSaveBuffer = false;
  int64_t FFileBegin = 0, FFilePos = 0, FFileSize = 0;
};

// Whole files. Text is UTF-8; a file without a mark is taken in the system code page.
bool ReadFileToString(const std::string& FileName, std::string& Text);
bool ReadFileToBytes(const std::string& FileName, std::string& Bytes);  // every byte, marks included
// At most MaxBytes from the start of the file, marks included; Longer tells whether more follow.
bool ReadFileHead(const std::string& FileName, size_t MaxBytes, std::string& Bytes, bool& Longer);
bool WriteStringToFile(const std::string& FileName, const std::string& Text, bool Append = false,
                       TFileCharset Charset = fcUTF8, TFileSharing Sharing = fsFollowUmask);
// The same rewrite without any question or message: a failure gives false and the system's text
// for it in Error, for callers that report it themselves.
bool WriteStringToFileSilently(const std::string& FileName, const std::string& Text, TFileCharset Charset,
                               std::string& Error, TFileSharing Sharing = fsFollowUmask);

bool CopyFile(const std::string& Source, const std::string& Dest, bool FailIfExists = false);
bool MoveFile(const std::string& Source, const std::string& Dest);
bool DeleteFileEx(const std::string& FileName);
bool CreateDir(const std::string& Dir);
bool CreateDirEx(const std::string& Dir);
bool CopyDir(const std::string& Source, const std::string& Dest);
bool RemoveDirEx(const std::string& Dir);
bool RemoveDirsEx(const std::string& Dir, bool DeleteSelf);
bool FileExists(const std::string& FileName);
// What stands at FileName when it is something other than a regular file ("a FIFO", "a folder",
// "a device", "a socket"); empty for a regular file or nothing at all. Links are followed.
std::string NonRegularKind(const std::string& FileName);
bool DirectoryExists(const std::string& Dir);

// Stored paths: "%NAME%" references and paths relative to the program's folder.
std::string FullDir(const std::string& Path);
std::string ShortDir(const std::string& Path);
// The folder every relative path is taken from, and the environment list for "%NAME%".
void SetFileWorkDir(const std::string& WorkDir);
const std::string& FileWorkDir();

// A file dialog: which kind, its title, and its filter ("Description|*.a;*.b|…", empty: all).
struct TFileDialog {
  TFileChooserKind Kind = fckOpen;
  std::string Title;
  std::string Filter;
};
// Runs the dialog in the folder of FileName's full form (the nearest folder of it that exists)
// with its name part preselected; on success FileName becomes the chosen file (or folder) in
// short form. Saving over an existing file asks first.
bool ExecuteDialog(const TFileDialog& Dialog, std::string& FileName);
// Where ExecuteDialog starts for FileName: the folder (ending with "/") and the name part.
void FileDialogStart(const std::string& FileName, TFileChooserKind Kind, std::string& Folder, std::string& Name);

std::string MakeFilter(const std::string& Description, const std::vector<std::string>& Extensions);
std::string MakeFilters(const std::vector<std::string>& Extensions, const std::vector<std::string>& Descriptions);
std::string AllFiles();
std::string SoundFilter();

// Temporary copies left behind by a process that was killed while rewriting a file are
// removed at the next start. Returns how many were removed.
int SweepTemporaryCopies();
// The folder where notes of temporary copies are kept (the private AppTempDir).
void SetTemporaryNotesDir(const std::string& Dir);
