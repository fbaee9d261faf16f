// TFolder: the files of a folder and, recursively, of its subfolders, filtered by extension and
// attributes, optionally sorted within each folder. All entries of a folder come before those of
// its subfolders.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

enum TSortBy : uint8_t { fsNone, fsFileName, fsDateTime, fsFileSize };
enum TSortOrder : uint8_t { soAscending, soDescending };

// Attribute bits as the scan reports them: a name beginning with "." is hidden, a folder has
// faDirectory, every other entry faArchive, and one its owner may not write faReadOnly.
inline constexpr uint32_t faReadOnly = 0x01, faHidden = 0x02, faSysFile = 0x04, faDirectory = 0x10,
                          faArchive = 0x20;

struct TFileItem {
  std::string Name;      // bare name; a folder's ends with "/"
  double DateTime = 0;   // modification time, local, days since 30 December 1899
  int64_t Size = 0;
  uint32_t Attributes = 0;
};

// Receives every accepted entry's name relative to the scanned folder.
using TOnAddFile = std::function<void(const std::string& FileName)>;

class TFolder {
 public:
  TFolder();
  ~TFolder();

  // Scans Path (below). Errors other than the end of a listing are reported with the folder's
  // name; the scan goes on with what was found. Symbolic links are followed, each folder is read
  // once (so link loops end), and entries that are neither files nor folders (pipes, sockets,
  // devices, broken links) are left out: reading one could block.
  void Read();
  // Path + the name of the first entry of Files, or empty.
  std::string FirstFileName() const;
  int32_t Count() const { return int32_t(Files.size()); }
  const TOnAddFile& OnAddFile() const { return FOnAddFile; }
  void SetOnAddFile(TOnAddFile Value) { FOnAddFile = std::move(Value); }

  TOnAddFile FOnAddFile;
  std::string Path;                      // ends with "/"; empty scans nothing
  std::string Mask = "*.*";              // "*.*" matches every name, as it always has
  std::vector<std::string> Extensions;   // without the point; empty accepts every file
  bool AcceptFiles = true;
  bool AcceptDirs = true;
  bool SubDirs = true;
  TSortBy SortBy = fsNone;
  TSortOrder SortOrder = soAscending;
  uint32_t AttributeMask = faReadOnly | faDirectory | faArchive;  // 49: no hidden or system entries
  std::vector<TFileItem> Files;

 private:
  struct TEntry {
    TFileItem Item;
    bool Folder = false;
    uint64_t Device = 0, Inode = 0;
  };
  // Lists one folder (Path + Sub) into Entries, reporting a failing listing.
  void ListFolder(const std::string& Sub, std::vector<TEntry>& Entries);
  bool Accepted(const std::string& Name) const;
  std::set<std::pair<uint64_t, uint64_t>> FSeen;  // folders read in this scan (device, inode)
};
