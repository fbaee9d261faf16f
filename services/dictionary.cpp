// The dictionary object: the chosen language, loading its table on first use, and the
// whole-word replacement with its boundary and capital-letter rules.
#include "services/dictionary.h"

#include <algorithm>

#include "core/strings.h"
#include "platform/platform.h"
#include "services/messages.h"
#include "services/translate.h"

namespace {

// Turns English texts into the selected language by whole-word replacement, using a table that is
// read on demand. Changing the language only drops the table; the next Translate finds loNo, loads
// the file, builds the upper-case keys and the processing order, and passes them to TranslateLine.
// The installed translator captures the raw dictionary pointer, which is not owned here, so
// SetDictionary must be called with nullptr or another dictionary before that object dies.
TDictionary* dictionary = nullptr;

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// A character that may stand beside a translated word: not a letter or "_", and plain ASCII
// (a byte of a multi-byte character is part of a word in some language).
bool IsBoundary(unsigned char c) {
  return c < 128 && c != '_' && !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

// Finds Upper (already upper case) in Line from From, ignoring ASCII letter case.
size_t FindCaseless(const std::string& Line, const std::string& Upper, size_t From) {
  if (Upper.empty() || Upper.size() > Line.size()) return std::string::npos;
  const char first = Upper[0];
  for (size_t q = From; q + Upper.size() <= Line.size(); ++q) {
    if (UpperAscii(Line[q]) != first) continue;
    size_t k = 1;
    while (k < Upper.size() && UpperAscii(Line[q + k]) == Upper[k]) ++k;
    if (k == Upper.size()) return q;
  }
  return std::string::npos;
}

uint32_t UpperCodePoint(uint32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // 0xF7 is the division sign, which sits among the Latin-1 small letters and has no capital.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if (c == 0xFF) return 0x178;
  // In these ranges capitals are even and the small letter follows, so 0x101 gives 0x100.
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
    return (c & 1) ? c - 1 : c;
  // Here the parity is reversed: capitals are odd, so 0x13A gives 0x139.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
  // Final sigma, 0x3C2, is left out because subtracting 0x20 would give an unassigned code point.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

// Counts every byte that is not a UTF-8 continuation byte, so a two-byte letter counts once.
uint32_t CharacterCount(const std::string& s) {
  uint32_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

std::string CapitalizeFirst(const std::string& Text) {
  if (Text.empty()) return Text;
  size_t pos = 0;
  uint32_t c = DecodeUtf8(Text, pos);
  uint32_t u = UpperCodePoint(c);
  if (u == c) return Text;
  std::string r;
  AppendUtf8(r, u);
  return r + Text.substr(pos);
}

std::string TranslateLine(std::string Line, const std::vector<TDictEntry>& Entries,
                          const std::vector<std::string>& UpperEn, const std::vector<int32_t>& Order) {
  Line = RemoveAccelerators(Line);
  // Entries work on the same line one after another, so a later entry can also match text that an
  // earlier one inserted.
  for (int32_t index : Order) {
    const TDictEntry& e = Entries[size_t(index)];
    const std::string& upper = UpperEn[size_t(index)];
    // An entry without a translation leaves the English text standing rather than erasing it.
    if (upper.empty() || e.Other.empty()) continue;
    size_t p = 0;
    while (p + 1 < Line.size()) {
      size_t q = FindCaseless(Line, upper, p);
      if (q == std::string::npos) break;
      size_t end = q + upper.size();
      // A word right after "/" is left alone: in "on/off" an entry for "on" applies, but one for
      // "off" does not.
      bool before = q == 0 || (IsBoundary(static_cast<unsigned char>(Line[q - 1])) && Line[q - 1] != '/');
      bool after = end == Line.size() || IsBoundary(static_cast<unsigned char>(Line[end]));
      if (!before || !after) {
        p = end;
        continue;
      }
      std::string tr = e.Other;
      // Only a match at the start of the line takes over a capital: "save" translated as "sichern"
      // turns "Save" into "Sichern". tr[0] exists because entries with an empty translation were
      // skipped above.
      if (q == 0 && Line[0] >= 'A' && Line[0] <= 'Z' && tr[0] != Line[0]) tr = CapitalizeFirst(tr);
      Line.replace(q, upper.size(), tr);
      // Continuing behind the inserted text keeps a translation that contains its own English word
      // from being replaced again without end.
      p = q + tr.size();
    }
  }
  return Line;
}

TDictionary::TDictionary(std::string LanguagesDir, TLanguageStore Store)
    : FLanguagesDir(std::move(LanguagesDir)), FStore(std::move(Store)) {
  LanguageIndex = 0;
  AvailableLanguages = ListLanguageFiles(FLanguagesDir);
  AvailableLanguageCount = int32_t(AvailableLanguages.size());
}

// The -1 for an unknown name is also the index of English, so a stored language whose file is gone
// falls back to English.
int32_t TDictionary::FindLanguage(const std::string& Name) const {
  for (int32_t i = 0; i < AvailableLanguageCount; ++i)
    if (SameTextAscii(AvailableLanguages[size_t(i)], Name)) return i;
  return -1;
}

std::string TDictionary::LanguageName(int32_t Index) const {
  if (Index < 0) return "English";
  if (Index >= AvailableLanguageCount) return "Unknown";
  return AvailableLanguages[size_t(Index)];
}

void TDictionary::RWLanguage(bool Save) {
  if (Save) {
    // The name is stored, not the index, because indexes shift when language files are added or
    // removed.
    if (FStore.Write) FStore.Write(LanguageName(LanguageIndex));
    return;
  }
  std::string system = UserLanguageName();
  if (system == "English")
    DefaultLanguageIndex = -1;
  else {
    int32_t i = FindLanguage(system);
    // -2 equals no menu tag, so no item is marked as default when the system's language has no
    // file.
    DefaultLanguageIndex = i >= 0 ? i : -2;
  }
  std::string stored = FStore.Read ? FStore.Read(system) : system;
  const int32_t index = FindLanguage(stored);
  if (index != LanguageIndex) {
    LanguageIndex = index;
    DropTable();
  }
  // Called even when the index stayed the same, so listeners can bring their display back in line
  // with LanguageIndex.
  if (OnLanguageChanged) OnLanguageChanged();
}

void TDictionary::SetLanguageIndex(int32_t Index) {
  if (Index != LanguageIndex) {
    // Another language applies at once: its own table replaces the one loaded before.
    LanguageIndex = Index;
    DropTable();
  }
  if (OnLanguageChanged) OnLanguageChanged();
}

// Entries, FUpperEn and AIndex refer to each other by position, so they are emptied together; loNo
// is what makes the next Translate load again.
void TDictionary::DropTable() {
  Loaded = loNo;
  Entries.clear();
  EntryCount = 0;
  FUpperEn.clear();
  AIndex.clear();
  AValue.clear();
}

std::vector<TLanguageChoice> TDictionary::LanguageMenuChoices() {
  std::vector<TLanguageChoice> r;
  if (AvailableLanguageCount == 0) return r;
  for (int32_t tag = -1; tag < AvailableLanguageCount; ++tag) {
    std::string caption = LanguageName(tag);
    // This is the member Translate, so building the menu may load the current language's table.
    if (tag == DefaultLanguageIndex) caption += " (" + Translate("Default") + ")";
    r.push_back({tag, caption, tag == LanguageIndex});
  }
  return r;
}

// Requires LanguageSelected(), since LanguageIndex is used directly as a position in
// AvailableLanguages.
void TDictionary::LoadLanguage() {
  // While this state is set, a nested Translate returns its line unchanged instead of starting a
  // second load.
  Loaded = loProcess;
  std::string file = FLanguagesDir + AvailableLanguages[size_t(LanguageIndex)] + LanguageFileExtension;
  if (!ReadLanguageFile(file, Entries)) {
    LogAdd("Language file \"" + file + "\" cannot be read", mlWarning);
    Entries.clear();
  }
  EntryCount = int32_t(Entries.size());
  FUpperEn.clear();
  FUpperEn.reserve(Entries.size());
  for (const TDictEntry& e : Entries) FUpperEn.push_back(UpperCaseAscii(e.En));
  // Longest translation first; ties in reverse file order (an ascending stable sort, reversed).
  AIndex.resize(Entries.size());
  for (size_t i = 0; i < AIndex.size(); ++i) AIndex[i] = int32_t(i);
  std::vector<uint32_t> keys(Entries.size());
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = CharacterCount(Entries[i].Other);
  // With translation lengths 4, 7 and 4 the sort gives 0, 2, 1 and the reversal 1, 2, 0.
  std::stable_sort(AIndex.begin(), AIndex.end(), [&](int32_t a, int32_t b) { return keys[size_t(a)] < keys[size_t(b)]; });
  std::reverse(AIndex.begin(), AIndex.end());
  AValue.resize(AIndex.size());
  for (size_t i = 0; i < AIndex.size(); ++i) AValue[i] = keys[size_t(AIndex[i])];
  // Set after a failed read too: the empty table then leaves words untranslated, and the file is
  // not tried again until the table is dropped.
  Loaded = loYes;
}

std::string TDictionary::Translate(const std::string& Line) {
  if (Loaded == loNo && LanguageSelected()) LoadLanguage();
  if (Loaded != loYes || !LanguageSelected()) return Line;
  return TranslateLine(Line, Entries, FUpperEn, AIndex);
}

void TDictionary::TranslateTexts(std::vector<std::string>& Texts) {
  for (std::string& t : Texts) t = Translate(t);
}

void SetDictionary(TDictionary* Dictionary) {
  dictionary = Dictionary;
  if (Dictionary)
    SetTranslator([Dictionary](const std::string& Line) { return Dictionary->Translate(Line); });
  else
    SetTranslator(nullptr);
}

TDictionary* GetDictionary() { return dictionary; }
