// The dictionary and the update check wired to a real settings file the way the frame does it:
// the language under "Options"/"Language", the web base under "Options"/"WebBase".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "options/inifile.h"
#include "services/dictionary.h"
#include "services/update.h"
#include "testsupport.h"

// Connects a TDictionary to a TDIniFile through a read and a write callback and follows the
// language through registration and unregistration. The locale variables decide the default
// language, so they are saved first and put back at the end. The shared update settings are
// likewise reset after use.
TEST(SettingsWiring, LanguageIsReadAtRegistrationAndWrittenAtUnregistration) {
  TTempDir dir;
  mkdir(dir.File("Languages").c_str(), 0755);
  dir.Write("Languages/German.csv", "Yes;Ja\n");
  dir.Write("Languages/Czech.csv", "Yes;Ano\n");
  dir.Write("settings.ini", "[Options]\r\nLanguage=Czech\r\n");
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* n : {"LANG", "LC_ALL", "LC_MESSAGES"})
    if (const char* v = getenv(n)) saved.emplace_back(n, v);
  // LC_ALL and LC_MESSAGES take precedence over LANG, so either one would hide the German locale
  // set below.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "de_DE.UTF-8", 1);

  TDIniFile ini(dir.File("settings.ini"));
  TDictionary d(dir.File("Languages/"),
                {[&](const std::string& Default) { return ini.ReadString(LanguageSection, LanguageKey, Default); },
                 [&](const std::string& Value) { ini.WriteString(LanguageSection, LanguageKey, Value); }});
  const TRWOptions rw = BindRW<&TDictionary::RWLanguage>(&d);
  ini.RegisterRW(rw);
  EXPECT_EQ(d.LanguageIndex, 0);  // Czech, as stored
  EXPECT_EQ(d.DefaultLanguageIndex, 1);
  d.SetLanguageIndex(-1);
  // The name is stored, not the index: -1 arrives in the file as "English".
  ini.UnregisterRW(rw);
  EXPECT_EQ(ini.ReadString("Options", "Language", ""), "English");

  // Nothing stored: the system's language.
  ini.DeleteValue("Options", "Language");
  // With the value deleted, ReadString returns the default it is given, here German at index 1.
  ini.RegisterRW(rw);
  EXPECT_EQ(d.LanguageIndex, 1);
  ini.UnregisterRW(rw);

  ini.WriteString(WebBaseSection, WebBaseKey, "http://127.0.0.1:1/site");
  UpdateSettings().WebBase = ini.ReadString(WebBaseSection, WebBaseKey, DefaultWebBase);
  // The base was stored without a closing slash; normalizing adds it before the file name is
  // appended.
  EXPECT_EQ(NormalizeWebBase(UpdateSettings().WebBase) + VersionFileName, "http://127.0.0.1:1/site/version.txt");
  UpdateSettings() = TUpdateSettings();
  EXPECT_EQ(UpdateSettings().WebBase, DefaultWebBase);

  unsetenv("LANG");
  for (auto& [n, v] : saved) setenv(n.c_str(), v.c_str(), 1);
}
