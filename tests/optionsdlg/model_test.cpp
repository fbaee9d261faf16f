// The options dialog's state without a display: loading, validation looks and hints, the Apply
// state, applying with callbacks, reset buttons, button options and templates.
#include <gtest/gtest.h>

#include <vector>

#include "core/exceptions.h"
#include "numbers/numtext.h"
#include "options/optionsdlgmodel.h"
#include "services/translate.h"
#include "testsupport.h"

namespace {

// The values index both the options table and the params array, so their order has to match the
// rows of the table. oCount comes last and sizes both arrays. Apply calls back in this order too,
// which the expected lists in the tests rely on.
enum : int32_t { oCheck, oSpin, oFloat, oCombo, oButton, oString, oFile, oDir, oMemo, oTime, oColor, oCount };

// Each test gets a fresh table, a fresh params array and an empty callback log. Tests change
// params first, then call Open, and from there drive the model the way the dialog would.
struct OptionsModelTest : ::testing::Test {
  TTempDir dir;
  // The three numbers are default, minimum and maximum; the last text is the default for string
  // styles and the tab-separated captions for the combo. Shade runs from 2 to 4, so its captions
  // stand for 2, 3 and 4 and item index 0 means the value 2.
  TOption options[oCount] = {
      {"Animate", vsCheck, {}, 1, 0, 1, ""},
      {"Speed", vsSpin, {}, 40, 0, 1000, ""},
      {"Zoom", vsFloat, {}, 2, 0, 10, ""},
      {"Shade", vsCombo, {}, 3, 2, 4, "Two\tThree\tFour"},
      {"Restart", vsButton, {}, 0, 0, 0, ""},
      {"Title", vsString, {}, 0, 0, 0, "Plurix"},
      {"Texture", vsFilename, {}, 0, 0, 0, ""},
      {"Pictures", vsDirectory, {}, 0, 0, 0, ""},
      {"Notes", vsStrings, {}, 0, 0, 0, "a\nb"},
      {"Shutdown", vsTime, {}, 600000, 0, 86399999, ""},
      {"Background", vsColor, {}, clBtnFace, INT32_MIN, INT32_MAX, ""},
  };
  // The stored values. The model works on this array directly, so a test sees what Apply wrote by
  // reading it here.
  TParam params[oCount];
  // Indices passed to the callback, in call order. It keeps growing during a test, so a test that
  // wants to look at a later step alone clears it first.
  std::vector<int32_t> changed;
  std::unique_ptr<TOptionsDlgModel> model;

  // The number format is set explicitly so that texts such as "1,000" do not depend on the
  // machine's locale. DefaultOptions then fills params from the table, which means a fresh model
  // starts with no differences and no reset buttons.
  void SetUp() override {
    SetSystemNumberFormat(TSystemNumberFormat());
    DefaultOptions(options, oCount, params);
  }
  // Show loads the editors from params as they are at this moment, so stored values must be set
  // before the call. A second Open would destroy the model that an earlier returned reference
  // points to.
  TOptionsDlgModel& Open(std::vector<TOptionTemplate> Templates = {}) {
    model = std::make_unique<TOptionsDlgModel>(options, oCount, params,
                                               [this](int32_t i) { changed.push_back(i); }, std::move(Templates));
    model->Show();
    return *model;
  }
  // A user typing Text into editor Index.
  void Type(int32_t Index, const std::string& Text) {
    // Setting the text alone has no effect on look, hint or Apply state. EditorChanged makes the
    // model read the new text, so it has to come second.
    model->Editor(Index).Text = Text;
    model->EditorChanged(Index);
  }
  int VisibleResets() {
    int n = 0;
    // ResetVisible is added as 0 or 1, which makes the sum the number of visible buttons.
    for (int32_t i = 0; i < oCount; ++i) n += model->Editor(i).ResetVisible;
    return n;
  }
};

}  // namespace

TEST_F(OptionsModelTest, ShowLoadsEveryEditorAndNothingDiffers) {
  params[oSpin].Num = 1000;
  params[oCheck].Num = 1;  // as read from the file: on, though not -1
  params[oCombo].Num = 4;
  params[oColor].Num = clRed;
  params[oTime].Num = 90000;
  TOptionsDlgModel& m = Open();
  EXPECT_TRUE(m.DoOnChange);
  EXPECT_FALSE(m.ApplyEnabled());
  EXPECT_TRUE(m.Editor(oCheck).Checked);
  EXPECT_EQ(m.Editor(oSpin).Text, "1,000");
  EXPECT_EQ(m.Editor(oFloat).Text, "2");
  // The stored 4 less the minimum 2 gives item 2, the caption "Four".
  EXPECT_EQ(m.Editor(oCombo).ItemIndex, 2);
  EXPECT_EQ(m.Editor(oString).Text, "Plurix");
  EXPECT_EQ(m.Editor(oMemo).Text, "a\nb");
  EXPECT_EQ(m.Editor(oTime).Text, "1:30");
  EXPECT_EQ(m.Editor(oColor).Text, "Red");
  // The changed values show their reset buttons; buttons never have one.
  EXPECT_TRUE(m.Editor(oSpin).ResetVisible);
  EXPECT_TRUE(m.Editor(oCombo).ResetVisible);
  EXPECT_TRUE(m.Editor(oColor).ResetVisible);
  EXPECT_TRUE(m.Editor(oTime).ResetVisible);
  EXPECT_FALSE(m.Editor(oCheck).ResetVisible);
  EXPECT_FALSE(m.Editor(oButton).ResetVisible);
  // Spin, combo, time and colour differ from their defaults. The check box was set to 1, which is
  // its default, so it is not counted.
  EXPECT_EQ(VisibleResets(), 4);
  EXPECT_TRUE(changed.empty());
}

TEST_F(OptionsModelTest, HintsShowTheDefaultAndTheRange) {
  TOptionsDlgModel& m = Open();
  EXPECT_EQ(m.HintPrefix(), "Default: ");
  EXPECT_EQ(m.Editor(oCheck).Hint, "Default: true");
  EXPECT_EQ(m.Editor(oSpin).Hint, "Default: 40 [0..1,000]");
  EXPECT_EQ(m.Editor(oFloat).Hint, "Default: 2 [0..10]");
  // The default 3 is shown by its caption, item 3 - 2 = 1, and a combo gets no range.
  EXPECT_EQ(m.Editor(oCombo).Hint, "Default: Three");
  EXPECT_EQ(m.Editor(oString).Hint, "Default: Plurix");
  EXPECT_EQ(m.Editor(oTime).Hint, "Default: 10:00 [0 s..23:59:59.999]");
  // The colour row spans the whole int32 range, and its hint leaves the range out.
  EXPECT_EQ(m.Editor(oColor).Hint, "Default: Button Face");
  EXPECT_EQ(m.Editor(oButton).Hint, "");
}

TEST_F(OptionsModelTest, SpinAboveTheMaximumIsMarkedAndAppliedAsTheMaximum) {
  TOptionsDlgModel& m = Open();
  Type(oSpin, "5000");
  EXPECT_EQ(m.Editor(oSpin).Look, elError);
  EXPECT_NE(m.Editor(oSpin).Hint.find("5000"), std::string::npos) << m.Editor(oSpin).Hint;
  // The text counts as the clamped value 1000, which differs from the stored 40, so there is
  // something to apply even though the editor is marked.
  EXPECT_TRUE(m.ApplyEnabled());
  EXPECT_TRUE(m.Editor(oSpin).ResetVisible);
  m.Apply();
  EXPECT_EQ(params[oSpin].Num, 1000);
  EXPECT_EQ(changed, std::vector<int32_t>{oSpin});
  EXPECT_FALSE(m.ApplyEnabled());  // the editor now reads as the applied value
  // A text the reader cannot read is marked and counts as the default.
  Type(oSpin, "apples");
  EXPECT_EQ(m.Editor(oSpin).Look, elError);
  // The fallback is the table default 40, not the stored value, which is 1000 by now.
  EXPECT_EQ(m.EditorValue(oSpin).Num, 40);
  // A readable expression is fine again and shows the normal hint.
  Type(oSpin, "MAX");
  EXPECT_EQ(m.Editor(oSpin).Look, elNormal);
  EXPECT_EQ(m.Editor(oSpin).Hint, "Default: 40 [0..1,000]");
  EXPECT_EQ(m.EditorValue(oSpin).Num, 1000);
  // Function arguments are separated by a semicolon: the larger of 3 and 7, times 2, gives 14.
  Type(oSpin, "Max(3; 7) * 2");
  EXPECT_EQ(m.EditorValue(oSpin).Num, 14);
}

// Differences are judged by value, not by text: "4*10" equals the stored 40, and "600 s" equals
// the stored 600000 ms that the editor first showed as 10:00.
TEST_F(OptionsModelTest, EditingBackToTheStoredValueDisablesApply) {
  TOptionsDlgModel& m = Open();
  struct Edit {
    int32_t index;
    const char* changed;
    const char* back;
  } edits[] = {
      {oSpin, "41", "40"},          {oSpin, "41", "4*10"},        {oFloat, "2.5", "2"},
      {oString, "Plurix!", "Plurix"}, {oMemo, "a\nbc", "a\nb"},   {oTime, "10:01", "600 s"},
      {oColor, "clRed", "clBtnFace"},  {oColor, "clRed", "$8000000F"},
  };
  // All edits run on one model, so each must end at its stored value. One left pending would keep
  // Apply enabled and fail the rows after it.
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.changed);
    Type(e.index, e.changed);
    EXPECT_TRUE(m.ApplyEnabled());
    EXPECT_TRUE(m.Editor(e.index).ResetVisible);
    Type(e.index, e.back);
    EXPECT_FALSE(m.ApplyEnabled());
    EXPECT_FALSE(m.Editor(e.index).ResetVisible);
  }
  // A check box carries its state in Checked instead of Text, so it cannot go through Type.
  m.Editor(oCheck).Checked = false;
  m.EditorChanged(oCheck);
  EXPECT_TRUE(m.ApplyEnabled());
  m.Editor(oCheck).Checked = true;
  m.EditorChanged(oCheck);
  EXPECT_FALSE(m.ApplyEnabled());
  EXPECT_TRUE(changed.empty());
}

TEST_F(OptionsModelTest, ApplyingStoresEveryChangeInTableOrder) {
  TOptionsDlgModel& m = Open();
  // The edits are made out of table order on purpose, colour first, so the callback list below
  // shows that Apply walks the table and not the order of editing.
  Type(oColor, "$00123456");
  Type(oSpin, "1,000");
  Type(oTime, "1:00:00");
  Type(oFloat, "11");  // above the range: clamped
  m.Editor(oCombo).ItemIndex = 0;
  m.EditorChanged(oCombo);
  m.Apply();
  EXPECT_EQ(changed, (std::vector<int32_t>{oSpin, oFloat, oCombo, oTime, oColor}));
  EXPECT_EQ(params[oSpin].Num, 1000);
  EXPECT_EQ(params[oFloat].Float, 10.0);
  EXPECT_EQ(params[oCombo].Num, 2);  // the first item stands for the minimum
  EXPECT_EQ(params[oTime].Num, 3600000);
  EXPECT_EQ(params[oColor].Num, 0x123456);
  // OK applies only while something is pending.
  changed.clear();
  m.Ok();
  EXPECT_TRUE(changed.empty());
  Type(oString, "New");
  m.Ok();
  EXPECT_EQ(changed, std::vector<int32_t>{oString});
  EXPECT_EQ(params[oString].Str, "New");
}

TEST_F(OptionsModelTest, ComboWithMinimumTwo) {
  params[oCombo].Num = 2;
  TOptionsDlgModel& m = Open();
  EXPECT_EQ(m.Editor(oCombo).ItemIndex, 0);
  m.Editor(oCombo).ItemIndex = 2;
  m.EditorChanged(oCombo);
  // Item 2 plus the minimum 2 gives 4.
  EXPECT_EQ(m.EditorValue(oCombo).Num, 4);
  m.Apply();
  EXPECT_EQ(params[oCombo].Num, 4);
  // A stored value past the captions selects nothing and is kept as it is.
  params[oCombo].Num = 9;
  // The array was changed behind the open model, so Show is needed to load it again. The stored 9
  // would be item 7 of three captions, hence -1.
  m.Show();
  EXPECT_EQ(m.Editor(oCombo).ItemIndex, -1);
  EXPECT_FALSE(m.ApplyEnabled());
  m.Apply();
  EXPECT_EQ(params[oCombo].Num, 9);
}

TEST_F(OptionsModelTest, ButtonOptionsCallBackAtOnceAndNeverOnApply) {
  TOptionsDlgModel& m = Open();
  m.ButtonClicked(oButton);
  EXPECT_EQ(changed, std::vector<int32_t>{oButton});
  EXPECT_FALSE(m.ApplyEnabled());
  EXPECT_FALSE(m.Editor(oButton).ResetVisible);
  Type(oSpin, "1");
  m.Apply();
  // The first entry is still the one from the click; Apply added only the spin row.
  EXPECT_EQ(changed, (std::vector<int32_t>{oButton, oSpin}));
  // Another style does not call back on a click.
  m.ButtonClicked(oSpin);
  EXPECT_EQ(changed.size(), 2u);
}

TEST_F(OptionsModelTest, ResetShowsTheDefault) {
  params[oSpin].Num = 7;
  params[oString].Str = "Mine";
  params[oCheck].Num = 0;
  TOptionsDlgModel& m = Open();
  EXPECT_EQ(VisibleResets(), 3);
  // Reset changes the editor only. The stored 7 stays until Apply, which is why the reset button
  // disappears while Apply becomes enabled.
  m.Reset(oSpin);
  EXPECT_EQ(m.Editor(oSpin).Text, "40");
  EXPECT_FALSE(m.Editor(oSpin).ResetVisible);
  EXPECT_TRUE(m.ApplyEnabled());  // shown, not yet applied
  EXPECT_EQ(params[oSpin].Num, 7);
  m.Reset(oCheck);
  m.Reset(oString);
  EXPECT_EQ(VisibleResets(), 0);
  m.Apply();
  EXPECT_EQ(changed, (std::vector<int32_t>{oCheck, oSpin, oString}));
  // Applying a checked box stores -1, although the table default is 1. Code reading the value
  // should test for nonzero rather than compare with 1.
  EXPECT_EQ(params[oCheck].Bool, -1);
  EXPECT_EQ(params[oString].Str, "Plurix");
}

TEST_F(OptionsModelTest, FileAndFolderEditorsMarkWhatDoesNotExist) {
  // Only pic.png is created. The path of none.png is built but nothing is written there.
  dir.Write("pic.png", "x");
  TOptionsDlgModel& m = Open();
  Type(oFile, dir.File("pic.png"));
  EXPECT_EQ(m.Editor(oFile).Look, elNormal);
  Type(oFile, dir.File("none.png"));
  EXPECT_EQ(m.Editor(oFile).Look, elError);
  Type(oFile, dir.Path());  // a folder is no file
  EXPECT_EQ(m.Editor(oFile).Look, elError);
  Type(oDir, dir.Path());
  EXPECT_EQ(m.Editor(oDir).Look, elNormal);
  Type(oDir, dir.File("pic.png"));
  EXPECT_EQ(m.Editor(oDir).Look, elError);
  // Marked or not, the text is what gets applied.
  m.Apply();
  EXPECT_EQ(params[oDir].Str, dir.File("pic.png"));
}

TEST_F(OptionsModelTest, UnreadableColourIsMarkedWithTheReadersMessage) {
  TOptionsDlgModel& m = Open();
  Type(oColor, "clNoSuchColour");
  EXPECT_EQ(m.Editor(oColor).Look, elError);
  EXPECT_NE(m.Editor(oColor).Hint.find("clNoSuchColour"), std::string::npos) << m.Editor(oColor).Hint;
  EXPECT_FALSE(m.ApplyEnabled());  // counts as the default, which is the stored value
  Type(oColor, "clWhite");
  EXPECT_EQ(m.Editor(oColor).Look, elNormal);
  EXPECT_EQ(m.Editor(oColor).Hint, "Default: Button Face");
}

TEST_F(OptionsModelTest, EditsWhileTheDialogFillsItselfDoNotCount) {
  TOptionsDlgModel& m = Open();
  // While the flag is off, EditorChanged does not count the edit, but the typed text stays in the
  // editor. Once the flag is on again, another EditorChanged picks up the same "3".
  m.DoOnChange = false;
  Type(oSpin, "3");
  EXPECT_FALSE(m.ApplyEnabled());
  m.DoOnChange = true;
  m.EditorChanged(oSpin);
  EXPECT_TRUE(m.ApplyEnabled());
}

TEST_F(OptionsModelTest, TemplatesLoadWithoutApplying) {
  // The copy is taken while params still holds the defaults. The stored speed becomes 100 only
  // afterwards, so Previous (100), Default (40) and Fast (900) can be told apart by the spin
  // editor.
  TOptionTemplate fast{"Fast", std::vector<TParam>(params, params + oCount)};
  fast.Params[oSpin].Num = 900;
  fast.Params[oString].Str = "Fast";
  // Two values cover just oCheck and oSpin, the first two rows.
  TOptionTemplate shortOne{"Short", std::vector<TParam>(params, params + 2)};
  shortOne.Params[oCheck].Num = 0;
  params[oSpin].Num = 100;
  TOptionsDlgModel& m = Open({fast, shortOne});
  // The list starts with two built-in entries, so the given templates begin at index 2.
  EXPECT_EQ(m.TemplateItems(), (std::vector<std::string>{"Previous", "Default", "Fast", "Short"}));
  m.ChooseTemplate(1);
  EXPECT_EQ(m.Editor(oSpin).Text, "40");
  EXPECT_TRUE(m.ApplyEnabled());
  m.ChooseTemplate(0);
  EXPECT_EQ(m.Editor(oSpin).Text, "100");
  EXPECT_FALSE(m.ApplyEnabled());
  m.ChooseTemplate(2);
  EXPECT_EQ(m.Editor(oSpin).Text, "900");
  EXPECT_EQ(m.Editor(oString).Text, "Fast");
  EXPECT_EQ(params[oSpin].Num, 100);
  // A template with fewer values than the table leaves the other editors alone.
  m.ChooseTemplate(3);
  EXPECT_FALSE(m.Editor(oCheck).Checked);
  // The 40 comes from the short template's own copy of the defaults, while "Fast" is left over
  // from the template chosen before it.
  EXPECT_EQ(m.Editor(oSpin).Text, "40");
  EXPECT_EQ(m.Editor(oString).Text, "Fast");
  m.ChooseTemplate(99);  // nothing there: nothing happens
  EXPECT_EQ(m.Editor(oString).Text, "Fast");
  EXPECT_TRUE(changed.empty());
  m.Apply();
  // Compared with params, the check box is now off, the speed is 40 instead of 100 and the title
  // is "Fast". The rows whose loaded values equal the stored ones get no callback.
  EXPECT_EQ(changed, (std::vector<int32_t>{oCheck, oSpin, oString}));
}

TEST(OptionsModel, UnknownRowsAreInert) {
  TOption options[2] = {{"Odd", vsUnknown, {}, 0, 0, 0, ""}, {"Speed", vsSpin, {}, 40, 0, 1000, ""}};
  TParam params[2];
  // The speed is stored at its default, so choosing the Default template below creates no
  // difference in that row and the final check concerns the unknown row alone.
  params[1].Num = 40;
  std::vector<int32_t> changed;
  TOptionsDlgModel m(options, 2, params, [&](int32_t i) { changed.push_back(i); });
  m.Show();
  m.Editor(0).Text = "whatever";
  m.EditorChanged(0);
  EXPECT_FALSE(m.ApplyEnabled());
  EXPECT_FALSE(m.Editor(0).ResetVisible);
  m.Reset(0);
  m.ChooseTemplate(1);
  m.Apply();
  EXPECT_TRUE(changed.empty());
}

// The callback argument may be omitted; Apply still has to store the value.
TEST(OptionsModel, NoCallbackGiven) {
  TOption options[1] = {{"Speed", vsSpin, {}, 40, 0, 1000, ""}};
  TParam params[1];
  params[0].Num = 40;
  TOptionsDlgModel m(options, 1, params);
  m.Show();
  m.Editor(0).Text = "50";
  m.EditorChanged(0);
  m.Apply();
  m.ButtonClicked(0);
  EXPECT_EQ(params[0].Num, 50);
}

TEST_F(OptionsModelTest, HintsAreInTheUsersLanguage) {
  SetTranslator([](const std::string& Text) {
    // The word is looked up without the space that follows it in the hint. Texts that are not
    // listed come back unchanged.
    if (Text == "Default:") return std::string("Standard:");
    if (Text == "true") return std::string("wahr");
    if (Text == "Three") return std::string("Drei");
    return Text;
  });
  TOptionsDlgModel& m = Open();
  // The translator is removed before the checks, so the hints must already have been put together
  // in the user's language while the model was opened.
  SetTranslator(nullptr);
  EXPECT_EQ(m.Editor(oCheck).Hint, "Standard: wahr");
  EXPECT_EQ(m.Editor(oCombo).Hint, "Standard: Drei");
  EXPECT_EQ(m.Editor(oString).Hint, "Standard: Plurix");  // a default text is data, not translated
  EXPECT_EQ(m.Editor(oSpin).Hint, "Standard: 40 [0..1,000]");
}

TEST_F(OptionsModelTest, AFailingCallbackLeavesTheRestPending) {
  // This test builds its own model because its callback has to throw. The fixture's model pointer
  // stays null, so Type cannot be used and the editors are set directly.
  TOptionsDlgModel m(options, oCount, params, [this](int32_t i) {
    changed.push_back(i);
    if (i == oSpin) throw Exception("cannot restart");
  });
  m.Show();
  m.Editor(oSpin).Text = "1";
  m.EditorChanged(oSpin);
  m.Editor(oString).Text = "x";
  m.EditorChanged(oString);
  EXPECT_THROW(m.Apply(), Exception);
  EXPECT_EQ(params[oSpin].Num, 1);         // stored before its callback ran
  EXPECT_EQ(params[oString].Str, "Plurix");  // not reached
  EXPECT_TRUE(m.ApplyEnabled());
  changed.clear();
  // The spin value already equals its editor, so the second Apply skips it and its callback does
  // not run, or throw, again. Only the title is still pending.
  EXPECT_NO_THROW(m.Apply());
  EXPECT_EQ(changed, std::vector<int32_t>{oString});
  EXPECT_FALSE(m.ApplyEnabled());
}
