// The common menu items a new user reaches first: the language items, the update check and the
// web page without a configured address, and the files and pages with no opener installed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "options/file.h"
#include "options/inifile.h"
#include "options/paths.h"
#include "saverwindow/menu.h"
#include "services/dictionary.h"
#include "services/translate.h"
#include "services/update.h"
#include "shell/commonmenu.h"
#include "shell/globaloptions.h"
#include "testsupport.h"

namespace {
// SetUp builds just the three top menus. Each test calls AddCommonMenuItems itself, so it can
// first set the dictionary or web address it needs.
struct CommonMenuTest : ::testing::Test {
  TTempDir dir;
  TMenuItem root;
  // getenv gives null for an unset variable, which a std::string must not be built from, so an
  // unset PATH is kept as empty text.
  std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
  void SetUp() override {
    ClearMessageHistory();
    OpenTestSettings(dir);
    root.Add("File1", "File");
    root.Add("Options1", "Options");
    root.Add("Help1", "Help");
  }
  // PATH, the web address and the dictionary pointer outlive a test, so they are put back here.
  // The dictionary is a local of its test body and already destroyed by now.
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    UpdateSettings().WebBase = DefaultWebBase;
    SetDictionary(nullptr);
    FreeMainIni();
    ClearMessageHistory();
  }
  // A missing item fails the test but still yields a valid reference, the root, so the caller can
  // go on.
  TMenuItem& Item(const std::string& Name) {
    TMenuItem* i = root.Find(Name);
    EXPECT_NE(i, nullptr) << Name;
    return i ? *i : root;
  }
};
}  // namespace

TEST_F(CommonMenuTest, LanguageItemsFollowEveryChoiceInEveryOrder) {
  SetLanguageFileReader(ReadFileHead);
  TDictionary d(std::string(PLURIX_SOURCE_DIR) + "/Languages/");
  d.SetLanguageIndex(-1);
  SetDictionary(&d);
  AddCommonMenuItems(root);
  TMenuItem& language = Item("Language1");
  ASSERT_EQ(language.Items.size(), 3u);  // English, Czech, German
  // Clicks the item with this Tag, then checks that it alone is ticked. The Tag is also the
  // dictionary's language index, with -1 for English.
  auto pick = [&](int32_t Tag) {
    for (auto& i : language.Items)
      if (i->Tag == Tag) i->Click();
    for (auto& i : language.Items) EXPECT_EQ(i->Checked, i->Tag == Tag) << "picked " << Tag << ", item " << i->Tag;
    EXPECT_EQ(d.LanguageIndex, Tag);
  };
  const std::pair<int32_t, const char*> expected[] = {
      {-1, "Global Options..."}, {0, "Obecné možnosti..."}, {1, "Globale Optionen..."}};
  // Three languages give six ordered pairs. Picking the first of a pair anew makes each switch
  // start from a known language.
  for (auto [from, fromText] : expected)
    for (auto [to, toText] : expected) {
      if (from == to) continue;
      pick(from);
      EXPECT_EQ(Translate("Global Options..."), fromText);
      pick(to);
      EXPECT_EQ(Translate("Global Options..."), toText) << from << " -> " << to;
    }
}

TEST_F(CommonMenuTest, WithoutAWebAddressTheUpdateItemAndTheWebPageSaySo) {
  AddCommonMenuItems(root);
  TScriptedAnswers answers;
  LastUpdate = 0;
  Item("CheckForUpdate1").Click();
  Item("WebHomepage1").Click();
  ASSERT_EQ(answers.Shown.size(), 2u);
  // Text keeps its placeholders unfilled; Param holds their values in order, so %1 stands for
  // WebBase.
  for (const TIgnore& r : answers.Shown) {
    EXPECT_EQ(r.Text, "No web address of the program is configured. Set it as %1 in the section %2 of %3.");
    EXPECT_EQ(r.Param, (std::vector<std::string>{"WebBase", "[Options]", MainIniFileName}));
    EXPECT_EQ(r.MsgType, mlInformation);
  }
  // Nothing was tried: no check runs, the item stays usable, the last check's date stays.
  EXPECT_FALSE(FrameUpdateChecker().Busy());
  EXPECT_TRUE(Item("CheckForUpdate1").Enabled);
  EXPECT_EQ(LastUpdate, 0);
  // An empty address counts as none.
  UpdateSettings().WebBase = "";
  Item("CheckForUpdate1").Click();
  EXPECT_EQ(answers.Shown.size(), 3u);
}

TEST_F(CommonMenuTest, FilesAndPagesNeedAnOpener) {
  UpdateSettings().WebBase = "http://127.0.0.1:9/PlurixSaver/";
  AddCommonMenuItems(root);
  TScriptedAnswers answers;
  // No xdg-open on the way: each item says why nothing opens.
  const std::string empty = dir.File("bin-empty");
  // With this empty directory as the whole PATH, an xdg-open installed on the machine cannot be
  // found.
  mkdir(empty.c_str(), 0755);
  setenv("PATH", empty.c_str(), 1);
  for (const char* name : {"ViewIniFile1", "ViewLogFile1", "WebHomepage1"}) Item(name).Click();
  ASSERT_EQ(answers.Shown.size(), 3u);
  // Same order as the clicks above, since message i is compared with target i.
  const std::string targets[] = {MainIniFileName, MainLogFileName, UpdateSettings().WebBase};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(answers.Shown[i].MsgType, mlWarning);
    ASSERT_EQ(answers.Shown[i].Param.size(), 3u);
    EXPECT_EQ(answers.Shown[i].Param[0], targets[i]);
    EXPECT_EQ(answers.Shown[i].Param[1], "xdg-open");
  }
  // With one, the file is handed to it and nothing is said.
  const std::string bin = dir.File("bin");
  mkdir(bin.c_str(), 0755);
  const std::string opened = dir.File("opened.txt");
  dir.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
  chmod((bin + "/xdg-open").c_str(), 0755);
  setenv("PATH", bin.c_str(), 1);
  Item("ViewIniFile1").Click();
  // The opener is a separate process that may finish after Click returns: poll for at most 500 x
  // 20 ms, 10 seconds.
  for (int i = 0; i < 500 && dir.Read("opened.txt").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(dir.Read("opened.txt"), MainIniFileName);
  EXPECT_EQ(answers.Shown.size(), 3u);
}
