// The language files the program ships: every line loads, German and Czech cover the same
// texts, every text of the program has an entry, and no entry spoils another one.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/strings.h"
#include "savers/displayoptions.h"
#include "savers/savermode.h"
#include "services/dictionary.h"
#include "services/messages.h"
#include "services/translate.h"
#include "sgl/sgl.h"

namespace {

// Checks the language files in the source tree on two levels. The first two tests parse the files
// into entries and compare the English keys, upper-cased so that a difference in case does not
// count, with each other and with the list that ProgramTexts gathers. The other tests go through a
// TDictionary opened on the folder and compare finished translations. ProgramTexts takes captions
// from the tables in the code where it can, so a caption added to such a table is demanded of both
// files without a change here.
const std::string kLanguages = std::string(PLURIX_SOURCE_DIR) + "/Languages/";
// Each name serves as the file name without ".csv" and as the language name that Open searches
// for. The first test keeps its keys in an array of two and compares the first with the second, so
// a third language needs changes there too.
const char* const kShipped[] = {"German", "Czech"};

// Texts of the program that have no table in the code yet (menus of the frame and the saver
// window, the global and pictures options, the overlay, the update check's pieces).
const char* const kProgramTexts[] = {
    "File", "Exit", "Options", "Global Options", "Sounds", "View Options File", "Log", "View Log File",
    "View All Log Files", "Logging Level", "Help", "Web Homepage", "Local Homepage", "View Messages",
    "View Parameters", "Check For Update", "About", "Language", "English", "German", "Czech", "Default",
    "Start Menu Icon", "Desktop Icon", "Quick Launch Icon", "Run After Start Up",
    "Show Splash Screen When Application Starts", "Window Background Texture", "Window Background Color",
    "Automatically Check For Update", "Check For Update Days Period", "Shutdown Monitor(s)", "Shutdown",
    "Saver Mode", "Previous", "Next", "Restart", "Display Options", "Full Screen", "Run time:", "Monitor Off:",
    "Time:", "Date:", "Frame Rate (Hz):", "CPU Usage (%):", "Template", "Apply", "Add", "false", "true", "Select",
    "Picture Saver Options", "Pictures Directory", "Reread Directory", "Open File", "Change Type", "Display Time",
    "Change Time", "Least Used", "Least Used Time", "Created:", "Message", "Time to Close:", "Use Answer for All",
    "Never Show", "Close Program", "Terminate", "No message found.", "Select next action.", "Run", "Install",
    "Uninstall", "successfully installed.", "successfully uninstalled.", "Illegal %1 command line parameter.",
    "Command line file %1 not found.", "Parameter", "Description", "Displays this help dialog",
    "Minimizes application", "Exits program", "Configuration", "Set password", "Preview", "Preview window handle",
    "Execute saver", "GetEnvironmentStrings failed (%1)", "File is truncated.", "File is not bitmap.",
    "Picture format not supported.", "Only P3/P6 ppm picture is supported.",
    "Only 24/32 bit color uncompressed tga image is supported.", "JPEG Quality", "Save Picture", "All Files",
    "Sound Wave", "Forcing close of file %1.", "Forcing close file %1.", "Cannot again close file %1.",
    "Unsupported charset in file %1", "Unsupported charset.", "Reading only", "Writing only",
    "During copying file", "has been modified", "outside of the application", "Reload it?",
    "Out of 64-bit range", "Parsing file %1", "Parsing", "Illegal number of parameters (%1)",
    "Illegal character in input file: '%1'", "Expression expected but '%1' found", "'%1' expected but '%2' found",
    "Undeclared identifier '%1'", "Line too long, unused chars", "Compilation terminated; too many errors",
    "Exponent out of range.", "Value out of range.", "Invalid date %1.", "Invalid number of function arguments.",
    "Invalid option type.", "Invalid option visual style.", "Invalid screen saver mode.", "year", "years", "week",
    "weeks", "day", "days", "%1, can not receive project version from %2!",
    "Unreadable project version %1 received from %2!", "You are using newer version", "that version",
    "on the web!", "New version", "is available. Your version is", "Do you want to download it?",
    "You are using the latest version", "Idle Watcher Options", "Idle Time", "Skip When Full Screen",
    "Start With Session", "End On Input", "No web address of the program is configured. Set it as %1 in the section %2 of %3.",
    "%1 cannot be opened: no program that opens files and web pages is installed (%2 of the package %3).",
    "Another instance of the program is running but does not answer (%1); this one ends.",
    "%1 already exists. Do you want to replace it?", "Screen saver host"};

// Joins the list above with the tables of the code. Texts that occur twice do no harm, since each
// one is just looked up in a set of keys.
std::vector<std::string> ProgramTexts() {
  std::vector<std::string> t(std::begin(kProgramTexts), std::end(kProgramTexts));
  // The keys are compared without accelerator marks, so the marks are taken off the button
  // captions first.
  for (const char* c : DlgButtonCaptions) t.push_back(RemoveAccelerators(c));
  for (const char* n : MessageLevelNames) t.push_back(n);
  for (int i = 1; i < sglErrorCodeCount; ++i) t.push_back(sglErrorMessages[i]);  // 0 is "Ok", as "OK"
  for (int32_t m = 0; m < SaverModeCount; ++m) t.push_back(SaverModeCaption(TSaverMode(m)));
  // Runs before the loop because the loop reads the type and the default string of each option.
  InitDisplayOptions();
  for (int32_t i = 0; i < DisplayOptionCount; ++i) {
    t.push_back(CaptionFromEnumName(DisplayOptionNames[i]));
    // For a combo option the default string holds its choices separated by tabs, and each choice
    // is shown as a text of its own: "A\tB" adds the two texts "A" and "B".
    if (DisplayOptions[i].Typ == vsCombo)
      for (const std::string& c : SplitString(DisplayOptions[i].DefaultStr, '\t')) t.push_back(c);
  }
  return t;
}

// Binary mode keeps the byte order mark and the line ends as they are on disk. A file that cannot
// be opened gives an empty string, which the check of the mark then reports.
std::string ReadAll(const std::string& File) {
  std::ifstream f(File, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct ShippedLanguages : ::testing::Test {
  // The registered dictionary is owned by a local variable of the test body, so the registration
  // must not last into the next test.
  void TearDown() override { SetDictionary(nullptr); }
  // A dictionary on the shipped folder with the named language selected.
  static std::unique_ptr<TDictionary> Open(const std::string& Name) {
    auto d = std::make_unique<TDictionary>(kLanguages);
    for (int32_t i = 0; i < d->AvailableLanguageCount; ++i)
      if (d->AvailableLanguages[size_t(i)] == Name) d->SetLanguageIndex(i);
    // If no available language has the name, the loop selects nothing and the dictionary keeps the
    // language it started with. This check reports that, but the dictionary is still returned.
    EXPECT_EQ(d->LanguageName(d->LanguageIndex), Name);
    return d;
  }
};

}  // namespace

TEST_F(ShippedLanguages, EveryLineLoadsAndBothLanguagesCoverTheSameTexts) {
  std::set<std::string> keys[2];
  for (int k = 0; k < 2; ++k) {
    std::string bytes = ReadAll(kLanguages + kShipped[k] + ".csv");
    // Ends the test when the mark is absent, because the count below cuts off three bytes without
    // looking at them.
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF") << kShipped[k];
    ASSERT_TRUE(IsValidUtf8(bytes)) << kShipped[k];
    // Counts the lines that should load independently of the parser: those that are neither empty
    // nor start with '#'. The mark is cut off first, otherwise a comment on the first line would
    // start with the mark and be counted as an entry.
    size_t lines = 0;
    for (const std::string& l : SplitString(bytes.substr(3), '\n'))
      if (!l.empty() && l[0] != '#') ++lines;
    std::vector<TDictEntry> e;
    ASSERT_TRUE(ParseLanguageText(bytes, e));
    EXPECT_EQ(e.size(), lines) << kShipped[k] << ": a line did not load";
    for (const TDictEntry& x : e) {
      EXPECT_FALSE(x.Other.empty()) << kShipped[k] << ": " << x.En;
      // The insertion reports false for a key that is already there, so "Exit" and "EXIT" in one
      // file count as a duplicate.
      EXPECT_TRUE(keys[k].insert(UpperCaseAscii(x.En)).second) << kShipped[k] << " twice: " << x.En;
    }
  }
  EXPECT_EQ(keys[0], keys[1]);
  // Two files that were both nearly empty would pass the comparison above; the lower bound catches
  // that.
  EXPECT_GE(keys[0].size(), 200u);
}

TEST_F(ShippedLanguages, EveryProgramTextHasAnEntry) {
  std::vector<std::string> texts = ProgramTexts();
  for (const char* name : kShipped) {
    std::vector<TDictEntry> e;
    ASSERT_TRUE(ReadLanguageFile(kLanguages + name + ".csv", e));
    std::set<std::string> keys;
    for (const TDictEntry& x : e) keys.insert(UpperCaseAscii(x.En));
    // An expectation rather than an assertion, so one run lists all the texts that a file lacks.
    for (const std::string& t : texts) EXPECT_TRUE(keys.count(UpperCaseAscii(t))) << name << " lacks \"" << t << "\"";
  }
}

// Walks the six ordered pairs of three different languages with one dictionary, so entries left
// over from the previous language would show up in the next translation.
TEST_F(ShippedLanguages, SwitchingAppliesAtOnceInEveryOrder) {
  auto d = Open("German");
  SetDictionary(d.get());
  const std::map<std::string, std::string> expected = {
      {"English", "Global Options..."}, {"Czech", "Obecné možnosti..."}, {"German", "Globale Optionen..."}};
  auto choose = [&](const std::string& Name) {
    // Starts at -1, the index of English, which is built in and has no place among the available
    // languages.
    for (int32_t i = -1; i < d->AvailableLanguageCount; ++i)
      if (d->LanguageName(i) == Name) d->SetLanguageIndex(i);
    // A failed assertion leaves just this lambda; the loops below go on with the next check.
    ASSERT_EQ(d->LanguageName(d->LanguageIndex), Name);
  };
  for (const auto& [from, fromText] : expected)
    for (const auto& [to, toText] : expected) {
      if (from == to) continue;
      choose(from);
      // Translating before the switch puts the first language to use, so the second check tests a
      // real replacement and not a first load.
      EXPECT_EQ(Translate("Global Options..."), fromText) << from;
      choose(to);
      EXPECT_EQ(Translate("Global Options..."), toText) << from << " -> " << to;
    }
}

TEST_F(ShippedLanguages, NoEntrySpoilsAnother) {
  // Each English text alone translates to exactly its own entry: a shorter entry processed
  // earlier would otherwise have replaced a word inside it.
  for (const char* name : kShipped) {
    auto d = Open(name);
    // The loop below reads Entries directly, so a translation is asked for first to have them
    // loaded; the assertion after it confirms the state.
    d->Translate("");
    ASSERT_EQ(d->Loaded, loYes);
    for (const TDictEntry& x : d->Entries) {
      std::string expected = x.Other;
      // Mirrors the rule of Translate that a text starting with an English capital gets a
      // translation starting with a capital. If both already start with the same letter there is
      // nothing to raise.
      if (x.En[0] >= 'A' && x.En[0] <= 'Z' && expected[0] != x.En[0]) expected = CapitalizeFirst(expected);
      EXPECT_EQ(d->Translate(x.En), expected) << name << ": " << x.En;
    }
  }
}

TEST_F(ShippedLanguages, MessagesPutTogetherFromPieces) {
  struct Case {
    const char* Language;
    const char* In;
    // Some literals below are split after a hex escape because the next letter is itself a hex
    // digit: without the split, "\xB6" followed by "chten" would take the "c" into the escape.
    const char* Out;
  } cases[] = {
      {"German", "You are using newer version 1.0.0.0 that version N/A on the web!",
       "Sie verwenden die neuere Version 1.0.0.0 als die Version N/A im Web!"},
      {"German", "New version 2.3.4.5 is available. Your version is 1.0.0.0. Do you want to download it?",
       "Neue Version 2.3.4.5 ist verf\xC3\xBCgbar. Ihre Version ist 1.0.0.0. M\xC3\xB6" "chten Sie sie herunterladen?"},
      {"German", "You are using the latest version 1.0.0.0.", "Sie verwenden die neueste Version 1.0.0.0."},
      {"German", "Plurix Saver successfully installed.", "Plurix Saver wurde erfolgreich installiert."},
      {"German", "&Global Options...", "Globale Optionen..."},
      {"German", "Default: true", "Standard: wahr"},
      {"German", "Value 5 out of range 0..3", "Wert 5 au\xC3\x9F" "erhalb des Bereichs 0..3"},
      {"German", "2 weeks; 3 days; ", "2 Wochen; 3 Tage; "},
      {"Czech", "You are using newer version 1.0.0.0 that version 0.9.0.0 on the web!",
       "Pou\xC5\xBE\xC3\xADv\xC3\xA1te nov\xC4\x9Bj\xC5\xA1\xC3\xAD verzi 1.0.0.0 ne\xC5\xBE je verze 0.9.0.0 na webu!"},
      {"Czech", "View Log File", "Zobrazit soubor protokolu"},
      {"Czech", "Lag", "Zpo\xC5\xBE" "d\xC4\x9Bn\xC3\xAD"},  // a small first letter becomes a capital
  };
  for (const Case& c : cases) {
    auto d = Open(c.Language);
    EXPECT_EQ(d->Translate(c.In), c.Out) << c.Language << ": " << c.In;
  }
}
