// TFileList: scanning and matching, the five selection rules, and the usage file.
#include "savers/filelist.h"

#include <algorithm>
#include <unordered_set>

#include "core/random.h"
#include "core/exceptions.h"
#include "numbers/readers.h"
#include "options/escape.h"
#include "options/file.h"
#include "options/filewatch.h"
#include "options/inifile.h"
#include "savers/filelist_folder.h"
#include "services/messages.h"

namespace {
constexpr const char* DatabaseHeader = "#FileName,CountOn,TimeOn,Exists";
constexpr const char* SelectionSection = "FileList";

bool IsSeparator(char c) { return c == ',' || c == ';' || c == '\t'; }

// A count or time of the usage file. Plain decimal digits, the form the program writes, are
// taken directly; anything else goes through the numeric reader, whose complaints raise.
uint32_t ReadUsage(const std::string& Text) {
  // Ten digits, the length of 2147483647, cannot overflow the 64-bit sum. "9999999999" passes this
  // test but exceeds MaxUsage, so it still goes to the numeric reader, as empty text does.
  if (!Text.empty() && Text.size() <= 10 &&
      std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    uint64_t v = 0;
    for (char c : Text) v = v * 10 + uint64_t(c - '0');
    if (v <= TFileList::MaxUsage) return uint32_t(v);
  }
  return uint32_t(TextToInteger(Text, nsIO, 0, 0, int32_t(TFileList::MaxUsage)));
}

// The sum is taken in 64 bits and capped, so a full counter stays at its limit instead of wrapping
// to a small value: 2147483000 + 1000 gives 2147483647.
uint32_t AddSaturated(uint32_t A, uint64_t B) {
  return uint32_t(std::min<uint64_t>(uint64_t(A) + B, TFileList::MaxUsage));
}
}  // namespace

std::string BareFileName(const std::string& FileName) {
  size_t slash = FileName.find_last_of('/');
  return slash == std::string::npos ? FileName : FileName.substr(slash + 1);
}

std::string CsvField(const std::string& Name) {
  // Unquoted, a name starting with "#" would make its whole line a comment to ParseDatabaseLine,
  // and its usage would be lost on the next read.
  bool quote = !Name.empty() && Name[0] == '#';
  for (char c : Name)
    if (c == '"' || IsSeparator(c)) quote = true;
  if (!quote) return Name;
  std::string r = "\"";
  for (char c : Name) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

// Gives at least one field, so callers may use the first without a check: an empty line yields one
// empty field, and a trailing separator adds an empty last one. The line "a;b",3,40,0 yields a;b
// then 3, 40 and 0.
std::vector<std::string> CsvFields(const std::string& Line) {
  std::vector<std::string> fields;
  const size_t n = Line.size();
  size_t i = 0;
  for (;;) {
    std::string f;
    // Only a quote at the very start of a field opens quoting. Without a closing quote the field
    // runs to the end of the line; text between the closing quote and the next separator is
    // appended to it.
    if (i < n && Line[i] == '"') {
      ++i;
      while (i < n) {
        if (Line[i] == '"') {
          if (i + 1 < n && Line[i + 1] == '"') {
            f += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        f += Line[i++];
      }
    }
    while (i < n && !IsSeparator(Line[i])) f += Line[i++];
    fields.push_back(std::move(f));
    if (i >= n) break;
    ++i;  // the separator
  }
  return fields;
}

TFileList::TFileList() = default;

TFileList::~TFileList() {
  // Saving puts the file back on the watch list, so UnwatchFile has to come last: the watch
  // callback holds this object's address.
  SaveDatabase();
  RWOptions(true);
  UnwatchFile(this);
}

// High is the last index, not a count: -1, which an empty vector passes, leaves the filter empty,
// as a null pointer does.
void TFileList::SetFilter(const std::string* Extensions, int32_t High) {
  FFilter.clear();
  for (int32_t i = 0; Extensions && i <= High; ++i) FFilter.push_back(Extensions[i]);
}

void TFileList::SetPath(const std::string& Value) {
  FPath = Value.empty() || Value.back() == '/' ? Value : Value + "/";
}

// FIndex holds positions in WDs, so both are emptied together.
void TFileList::ClearWDs() {
  WDs.clear();
  FWDCount = 0;
  FIndex.clear();
}

int32_t TFileList::AddWD(const std::string& Name, uint32_t CountOn, uint32_t TimeOn, int32_t PathIndex) {
  // The vector grows by doubling (8, 16, 32...) and its tail holds unused blanks, so loops must
  // stop at FWDCount, not at WDs.size(). Growing can move the records: a pointer from GetPWD does
  // not outlive an added record.
  if (FWDCount >= int32_t(WDs.size())) WDs.resize(std::max<size_t>(8, WDs.size() * 2));
  TWD& w = WDs[size_t(FWDCount)];
  w.Name = Name;
  w.CountOn = CountOn;
  w.TimeOn = TimeOn;
  w.PathIndex = PathIndex;
  FIndex.emplace(Name, FWDCount);  // the first record of a name stays the one found
  return FWDCount++;
}

TWD* TFileList::GetPWD(int32_t Index) { return Index >= 0 && Index < FWDCount ? &WDs[size_t(Index)] : nullptr; }

int32_t TFileList::FindWDIndexByFileName(const std::string& FileName) const {
  auto it = FIndex.find(FileName);
  return it == FIndex.end() ? -1 : it->second;
}

const TPathFileName* TFileList::GetPathFileNameFromWDIndex(int32_t WDIndex) const {
  if (WDIndex < 0 || WDIndex >= FWDCount) return nullptr;
  int32_t p = WDs[size_t(WDIndex)].PathIndex;
  return p >= 0 && p < Count() ? &FPathFileNames[size_t(p)] : nullptr;
}

bool TFileList::IsWDExists(int32_t Index) const { return Index >= 0 && Index < FWDCount && WDs[size_t(Index)].PathIndex != -1; }

bool TFileList::IsWDSelected(int32_t Index) const {
  const TPathFileName* p = GetPathFileNameFromWDIndex(Index);
  return p && p->Selected;
}

void TFileList::ParseDatabaseLine(const std::string& Line) {
  if (Line.empty() || Line[0] == '#') return;
  std::vector<std::string> f = CsvFields(Line);
  // Both numbers are read before AddWD, so a line that raises leaves no half-filled record. The
  // fourth field is ignored: scan positions come from UpdateFileList, and until it runs the record
  // counts as not in the scan.
  const uint32_t count = ReadUsage(f.size() > 1 ? f[1] : std::string());
  const uint32_t time = ReadUsage(f.size() > 2 ? f[2] : std::string());
  AddWD(f[0], count, time, -1);
}

void TFileList::WatchDatabase() {
  if (Storage != lsFiles || FDatabaseFileName.empty()) return;
  WatchFile(this, FDatabaseFileName, [this] {
    // ReadDatabase takes the name by reference and assigns it to FDatabaseFileName, so it gets a
    // copy that does not depend on that member.
    const std::string name = FDatabaseFileName;
    ReadDatabase(name);
  });
}

void TFileList::ReadDatabase(const std::string& CSVFileName) {
  UnwatchFile(this);
  FDatabaseFileName = CSVFileName;
  // From here the WDIndex of each scanned file refers to a record that is gone, which is why each
  // return below first calls UpdateFileList to link files and records again.
  ClearWDs();
  // Something other than a regular file at the usage file's place (a FIFO would hold the program
  // in open(), a folder is someone's data): the usage starts empty and nothing is written there.
  const std::string kind = Storage == lsFiles && !CSVFileName.empty() ? NonRegularKind(CSVFileName) : std::string();
  // Set afresh on each call, so a refusal lasts only until the next ReadDatabase.
  FDatabaseRefused = !kind.empty();
  if (FDatabaseRefused) {
    IOErrorMessage(CSVFileName, "The picture usage file is not a regular file (" + kind +
                                    "); the usage is not kept and it is left as it is");
    UpdateFileList();
    return;
  }
  if (Storage == lsFiles && !CSVFileName.empty() && FileExists(CSVFileName)) {
    TFile f;
    if (f.Open(CSVFileName, fmReadOnly)) {
      std::string line;
      int64_t number = 0;
      int64_t skipped = 0;
      // Each record takes more memory than its line: a file of very many short lines is read
      // only as far as about three times its size allows, and then not kept at all.
      const uint64_t budget = 3 * uint64_t(std::max<int64_t>(f.FileSize(), 0)) + (uint64_t(32) << 20);
      while (f.Readln(line)) {
        ++number;
        // For a file of 1 MiB the budget is 3 + 32 = 35 MiB, which at 160 bytes a record allows
        // 229376 records.
        if (uint64_t(FWDCount) * RecordMemory > budget) {
          f.Close();
          ClearWDs();
          // Must be set, because the records were just dropped: a later SaveDatabase would
          // otherwise replace the user's file with the little known since.
          FDatabaseRefused = true;
          IOErrorMessage(CSVFileName, "The picture usage file holds too many lines to be read in the memory it may "
                                      "take; the usage is not kept and it is left as it is");
          UpdateFileList();
          return;
        }
        // A damaged line costs its own record only: every other one is kept and written back.
        try {
          ParseDatabaseLine(line);
        } catch (const EConvertError& e) {
          // With 25 bad lines, the first 20 get a warning each and the line after the loop reports
          // 25 in all.
          if (++skipped <= MaxReportedLines)
            LogAdd("Picture usage file " + CSVFileName + ", line " + std::to_string(number) +
                       " cannot be read and is skipped: " + AddEscape(e.what()),
                   mlWarning);
        }
      }
      if (skipped > MaxReportedLines)
        LogAdd("Picture usage file " + CSVFileName + ": " + std::to_string(skipped) + " lines in all were skipped",
               mlWarning);
      f.Close();
    }
  }
  UpdateFileList();
  WatchDatabase();
}

std::string TFileList::DatabaseText() const {
  std::string t = std::string(DatabaseHeader) + "\r\n";
  for (int32_t i = 0; i < FWDCount; ++i) {
    const TWD& w = WDs[size_t(i)];
    // UpdateFileList gives each scanned file a record, so unused ones are left out here; otherwise
    // the file would list the whole folder. They come back as zeros at the next scan.
    if (w.Name.empty() || (w.CountOn == 0 && w.TimeOn == 0)) continue;
    // A line break cannot be part of a line of the file: such a name's usage is kept in
    // memory only.
    if (w.Name.find_first_of("\r\n") != std::string::npos) continue;
    t += CsvField(w.Name) + "," + std::to_string(w.CountOn) + "," + std::to_string(w.TimeOn) + "," +
         std::to_string(w.PathIndex) + "\r\n";
  }
  return t;
}

void TFileList::SaveDatabase() {
  if (Storage != lsFiles || FDatabaseFileName.empty() || FDatabaseRefused) return;
  // The watch is off while the program writes, so that its own change is not taken for someone
  // else's and read back.
  UnwatchFile(this);
  TFile f;
  f.FSharing = fsOwnerWritesOnly;
  if (f.Open(FDatabaseFileName, fmRewrite)) {
    f.Write(DatabaseText());
    f.Close();
  }
  WatchDatabase();
}

// Drops the selection and the links to the usage records along with the old scan; Reload restores
// both afterwards.
void TFileList::ReadFileListDir() {
  FPathFileNames.clear();
  TFolder folder;
  folder.Path = FPath;
  folder.Extensions = FFilter;
  folder.AcceptDirs = false;
  folder.SetOnAddFile([this](const std::string& Name) {
    TPathFileName p;
    p.FileName = Name;
    FPathFileNames.push_back(std::move(p));
  });
  folder.Read();
}

// Links the scan and the records both ways, by bare name. Files of the same name in different
// subfolders share one record: with a/x.bmp at 0 and b/x.bmp at 3, both get the same WDIndex, and
// the record's PathIndex ends as 3.
void TFileList::UpdateFileList() {
  // Records of files gone since the last scan must not keep that scan's positions.
  for (int32_t i = 0; i < FWDCount; ++i) WDs[size_t(i)].PathIndex = -1;
  for (size_t i = 0; i < FPathFileNames.size(); ++i) {
    TPathFileName& p = FPathFileNames[i];
    const std::string name = BareFileName(p.FileName);
    int32_t w = FindWDIndexByFileName(name);
    if (w >= 0)
      WDs[size_t(w)].PathIndex = int32_t(i);
    else
      w = AddWD(name, 0, 0, int32_t(i));
    p.WDIndex = w;
  }
}

void TFileList::Reload() {
  // Taken before the scan clears the list. A selected file that has since disappeared simply drops
  // out of the selection.
  const std::vector<std::string> names = GetFileNames();
  ReadFileListDir();
  UpdateFileList();
  SetFileNames(names);
}

void TFileList::RWOptions(bool Save) {
  if (Storage != lsFiles || !MainIni) return;
  std::vector<std::string> names;
  if (Save) names = GetFileNames();
  MainIni->RWFileNames(SelectionSection, "", names, Save);
  // Only names in the current scan can be selected, so the folder has to be scanned before the
  // options are read.
  if (!Save) SetFileNames(names);
}

std::string TFileList::GetFileName() const {
  for (const TPathFileName& p : FPathFileNames)
    if (p.Selected) return p.FileName;
  return std::string();
}

std::vector<std::string> TFileList::GetFileNames() const {
  std::vector<std::string> r;
  for (const TPathFileName& p : FPathFileNames)
    if (p.Selected) r.push_back(p.FileName);
  return r;
}

// Replaces the selection rather than adding to it: files not named are deselected, and names not
// in the scan are ignored.
void TFileList::SetFileNames(const std::vector<std::string>& FileNames) {
  const std::unordered_set<std::string> wanted(FileNames.begin(), FileNames.end());
  for (TPathFileName& p : FPathFileNames) p.Selected = wanted.count(p.FileName) != 0;
}

// Changes the records in memory only; the time reaches the file with the next SaveDatabase, at the
// next selection or on destruction.
void TFileList::Event(uint32_t Duration) {
  for (const TPathFileName& p : FPathFileNames)
    if (p.Selected && p.WDIndex >= 0 && p.WDIndex < FWDCount) {
      TWD& w = WDs[size_t(p.WDIndex)];
      w.TimeOn = AddSaturated(w.TimeOn, Duration);
    }
}

void TFileList::SelectNewFileNames(int32_t Count) {
  const int32_t files = this->Count();
  // With no files n is 0, so the loop below never divides by zero.
  const int32_t n = std::max(0, std::min(Count, files));
  // Slots beyond the number of files selected before keep position 0, so from an empty selection
  // fcAscending starts at file 1 and fcDescending at the last one.
  std::vector<int32_t> before(size_t(n), 0);
  int32_t found = 0;
  for (int32_t i = 0; i < files; ++i) {
    TPathFileName& p = FPathFileNames[size_t(i)];
    if (!p.Selected) continue;
    p.Selected = false;
    if (found < n) before[size_t(found++)] = i;
  }
  for (int32_t j = 0; j < n; ++j) {
    int32_t pick = -1;
    switch (FFileChange) {
      case fcAscending: pick = (before[size_t(j)] + 1) % files; break;
      // In C++ the remainder of a negative number is negative, hence the added files: from
      // position 0 of 5, -1 becomes 4.
      case fcDescending: pick = ((before[size_t(j)] - 1) % files + files) % files; break;
      case fcLeastUsed:
      case fcLeastUsedTime: {
        int32_t best = -1;
        uint32_t bestValue = 0;
        for (int32_t r = 0; r < FWDCount; ++r) {
          const TWD& w = WDs[size_t(r)];
          // Files already taken for an earlier slot are passed over, so one call does not pick the
          // same file twice by these two rules.
          if (w.PathIndex < 0 || w.PathIndex >= files || FPathFileNames[size_t(w.PathIndex)].Selected) continue;
          const uint32_t v = FFileChange == fcLeastUsed ? w.CountOn : w.TimeOn;
          // The strict comparison gives ties to the earliest record: with counts 3, 1, 1 and two
          // slots, the second record is picked, then the third.
          if (best < 0 || v < bestValue) best = r, bestValue = v;
        }
        if (best >= 0) pick = WDs[size_t(best)].PathIndex;
        break;
      }
      default: pick = Random(files); break;
    }
    // No record was left to choose from, which can happen when files share a record; the slot
    // stays empty and fewer files are selected.
    if (pick < 0) continue;
    TPathFileName& p = FPathFileNames[size_t(pick)];
    p.Selected = true;
    if (p.WDIndex >= 0 && p.WDIndex < FWDCount) {
      TWD& w = WDs[size_t(p.WDIndex)];
      w.CountOn = AddSaturated(w.CountOn, 1);
    }
  }
  SaveDatabase();
}
