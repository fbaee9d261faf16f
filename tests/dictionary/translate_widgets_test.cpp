// Forms, widgets and menus translated through the dictionary, and the "Language" menu. FLTK
// widgets are built and changed without a display; nothing here is shown.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>

#include <cstdlib>
#include <memory>

#include "saverwindow/form.h"
#include "saverwindow/translate_widgets.h"
#include "services/dictionary.h"
#include "testsupport.h"

namespace {

// Builds widgets in memory and reads their labels back after TranslateForm, or their menu items
// after CreateLanguageMenu. SetUp writes two small language files, selects German and registers
// the dictionary that these functions use; Czech has index 0, German 1 and English -1. The
// dictionary reads its choice from Stored, so a test imitates a new reading of the settings by
// changing Stored and calling RWLanguage(false). TearDown removes the registration before the
// dictionary is destroyed with the fixture.
struct TranslateWidgets : ::testing::Test {
  TTempDir Dir;
  std::unique_ptr<TDictionary> Dict;
  std::string Stored = "German";
  void SetUp() override {
    mkdir(Dir.File("Languages").c_str(), 0755);
    Dir.Write("Languages/German.csv",
              "Options;Optionen\nGlobal Options;Globale Optionen\nYes;Ja\nDefault;Standard\nFlat;Flach\n"
              "Smooth;Glatt\nLanguage;Sprache\nFile;Datei\nExit;Beenden\nDefault:;Standard:\nCaption;Titel\n"
              "Czech;Tschechisch\n");
    Dir.Write("Languages/Czech.csv", "Options;Mo\xC5\xBEnosti\n");
    for (const char* n : {"LANG", "LC_ALL", "LC_MESSAGES"})
      if (const char* v = getenv(n)) Saved.emplace_back(n, v);
    setenv("LANG", "de_DE.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    Dict = std::make_unique<TDictionary>(Dir.File("Languages/"),
                                         TLanguageStore{[this](const std::string&) { return Stored; }, nullptr});
    Dict->RWLanguage(false);
    SetDictionary(Dict.get());
  }
  void TearDown() override {
    SetDictionary(nullptr);
    for (const char* n : {"LANG", "LC_ALL", "LC_MESSAGES"}) unsetenv(n);
    for (auto& [n, v] : Saved) setenv(n.c_str(), v.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::string>> Saved;
};

// A static item array, as forms declare their menus: the menu keeps the caption pointers.
Fl_Menu_Item StaticItems[] = {
    {"&File", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"E&xit", 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Options", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Global Options...", 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

// Gives -1 for a path that is not in the menu, which is why the callers assert an index of at
// least 0.
int FindItem(Fl_Menu_* Menu, const std::string& Path) { return Menu->find_index(Path.c_str()); }

}  // namespace

TEST_F(TranslateWidgets, FormWidgetsMenusAndChoiceLists) {
  // Widgets created before form.end() become children of the form, which deletes them, so the
  // plain new calls need no delete.
  TDForm form(400, 300, "fOptions", "Global Options");
  auto* box = new Fl_Box(0, 0, 100, 20, "Options");
  auto* check = new Fl_Check_Button(0, 20, 100, 20, "&Yes");
  auto* input = new Fl_Input(60, 40, 100, 20, "Caption");
  // Has no entry as a whole: "Default:" is replaced and the 5 stays.
  input->tooltip("Default: 5");
  input->value("Options");  // what the user typed is not a caption
  auto* choice = new Fl_Choice(60, 60, 100, 20);
  choice->add("Flat|Smooth");
  // Selects the second item, to show that replacing the item texts keeps the selection.
  choice->value(1);
  auto* group = new Fl_Group(0, 100, 200, 100, "File");
  // Sits one level deeper than the other widgets, so it is translated only if the walk goes into
  // nested groups.
  auto* inner = new Fl_Box(0, 120, 100, 20, "Exit");
  group->end();
  auto* bar = new Fl_Menu_Bar(0, 200, 400, 20);
  bar->menu(StaticItems);
  form.end();

  TranslateForm(&form);
  EXPECT_EQ(form.Caption(), "Globale Optionen");
  EXPECT_STREQ(box->label(), "Optionen");
  EXPECT_STREQ(check->label(), "Ja");
  EXPECT_STREQ(input->label(), "Titel");
  EXPECT_STREQ(input->tooltip(), "Standard: 5");
  EXPECT_STREQ(input->value(), "Options");
  EXPECT_EQ(choice->value(), 1);
  EXPECT_STREQ(choice->text(0), "Flach");
  EXPECT_STREQ(choice->text(1), "Glatt");
  EXPECT_STREQ(group->label(), "Datei");
  EXPECT_STREQ(inner->label(), "Beenden");
  // The items form one flat array in which index 2 is the terminator of the first submenu, so the
  // second submenu starts at 3.
  EXPECT_STREQ(bar->menu()[0].text, "Datei");
  EXPECT_STREQ(bar->menu()[1].text, "Beenden");  // the accelerator goes before the words are looked up
  EXPECT_STREQ(bar->menu()[3].text, "Optionen");
  EXPECT_STREQ(bar->menu()[4].text, "Globale Optionen...");
  // The form's own array is untouched: the menu works on its copy.
  EXPECT_STREQ(StaticItems[0].text, "&File");
}

TEST_F(TranslateWidgets, SaverWindowCaptionStaysAndEnglishChangesNothing) {
  TDForm main(200, 100, "fMain", "Options");
  // German is selected and "Options" has an entry, so the caption stays just because this form is
  // exempt.
  TranslateForm(&main);
  EXPECT_EQ(main.Caption(), "Options");

  Dict->SetLanguageIndex(-1);
  TDForm form(200, 100, "fOptions", "&Options");
  auto* box = new Fl_Box(0, 0, 100, 20, "Options");
  form.end();
  TranslateForm(&form);
  // Even the accelerator mark is kept: in English the text is not touched at all, whereas the
  // German run above removes it.
  EXPECT_EQ(form.Caption(), "&Options");
  EXPECT_STREQ(box->label(), "Options");
}

TEST_F(TranslateWidgets, LanguageMenuChoosesAndFollowsTheStoredChoice) {
  auto bar = std::make_unique<Fl_Menu_Bar>(0, 0, 400, 20);
  bar->add("&Options/&Global Options...");
  const Fl_Menu_Item* options = bar->find_item("&Options");
  ASSERT_NE(options, nullptr);
  ASSERT_TRUE(CreateLanguageMenu(bar.get(), options));
  // Indexes are kept instead of item pointers, because adding items can move the menu's array;
  // bar->menu() is asked again at each use.
  int english = FindItem(bar.get(), "&Options/Language/English");
  int czech = FindItem(bar.get(), "&Options/Language/Czech");
  // German is the default through LANG, and the default language is marked with the translated
  // word "Default", here "Standard".
  int german = FindItem(bar.get(), "&Options/Language/German (Standard)");
  ASSERT_GE(english, 0);
  ASSERT_GE(czech, 0);
  ASSERT_GE(german, 0);
  EXPECT_TRUE(bar->menu()[german].value());
  EXPECT_FALSE(bar->menu()[english].value());

  // Choosing an item picks that language.
  bar->picked(&bar->menu()[czech]);
  EXPECT_EQ(Dict->LanguageIndex, 0);
  EXPECT_TRUE(bar->menu()[czech].value());
  EXPECT_FALSE(bar->menu()[german].value());

  // Reading the stored choice again moves the check mark.
  Stored = "English";
  // Nobody clicks here: the menu must learn of the change from the dictionary itself.
  Dict->RWLanguage(false);
  EXPECT_TRUE(bar->menu()[english].value());
  EXPECT_FALSE(bar->menu()[czech].value());

  // A deleted menu is forgotten, not touched.
  bar.reset();
  Stored = "German";
  Dict->RWLanguage(false);
  // The language still changes although the menu that followed it is gone.
  EXPECT_EQ(Dict->LanguageIndex, 1);
}

TEST_F(TranslateWidgets, NoLanguageFilesNoMenu) {
  TDictionary empty(Dir.File("Nothing/"));
  SetDictionary(&empty);
  Fl_Menu_Bar bar(0, 0, 400, 20);
  EXPECT_FALSE(CreateLanguageMenu(&bar));
  EXPECT_EQ(bar.size(), 0);
  // Removes the registration before the local dictionary is destroyed, and also covers the case of
  // no dictionary at all.
  SetDictionary(nullptr);
  EXPECT_FALSE(CreateLanguageMenu(&bar));
}

TEST(TranslateWidgetsLabels, MenuPathCharactersAreEscaped) {
  // FLTK splits a menu path at each slash, so an unescaped one would open a submenu "A" with an
  // item "B".
  EXPECT_EQ(EscapeMenuLabel("A/B"), "A\\/B");
  // An underscore has a special meaning just at the start of a label, so the last one stays as it
  // is.
  EXPECT_EQ(EscapeMenuLabel("_x_"), "\\_x_");
  EXPECT_EQ(EscapeMenuLabel("R&D\\"), "R&&D\\\\");
  // Long labels are cut: 300 characters come back as 120.
  EXPECT_EQ(EscapeMenuLabel(std::string(300, 'x')).size(), 120u);
}
