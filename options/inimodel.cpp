// Cutting settings text into sections and keys, writing them back, and the integer rule.
#include "options/inimodel.h"

#include <cstring>

#include "core/strings.h"

void TIniString::Assign(std::string_view Text) {
  if (FCapacity >= Text.size() && Text.size()) {
    // Owned and large enough: the text may be part of this string, so it is moved, not copied.
    std::memmove(const_cast<char*>(FData), Text.data(), Text.size());
    FSize = Text.size();
    return;
  }
  if (Text.empty()) {
    Release();
    FData = "";
    FSize = FCapacity = 0;
    return;
  }
  char* owned = new char[Text.size()];
  std::memcpy(owned, Text.data(), Text.size());
  Release();
  FData = owned;
  FSize = FCapacity = Text.size();
}

namespace {

struct TPendingKey {
  std::string_view Name, Value;
};

// Moves the keys cut from the lines into Section, borrowing their text when the section keeps
// the text they point into and copying it when the section came from an earlier text.
void FlushKeys(std::vector<TPendingKey>& Pending, TIniSection* Section, bool Borrow) {
  if (Section && !Pending.empty()) {
    TKeys& keys = Section->Keys;
    GrowFor(keys, keys.size() + Pending.size());
    if (Borrow)
      for (const TPendingKey& k : Pending)
        keys.push_back({TIniString::Borrowed(k.Name), TIniString::Borrowed(k.Value)});
    else
      for (const TPendingKey& k : Pending) keys.push_back({TIniString(k.Name), TIniString(k.Value)});
  }
  Pending.clear();
}

void ParseBlock(const std::shared_ptr<const std::string>& Block, TIniSections& Sections) {
  const char* p = Block->data();
  const char* const end = p + Block->size();
  std::vector<TPendingKey> pending;
  pending.reserve(32);
  // Key lines ahead of the first section of this text belong to the last section of an earlier
  // text, if there is one; they copy their characters because that section keeps another text.
  TIniSection* section = Sections.empty() ? nullptr : &Sections.back();
  bool borrow = false;
  while (p < end) {
    // A line ends at CR LF, a lone CR or a lone LF; empty lines are skipped.
    const char* e = p;
    while (e < end && *e != '\n' && *e != '\r') ++e;
    if (e > p) {
      const std::string_view line(p, size_t(e - p));
      if (line[0] == '[') {
        FlushKeys(pending, section, borrow);
        std::string_view name = line.substr(1);
        if (!name.empty() && name.back() == ']') name.remove_suffix(1);
        GrowFor(Sections, Sections.size() + 1);
        TIniSection& added = Sections.emplace_back();
        added.Name = TIniString::Borrowed(name);
        added.Text = Block;
        section = &added;
        borrow = true;
      } else if (section) {
        const char* eq = static_cast<const char*>(std::memchr(line.data(), '=', line.size()));
        if (eq)
          pending.push_back({std::string_view(line.data(), size_t(eq - line.data())),
                             std::string_view(eq + 1, size_t(e - eq - 1))});
        else
          pending.push_back({line, std::string_view()});
      }
    }
    p = e < end ? e + 1 : end;
  }
  FlushKeys(pending, section, borrow);
}

}  // namespace

void ParseIniText(std::string_view Text, TIniSections& Sections) {
  ParseBlock(std::make_shared<const std::string>(Text), Sections);
}

void ParseIniText(std::string&& Text, TIniSections& Sections) {
  ParseBlock(std::make_shared<const std::string>(std::move(Text)), Sections);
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
    text += s.Name.View();
    text += "]\r\n";
    for (const TStringPair& k : s.Keys) {
      text += k.Name.View();
      text += '=';
      text += k.Value.View();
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

bool IniIntegerReadable(std::string_view Text) {
  if (Text.empty()) return true;
  size_t i = 0;
  while (i < Text.size() && (Text[i] == ' ' || Text[i] == '\t' || Text[i] == ',')) ++i;
  while (i < Text.size() && (Text[i] == '+' || Text[i] == '-' || Text[i] == ',')) ++i;
  return i < Text.size() && Text[i] >= '0' && Text[i] <= '9';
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
