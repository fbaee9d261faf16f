// Cutting settings text into sections and keys, writing them back, and the integer rule.
#include "options/inimodel.h"

#include <cstring>

#include "core/strings.h"

namespace {

void AddLine(std::string_view Line, TIniSections& Sections) {
  if (Line[0] == '[') {
    std::string_view name = Line.substr(1);
    if (!name.empty() && name.back() == ']') name.remove_suffix(1);
    GrowFor(Sections, Sections.size() + 1);
    Sections.emplace_back();
    Sections.back().Name.assign(name);
    return;
  }
  if (Sections.empty()) return;
  TKeys& keys = Sections.back().Keys;
  GrowFor(keys, keys.size() + 1);
  const size_t eq = Line.find('=');
  if (eq == std::string_view::npos)
    keys.push_back({std::string(Line), std::string()});
  else
    keys.push_back({std::string(Line.substr(0, eq)), std::string(Line.substr(eq + 1))});
}

}  // namespace

void ParseIniText(std::string_view Text, TIniSections& Sections) {
  const char* p = Text.data();
  const char* end = p + Text.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    const char* stop = lf ? lf : end;
    // A lone CR also ends a line; CR LF ends it once.
    for (;;) {
      const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(stop - p)));
      if (!cr) break;
      if (cr > p) AddLine(std::string_view(p, size_t(cr - p)), Sections);
      p = cr + 1;
    }
    if (stop > p) AddLine(std::string_view(p, size_t(stop - p)), Sections);
    p = stop + (lf ? 1 : 0);
  }
}

std::string IniText(const TIniSections& Sections) {
  size_t size = 2;
  for (const TIniSection& s : Sections) {
    size += s.Name.size() + 6;
    for (const TStringPair& k : s.Keys) size += k.Name.size() + k.Value.size() + 3;
  }
  std::string text;
  text.reserve(size);
  text += "\r\n";
  for (size_t i = 0; i < Sections.size(); ++i) {
    const TIniSection& s = Sections[i];
    if (i) text += "\r\n";
    text += '[';
    text += s.Name;
    text += "]\r\n";
    for (const TStringPair& k : s.Keys) {
      text += k.Name;
      text += '=';
      text += k.Value;
      text += "\r\n";
    }
  }
  return text;
}

int64_t IniTextToInt64(std::string_view Text, int64_t Default) {
  if (Text.empty()) return Default;
  size_t i = 0;  // commas are ignored wherever they stand
  while (i < Text.size() && (Text[i] == ' ' || Text[i] == '\t' || Text[i] == ',')) ++i;
  bool negative = false;
  while (i < Text.size() && (Text[i] == '+' || Text[i] == '-' || Text[i] == ',')) {
    if (Text[i] == '-') negative = !negative;
    ++i;
  }
  uint64_t value = 0;  // unsigned, so that overflow wraps as the rule says
  for (; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == ',') continue;
    if (c < '0' || c > '9') break;
    value = value * 10 + uint64_t(c - '0');
  }
  return int64_t(negative ? uint64_t(0) - value : value);
}

int32_t IniTextToInt32(std::string_view Text, int32_t Default) {
  if (Text.empty()) return Default;
  // 32-bit accumulation wraps exactly like the low half of the 64-bit one.
  return int32_t(uint32_t(uint64_t(IniTextToInt64(Text, Default))));
}

std::string ControlKeyName(const std::string& ControlName) {
  const std::string upper = UpperCaseAscii(ControlName);
  for (const char* prefix : {"DBUTTON", "BUTTON", "COMBOBOX", "EDIT", "MEMO"}) {
    const size_t n = std::strlen(prefix);
    if (upper.compare(0, n, prefix) == 0) return ControlName.substr(n);
  }
  size_t e = ControlName.size();
  while (e > 0 && ControlName[e - 1] >= '0' && ControlName[e - 1] <= '9') --e;
  return ControlName.substr(0, e);
}

std::string MenuKeyName(const std::string& ItemName) {
  size_t e = ItemName.size();
  while (e > 0 && ItemName[e - 1] >= '0' && ItemName[e - 1] <= '9') --e;
  if (e < ItemName.size() && e > 0 && ItemName[e - 1] == '_') --e;
  return ItemName.substr(0, e);
}
