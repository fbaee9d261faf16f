// TFileList: the scan of the picture folder, the current selection, and a usage record per
// bare file name (how often and how long each picture was shown), kept in "FileList.csv".
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

enum TFileChange : uint8_t { fcLeastUsed, fcLeastUsedTime, fcRandom, fcAscending, fcDescending };
inline constexpr int32_t FileChangeCount = 5;
inline constexpr const char* FileChangeNames[FileChangeCount] = {"fcLeastUsed", "fcLeastUsedTime", "fcRandom",
                                                                 "fcAscending", "fcDescending"};

// One usage record.
struct TWD {
  std::string Name;       // bare file name, without folder
  uint32_t CountOn = 0;   // times selected
  uint32_t TimeOn = 0;    // milliseconds on screen in total
  int32_t PathIndex = -1; // position in the current scan, -1 when not in it
};

// One scanned file.
struct TPathFileName {
  std::string FileName;  // relative to the list's folder, subfolders joined with "/"
  int32_t WDIndex = -1;  // its usage record
  bool Selected = false;
};

// Where the list keeps what it learns: the usage file and the settings file, or nowhere (a
// rendering session that must not change the user's data).
enum TFileListStorage : uint8_t { lsFiles, lsMemory };

class TFileList {
 public:
  TFileList();
  // SaveDatabase, RWOptions(true), and the usage file off the watch list.
  ~TFileList();
  TFileList(const TFileList&) = delete;
  TFileList& operator=(const TFileList&) = delete;

  void SetFilter(const std::string* Extensions, int32_t High);
  void SetFilter(const std::vector<std::string>& Extensions) {
    SetFilter(Extensions.data(), int32_t(Extensions.size()) - 1);
  }
  const std::vector<std::string>& Filter() const { return FFilter; }
  // The picture folder, ending with "/" (added when missing); setting it does not rescan.
  const std::string& Path() const { return FPath; }
  void SetPath(const std::string& Value);
  TFileChange FileChange() const { return FFileChange; }
  void SetFileChange(TFileChange Value) { FFileChange = Value; }

  // Replaces all usage records by those of the file. A line whose count or time the numeric
  // reader rejects is skipped with a warning naming its line number; every other line is read.
  void ReadDatabase(const std::string& CSVFileName);
  // Writes the usage file (nothing when it cannot be opened: the records stay in memory).
  void SaveDatabase();
  // Rescans the folder, keeping the selection by name.
  void Reload();
  // Reads (false) or writes (true) the selected names under "FileList" of the settings file.
  void RWOptions(bool Save);

  int32_t Count() const { return int32_t(FPathFileNames.size()); }
  std::string GetFileName() const;
  std::vector<std::string> GetFileNames() const;
  void SetFileNames(const std::vector<std::string>& FileNames);
  // Adds Duration milliseconds to TimeOn of the records of all selected files.
  void Event(uint32_t Duration);
  // Chooses the next selection by the rule and saves the usage file.
  void SelectNewFileNames(int32_t Count);

  int32_t WDCount() const { return FWDCount; }
  TWD* GetPWD(int32_t Index);
  int32_t FindWDIndexByFileName(const std::string& FileName) const;
  const TPathFileName* GetPathFileNameFromWDIndex(int32_t WDIndex) const;
  bool IsWDExists(int32_t Index) const;
  bool IsWDSelected(int32_t Index) const;
  const std::vector<TPathFileName>& PathFileNames() const { return FPathFileNames; }
  const std::string& DatabaseFileName() const { return FDatabaseFileName; }

  TFileListStorage Storage = lsFiles;

  // The usage file's text for the records, and the records read from such text (the reading
  // rules of the file). ParseDatabase raises like ReadDatabase and keeps what it read before.
  std::string DatabaseText() const;
  void ParseDatabaseLine(const std::string& Line);

  // The largest count or time a record holds: what the usage file can read back.
  static constexpr uint32_t MaxUsage = 2147483647u;
  // Skipped lines each get a warning up to this many; then one line says how many in all.
  static constexpr int64_t MaxReportedLines = 20;
  // The memory one usage record takes with its lookup entry, about.
  static constexpr uint64_t RecordMemory = 160;

 private:
  void ReadFileListDir();
  void UpdateFileList();
  int32_t AddWD(const std::string& Name, uint32_t CountOn, uint32_t TimeOn, int32_t PathIndex);
  void ClearWDs();
  void WatchDatabase();

  std::vector<std::string> FFilter;
  std::string FPath;
  TFileChange FFileChange = fcLeastUsed;
  std::vector<TPathFileName> FPathFileNames;
  std::string FDatabaseFileName;
  bool FDatabaseRefused = false;  // the usage file's place holds no regular file: never written
  std::vector<TWD> WDs;
  int32_t FWDCount = 0;
  // The first record of each name: the lookup the scan matching does once per file.
  std::unordered_map<std::string, int32_t> FIndex;
};

// The bare name of a relative or full file name (after the last "/").
std::string BareFileName(const std::string& FileName);
// A name as a field of the usage file: between double quotes (each one doubled) when it holds
// a double quote, ";", "," or a tab, or begins with "#".
std::string CsvField(const std::string& Name);
// The fields of one line of the usage file, separated by ",", ";" or a tab, each optionally quoted.
std::vector<std::string> CsvFields(const std::string& Line);
