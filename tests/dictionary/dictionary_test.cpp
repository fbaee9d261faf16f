// The dictionary: language files as they come from outside, the stored and the system language,
// and the word-boundary, capital-letter and accelerator rules of the translation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

#include "core/strings.h"
#include "options/file.h"
#include "services/dictionary.h"
#include "services/translate.h"
#include "testsupport.h"

namespace {

// Language files are read through the program's file class, as the frame installs it; the other
// files of this test program rely on it too.
const bool readerInstalled = [] {
  SetLanguageFileReader(ReadFileHead);
  return true;
}();

// Sets LANG for one test and restores it.
class TLang {
 public:
  explicit TLang(const char* Value) {
    for (const char* n : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = getenv(n);
      FSaved.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(n);
    }
    setenv("LANG", Value, 1);
  }
  ~TLang() {
    for (auto& [n, v] : FSaved)
      if (v)
        setenv(n.c_str(), v->c_str(), 1);
      else
        unsetenv(n.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

std::string TranslateWith(const std::vector<TDictEntry>& Entries, const std::string& Line) {
  std::vector<std::string> upper;
  std::vector<int32_t> order;
  for (size_t i = 0; i < Entries.size(); ++i) {
    upper.push_back(UpperCaseAscii(Entries[i].En));
    order.push_back(int32_t(i));
  }
  return TranslateLine(Line, Entries, upper, order);
}

struct DictionaryFolder : ::testing::Test {
  TTempDir Dir;
  std::string Languages() const { return Dir.File("Languages/"); }
  void SetUp() override {
    ClearMessageHistory();
    std::string d = Languages();
    mkdir(d.c_str(), 0755);
    Dir.Write("Languages/German.csv",
              "\xEF\xBB\xBF# German\r\nOptions;Optionen\r\nYes;Ja\r\nDefault;Standard\r\nGlobal Options;Globale Optionen\r\n"
              "Restart;neu starten\r\n");
    Dir.Write("Languages/Czech.csv", "Options,Mo\xC5\xBEnosti\nYes,Ano\n");
    Dir.Write("Languages/notes.txt", "Options,ignored\n");
  }
  void TearDown() override {
    SetDictionary(nullptr);
    ClearMessageHistory();
  }
};

}  // namespace

TEST(DictionaryTranslate, WordBoundariesCapitalsAndAccelerators) {
  const std::vector<TDictEntry> e = {{"Options", "Optionen"}, {"Yes", "Ja"},       {"Default", "voreinstellung"},
                                     {"A", "x"},              {"Warning", "\xC3\xBA" "daj"}};
  struct Case {
    const char* In;
    const char* Out;
  } cases[] = {
      {"Global Options...", "Global Optionen..."},  // only the second word has an entry
      {"GlobalOptions1", "GlobalOptions1"},         // no boundary before the word
      {"Options1", "Optionen1"},                    // a digit is not a letter
      {"my_Options", "my_Options"},                 // "_" belongs to the word
      {"x/Options", "x/Options"},                   // no translation after "/"
      {"Options/x", "Optionen/x"},                  // "/" after the word is fine
      {"\xC3\xA9Options", "\xC3\xA9Options"},       // a letter outside ASCII belongs to the word
      {"options here", "Optionen here"},            // found in any case, inserted as written
      {"OPTIONS", "Optionen"},                      // first letters agree: nothing to capitalise
      {"A", "A"},                                   // a one-character text is never translated
      {"B A", "B x"},                               // a one-character entry inside a longer text is
      {"Default value", "Voreinstellung value"},    // capital at the start of the line
      {"the default", "the voreinstellung"},        // not at the start: as written
      {"Warning!", "\xC3\x9A" "daj!"},              // a capital outside ASCII
      {"&Yes", "Ja"},                               // the accelerator goes
      {"Fish && Chips", "Fish & Chips"},            // "&&" is one "&"
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TranslateWith(e, c.In), c.Out) << c.In;
}

TEST(DictionaryTranslate, SearchGoesOnAfterTheInsertedTextAndSkipsEmptyTranslations) {
  // A translation that contains its own English text must not be translated again and again.
  EXPECT_EQ(TranslateWith({{"Log", "Log Log"}}, "View Log File and Log"), "View Log Log File and Log Log");
  // An entry without a translation keeps the English word instead of erasing it.
  EXPECT_EQ(TranslateWith({{"Options", ""}}, "Global Options"), "Global Options");
  EXPECT_EQ(CapitalizeFirst("\xC4\x8D\x61s"), "\xC4\x8C\x61s");  // č → Č
  EXPECT_EQ(CapitalizeFirst("\xC5\xBE"), "\xC5\xBD");            // ž → Ž
  EXPECT_EQ(CapitalizeFirst("1x"), "1x");
}

TEST(DictionaryFile, LinesAndFields) {
  struct Case {
    const char* Line;
    bool Entry;
    const char* En;
    const char* Other;
  } cases[] = {
      {"Options,Optionen", true, "Options", "Optionen"},
      {"Options;Optionen", true, "Options", "Optionen"},
      {"Options\tOptionen", true, "Options", "Optionen"},
      {"\"a, b\";\"c \"\"d\"\"\"", true, "a, b", "c \"d\""},
      {"Yes;Ja;extra;fields", true, "Yes", "Ja"},
      {"OnlyEnglish", true, "OnlyEnglish", ""},
      {"\"broken;quote", true, "broken;quote", ""},  // an open quote runs to the end of the line
      {"x\"y\",z", true, "x\"y\"", "z"},              // a quote inside a field is text
      {"\"\",z", false, "", ""},                       // no English text
      {"  ;x", false, "", ""},                         // blanks only
      {"# Options,Optionen", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    TDictEntry e;
    ASSERT_EQ(ParseLanguageLine(c.Line, e), c.Entry) << c.Line;
    if (!c.Entry) continue;
    EXPECT_EQ(e.En, c.En) << c.Line;
    EXPECT_EQ(e.Other, c.Other) << c.Line;
  }
}

TEST(DictionaryFile, MarksLineEndsBadBytesAndLongLinesLoadWhatTheyCan) {
  std::vector<TDictEntry> e;
  // UTF-8 mark, CR LF, an invalid byte that becomes U+FFFD, a line far too long, empty lines.
  std::string text = "\xEF\xBB\xBFOne;Eins\r\n\r\nTwo;Zw\xFFi\r\n" + std::string(MaxLanguageLineBytes + 1, 'x') +
                     ";y\r\n\n\nThree;Drei";
  ASSERT_TRUE(ParseLanguageText(text, e));
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[1].Other, "Zw\xEF\xBF\xBDi");
  EXPECT_EQ(e[2].En, "Three");
  // No mark: a line that is not UTF-8 is read in the ANSI code page, UTF-8 lines stay.
  ASSERT_TRUE(ParseLanguageText("Size;Gr\xF6\xDF" "e\nClose;Schlie\xC3\x9F" "en\n", e));
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].Other, "Gr\xC3\xB6\xC3\x9F" "e");
  EXPECT_EQ(e[1].Other, "Schlie\xC3\x9F" "en");
  // UTF-16 LE with its mark.
  std::string u16 = "\xFF\xFE" + Utf8ToUtf16LE("Yes;\xC3\x81no\r\n");
  ASSERT_TRUE(ParseLanguageText(u16, e));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].Other, "\xC3\x81no");
  // A charset the program does not read gives nothing.
  EXPECT_FALSE(ParseLanguageText("\xFE\xFF\0Y", e));
  EXPECT_TRUE(e.empty());
}

TEST(DictionaryFile, RandomBytesNeverBreakTheReader) {
  std::mt19937 rng(12345);
  const char alphabet[] = "ab\"\",;\t#\r\n \xC3\xA9\xFF\x80&";
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    size_t n = rng() % 200;
    for (size_t i = 0; i < n; ++i)
      bytes += (rng() % 4 == 0) ? char(rng() & 0xFF) : alphabet[rng() % (sizeof alphabet - 1)];
    std::vector<TDictEntry> e;
    ParseLanguageText(bytes, e);
    for (const TDictEntry& x : e) {
      ASSERT_TRUE(IsValidUtf8(x.En));
      ASSERT_TRUE(IsValidUtf8(x.Other));
      ASSERT_FALSE(x.En.empty());
      // Whatever the file holds, translating with it ends.
      std::string line = bytes.substr(0, 60);
      TranslateWith(e, line);
    }
  }
}

TEST_F(DictionaryFolder, ListsLanguagesAndReadsTheStoredChoice) {
  TLang lang("de_DE.UTF-8");
  std::string stored = "czech";
  std::string written;
  TDictionary d(Languages(), {[&](const std::string& Default) { return stored.empty() ? Default : stored; },
                              [&](const std::string& Value) { written = Value; }});
  EXPECT_EQ(d.AvailableLanguages, (TFileNames{"Czech", "German"}));
  EXPECT_EQ(d.AvailableLanguageCount, 2);
  EXPECT_EQ(d.LanguageIndex, 0);  // until the stored choice is read
  d.RWLanguage(false);
  EXPECT_EQ(d.DefaultLanguageIndex, 1);  // German is the system's language
  EXPECT_EQ(d.LanguageIndex, 0);         // "czech" names Czech, ignoring letter case
  stored.clear();                        // nothing stored: the system's language
  d.RWLanguage(false);
  EXPECT_EQ(d.LanguageIndex, 1);
  stored = "Klingon";
  d.RWLanguage(false);
  EXPECT_EQ(d.LanguageIndex, -1);
  // Writing stores the name of the choice.
  for (auto [index, name] : std::vector<std::pair<int32_t, std::string>>{{-1, "English"}, {0, "Czech"}, {7, "Unknown"}}) {
    d.LanguageIndex = index;
    d.RWLanguage(true);
    EXPECT_EQ(written, name);
  }
}

TEST_F(DictionaryFolder, SystemLanguageEnglishOrMissing) {
  {
    TLang lang("en_GB.UTF-8");
    TDictionary d(Languages());
    d.RWLanguage(false);
    EXPECT_EQ(d.DefaultLanguageIndex, -1);
    EXPECT_EQ(d.LanguageIndex, -1);
  }
  {
    TLang lang("fr_FR.UTF-8");
    TDictionary d(Languages());
    d.RWLanguage(false);
    EXPECT_EQ(d.DefaultLanguageIndex, -2);
    EXPECT_EQ(d.LanguageIndex, -1);  // "French" has no file
  }
}

TEST_F(DictionaryFolder, LoadsOnFirstUseAndAnotherLanguageAppliesAtOnce) {
  TLang lang("de_DE.UTF-8");
  TDictionary d(Languages());
  SetDictionary(&d);
  EXPECT_EQ(d.Loaded, loNo);
  EXPECT_EQ(Translate("&Yes"), "Ano");  // index 0 after creation: the first file, Czech
  EXPECT_EQ(d.Loaded, loYes);
  d.LanguageIndex = -1;
  EXPECT_EQ(Translate("&Yes"), "&Yes");  // English: unchanged, accelerator included
  d.RWLanguage(false);                   // German now
  ASSERT_EQ(d.LanguageIndex, 1);
  EXPECT_EQ(Translate("&Yes"), "Ja");
  d.SetLanguageIndex(0);  // and back to Czech, from the menu
  EXPECT_EQ(Translate("&Yes"), "Ano");
  EXPECT_EQ(d.Loaded, loYes);
}

TEST_F(DictionaryFolder, LanguageFilesAreReadThroughTheFileClass) {
  // A file that cannot be opened is offered for a retry, naming the file, like every other file
  // the program reads; the file class's debug lines are written.
  struct TLines : TLogger {
    std::vector<std::string> Lines;
    void Add(const std::string& Line, TMessageLevel Level) override { Lines.push_back(Line); }
    void Add(double, const std::string& Line, TMessageLevel Level) override { Add(Line, Level); }
    bool WouldLog(TMessageLevel) const override { return true; }
    TMessageLevel LoggingLevel() const override { return mlDebug; }
    void SetLoggingLevel(TMessageLevel) override {}
  } log;
  MainLog = &log;
  TScriptedAnswers answers({0, 1});  // Retry once, then Ignore
  std::vector<TDictEntry> e;
  EXPECT_FALSE(ReadLanguageFile(Dir.File("Languages/Missing.csv"), e));
  EXPECT_TRUE(ReadLanguageFile(Languages() + "German.csv", e));
  MainLog = nullptr;
  ASSERT_EQ(answers.Shown.size(), 2u);
  EXPECT_EQ(answers.Shown[0].Text.rfind("Error Code 2 - ", 0), 0u) << answers.Shown[0].Text;
  EXPECT_EQ(answers.Shown[0].Param, std::vector<std::string>{Dir.File("Languages/Missing.csv")});
  EXPECT_TRUE(answers.Shown[0].Retry);
  EXPECT_EQ(e.size(), 5u);
  bool opened = false;
  for (const std::string& l : log.Lines) opened = opened || l == "Opening for fmReadOnly " + Languages() + "German.csv";
  EXPECT_TRUE(opened);
  // Without a reader nothing is read (and nothing crashes).
  SetLanguageFileReader(nullptr);
  EXPECT_FALSE(ReadLanguageFile(Languages() + "German.csv", e));
  EXPECT_TRUE(e.empty());
  SetLanguageFileReader(ReadFileHead);
}

TEST_F(DictionaryFolder, LongestTranslationFirst) {
  TLang lang("de_DE.UTF-8");
  TDictionary d(Languages());
  d.RWLanguage(false);
  ASSERT_EQ(d.LanguageIndex, 1);
  EXPECT_EQ(d.Translate("Global Options..."), "Globale Optionen...");
  EXPECT_EQ(d.Translate("Restart"), "Neu starten");
  ASSERT_EQ(d.EntryCount, 5);
  ASSERT_EQ(d.Loaded, loYes);
  for (size_t i = 1; i < d.AValue.size(); ++i) EXPECT_GE(d.AValue[i - 1], d.AValue[i]);
  EXPECT_EQ(d.Entries[size_t(d.AIndex[0])].En, "Global Options");
}

TEST_F(DictionaryFolder, EqualLengthsGoInReverseFileOrder) {
  Dir.Write("Languages/German.csv", "Exit;Ende\nExit;Raus\n");
  TLang lang("de_DE.UTF-8");
  TDictionary d(Languages());
  d.RWLanguage(false);
  EXPECT_EQ(d.Translate("Exit"), "Raus");
}

TEST_F(DictionaryFolder, MenuChoices) {
  TLang lang("de_DE.UTF-8");
  TDictionary d(Languages());
  d.RWLanguage(false);
  int changes = 0;
  d.OnLanguageChanged = [&] { ++changes; };
  std::vector<TLanguageChoice> c = d.LanguageMenuChoices();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].Tag, -1);
  EXPECT_EQ(c[0].Caption, "English");
  EXPECT_EQ(c[1].Caption, "Czech");
  EXPECT_EQ(c[2].Caption, "German (Standard)");  // the system's language, in the current language
  EXPECT_TRUE(c[2].Checked);
  EXPECT_FALSE(c[0].Checked || c[1].Checked);
  d.SetLanguageIndex(-1);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(d.LanguageMenuChoices()[0].Checked);
}

TEST_F(DictionaryFolder, NoFolderNoFileNoTranslation) {
  TLang lang("de_DE.UTF-8");
  TDictionary none(Dir.File("Missing/"));
  none.RWLanguage(false);
  EXPECT_EQ(none.AvailableLanguageCount, 0);
  EXPECT_TRUE(none.LanguageMenuChoices().empty());
  EXPECT_EQ(none.Translate("&Yes"), "&Yes");
  none.LanguageIndex = 0;  // even a stray index finds nothing to load
  EXPECT_EQ(none.Translate("&Yes"), "&Yes");

  // A file that disappears before its first use leaves an empty table, loaded.
  TDictionary d(Languages());
  d.RWLanguage(false);
  std::remove(Dir.File("Languages/German.csv").c_str());
  EXPECT_EQ(d.Translate("Options"), "Options");
  EXPECT_EQ(d.Loaded, loYes);
  EXPECT_EQ(d.EntryCount, 0);
}

TEST_F(DictionaryFolder, WithoutDictionaryTranslateReturnsTheText) {
  SetDictionary(nullptr);
  EXPECT_EQ(Translate("&Yes"), "&Yes");
  EXPECT_EQ(GetDictionary(), nullptr);
}
