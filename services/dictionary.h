// The translation dictionary: one language file per language, the user's choice of language,
// and the whole-word replacement that turns the program's English texts into that language.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum TLoaded : uint8_t { loNo, loProcess, loYes };

struct TDictEntry {
  std::string En;     // the English text
  std::string Other;  // its translation
};

using TFileNames = std::vector<std::string>;

// Where the chosen language is stored: the settings file's string "Language" in section
// "Options". Read gets the default (the system's language name) and returns the stored text;
// Write stores the name. Without them the choice follows the system language and is not kept.
struct TLanguageStore {
  std::function<std::string(const std::string& Default)> Read;
  std::function<void(const std::string& Value)> Write;
};
inline constexpr const char* LanguageSection = "Options";
inline constexpr const char* LanguageKey = "Language";
inline constexpr const char* LanguageFileExtension = ".csv";

// One entry of the "Language" menu: Tag -1 is English, else the index of a language file.
struct TLanguageChoice {
  int32_t Tag;
  std::string Caption;
  bool Checked;
};

class TDictionary {
 public:
  // Lists the language files of LanguagesDir (a folder ending with "/"); LanguageIndex starts
  // at 0 until RWLanguage reads the stored choice.
  explicit TDictionary(std::string LanguagesDir, TLanguageStore Store = {});
  TDictionary(const TDictionary&) = delete;
  TDictionary& operator=(const TDictionary&) = delete;

  // The settings callback: writes the name of the selected language, or reads the stored
  // choice (defaulting to the system's language) and the system's own language.
  void RWLanguage(bool Save);

  std::string Translate(const std::string& Line);
  void TranslateTexts(std::vector<std::string>& Texts);

  // True while a language file (not English) is the current choice.
  bool LanguageSelected() const { return LanguageIndex >= 0 && LanguageIndex < AvailableLanguageCount; }
  // The menu's choice; the stored value follows at the next save. A different language takes
  // effect at once: its table is loaded by the next translation.
  void SetLanguageIndex(int32_t Index);
  // "English" for a negative index, "Unknown" beyond the list, else the file's name.
  std::string LanguageName(int32_t Index) const;
  // The radio items of the "Language" menu (empty when no language file exists): English,
  // then every language; the system's language gets " (Default)" in the current language.
  std::vector<TLanguageChoice> LanguageMenuChoices();
  // Called whenever LanguageIndex changes, so a language menu can move its check mark.
  std::function<void()> OnLanguageChanged;

  const std::string& LanguagesDir() const { return FLanguagesDir; }

  int32_t LanguageIndex = 0;
  TFileNames AvailableLanguages;
  int32_t AvailableLanguageCount = 0;
  int32_t DefaultLanguageIndex = -2;
  std::vector<TDictEntry> Entries;
  int32_t EntryCount = 0;
  TLoaded Loaded = loNo;
  std::vector<int32_t> AIndex;   // processing order: longest translation first
  std::vector<uint32_t> AValue;  // the sort key (translation length in characters) per AIndex slot

 private:
  void LoadLanguage();
  void DropTable();
  int32_t FindLanguage(const std::string& Name) const;

  std::string FLanguagesDir;
  TLanguageStore FStore;
  std::vector<std::string> FUpperEn;  // En in ASCII upper case, parallel to Entries
};

// The one dictionary of the program; installing it routes the global Translate through it,
// nullptr removes it again (Translate then returns texts unchanged).
void SetDictionary(TDictionary* Dictionary);
TDictionary* GetDictionary();

// ---- Language files --------------------------------------------------------------------------
// Limits on outside input: larger files are read up to the limit, longer lines are skipped.
inline constexpr size_t MaxLanguageFileBytes = 16u << 20;
inline constexpr size_t MaxLanguageLineBytes = 8192;

// The ".csv" files of a folder, names without the extension, sorted by name.
TFileNames ListLanguageFiles(const std::string& LanguagesDir);
// One line into its first two fields (TAB, "," or ";" outside double quotes separate; "" inside
// quotes is one quote). False for lines that carry no entry: empty, "#" comments, or an English
// text without anything but blanks.
bool ParseLanguageLine(std::string_view Line, TDictEntry& Entry);
// A whole file's bytes: a UTF-8 mark means UTF-8 (bad bytes become U+FFFD), a UTF-16 LE mark
// UTF-16, no mark the system code page; every line is parsed, bad lines are skipped. False for
// a mark of a charset the program does not read.
bool ParseLanguageText(std::string_view Bytes, std::vector<TDictEntry>& Entries);
// How language files are read: the program's file class (with its retry question and debug
// lines) reads at most MaxBytes of the file into Bytes and tells whether the file is longer.
// The frame installs it; false when the file cannot be read.
using TLanguageFileReader =
    std::function<bool(const std::string& FileName, size_t MaxBytes, std::string& Bytes, bool& Longer)>;
void SetLanguageFileReader(TLanguageFileReader Reader);
// Reads one file through the installed reader and parses it; false (and no entries) when it
// cannot be read or no reader is installed.
bool ReadLanguageFile(const std::string& FileName, std::vector<TDictEntry>& Entries);

// The translation step itself, over entries in processing order (exposed for the tests).
std::string TranslateLine(std::string Line, const std::vector<TDictEntry>& Entries,
                          const std::vector<std::string>& UpperEn, const std::vector<int32_t>& Order);
// The first character of a UTF-8 text as a capital (Latin, Greek and Cyrillic letters).
std::string CapitalizeFirst(const std::string& Text);
