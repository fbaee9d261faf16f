// Language files: listing the folder and reading one file into entries. The files come from
// outside, so every line is checked on its own and a bad line never costs the rest of the file.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/strings.h"
#include "services/dictionary.h"
#include "services/messages.h"

namespace {

// Behind a function: a reader may be installed before this unit's own objects are set up.
TLanguageFileReader& LanguageFileReader() {
  static TLanguageFileReader reader;
  return reader;
}

bool IsSeparator(char c) { return c == '\t' || c == ',' || c == ';'; }

// Invalid UTF-8 bytes become U+FFFD, so whatever a marked file holds, the texts stay valid.
std::string RepairUtf8(std::string_view s) {
  if (IsValidUtf8(s)) return std::string(s);
  std::string r;
  r.reserve(s.size() + 8);
  size_t pos = 0;
  while (pos < s.size()) AppendUtf8(r, DecodeUtf8(s, pos));
  return r;
}

bool OnlyBlanks(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

TFileNames ListLanguageFiles(const std::string& LanguagesDir) {
  TFileNames names;
  std::error_code ec;
  std::filesystem::directory_iterator it(LanguagesDir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    if (p.extension() != LanguageFileExtension) continue;
    std::error_code ec2;
    if (!it->is_regular_file(ec2)) continue;
    std::string name = p.stem().string();
    if (!name.empty()) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool ParseLanguageLine(std::string_view Line, TDictEntry& Entry) {
  if (Line.empty() || Line[0] == '#') return false;
  std::string fields[2];
  int field = 0;
  size_t i = 0;
  while (field < 2 && i <= Line.size()) {
    std::string& out = fields[field];
    if (i < Line.size() && Line[i] == '"') {
      // A quoted field: separators are text; "" is one quote; a missing closing quote lets
      // the field run to the end of the line.
      ++i;
      while (i < Line.size()) {
        if (Line[i] == '"') {
          if (i + 1 < Line.size() && Line[i + 1] == '"') {
            out += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += Line[i++];
      }
    }
    // Text after a closing quote, or an unquoted field, runs to the next separator.
    while (i < Line.size() && !IsSeparator(Line[i])) out += Line[i++];
    ++field;
    ++i;  // past the separator (or past the end)
  }
  if (fields[0].empty() || OnlyBlanks(fields[0])) return false;
  Entry.En = std::move(fields[0]);
  Entry.Other = std::move(fields[1]);
  return true;
}

bool ParseLanguageText(std::string_view Bytes, std::vector<TDictEntry>& Entries) {
  Entries.clear();
  enum { csSystem, csUtf8, csUtf16LE } charset = csSystem;
  std::string converted;
  std::string_view text = Bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    charset = csUtf8;
    text.remove_prefix(3);
  } else if (text.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4) || text.substr(0, 2) == "\xFE\xFF" ||
             text.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4)) {
    return false;  // UTF-32 and UTF-16 BE are not read
  } else if (text.substr(0, 2) == "\xFF\xFE") {
    charset = csUtf16LE;
    converted = Utf16LEToUtf8(text.substr(2));
    text = converted;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    if (raw.size() > MaxLanguageLineBytes) continue;
    std::string line;
    line.reserve(raw.size());
    for (char c : raw)
      if (c != '\r') line += c;
    if (charset == csSystem)
      line = SystemBytesToUtf8(line);
    else
      line = RepairUtf8(line);
    TDictEntry e;
    if (ParseLanguageLine(line, e)) Entries.push_back(std::move(e));
  }
  return true;
}

void SetLanguageFileReader(TLanguageFileReader Reader) { LanguageFileReader() = std::move(Reader); }

bool ReadLanguageFile(const std::string& FileName, std::vector<TDictEntry>& Entries) {
  Entries.clear();
  LogAdd("Load language file \"" + FileName + "\"", mlDebug);
  const TLanguageFileReader& reader = LanguageFileReader();
  if (!reader) {
    LogAdd("Language file \"" + FileName + "\" cannot be read: no file reader is installed", mlError);
    return false;
  }
  std::string bytes;
  bool longer = false;
  if (!reader(FileName, MaxLanguageFileBytes, bytes, longer)) return false;
  if (longer)
    LogAdd("Language file \"" + FileName + "\" is read only up to " + std::to_string(MaxLanguageFileBytes) + " bytes",
           mlWarning);
  if (!ParseLanguageText(bytes, Entries)) {
    Warning("Unsupported charset in file %1", {FileName});
    return false;
  }
  return true;
}
