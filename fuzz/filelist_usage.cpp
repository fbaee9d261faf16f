// Reads arbitrary bytes as the lines of the picture usage file, writes the records back as the
// file's text and reads that text again: every record the text keeps must come back unchanged,
// and a damaged count may only stop the reading with a conversion error.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/exceptions.h"
#include "savers/filelist.h"

namespace {
struct TRecord {
  std::string Name;
  uint32_t CountOn, TimeOn;
  bool operator==(const TRecord&) const = default;
};

// Feeds Text line by line, as the file class hands the lines over (without their line ends).
void Parse(TFileList& List, const std::string& Text) {
  size_t start = 0;
  while (start <= Text.size()) {
    size_t end = Text.find('\n', start);
    if (end == std::string::npos) end = Text.size();
    std::string line = Text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    List.ParseDatabaseLine(line);
    start = end + 1;
  }
}

// The records that the usage file keeps: named, used, and without a line break in the name.
std::vector<TRecord> Kept(TFileList& List) {
  std::vector<TRecord> r;
  for (int32_t i = 0; i < List.WDCount(); ++i) {
    const TWD& w = *List.GetPWD(i);
    if (w.Name.empty() || (w.CountOn == 0 && w.TimeOn == 0) || w.Name.find_first_of("\r\n") != std::string::npos)
      continue;
    if (w.CountOn > TFileList::MaxUsage || w.TimeOn > TFileList::MaxUsage) std::abort();
    r.push_back({w.Name, w.CountOn, w.TimeOn});
  }
  return r;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  TFileList first;
  first.Storage = lsMemory;
  try {
    Parse(first, text);
  } catch (const EConvertError&) {
    // The reading stops at the damaged line; the records before it stay.
  }
  const std::vector<TRecord> written = Kept(first);
  const std::string saved = first.DatabaseText();

  TFileList second;
  second.Storage = lsMemory;
  try {
    Parse(second, saved);
  } catch (const EConvertError&) {
    std::abort();  // the program's own text must always read back
  }
  if (Kept(second) != written) std::abort();
  return 0;
}
