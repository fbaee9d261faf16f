// FLTK widgets and window placement to and from the settings file (widgets are built but never
// shown, so no display is needed).
#include <gtest/gtest.h>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Toggle_Button.H>
#include <FL/Fl_Window.H>

#include <memory>

#include "options/formpos.h"
#include "options/inifile.h"
#include "saverwindow/ini_widgets.h"
#include "savers/savermode.h"
#include "testsupport.h"

// FLTK's menu tables are written with their trailing members left out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {
// Ini() lends out a plain pointer for the widget functions; the fixture keeps ownership. As dir is
// declared before ini, the folder outlives the settings object that uses it.
struct WidgetsTest : ::testing::Test {
  TTempDir dir;
  TScriptedAnswers answers;
  std::unique_ptr<TDIniFile> ini = std::make_unique<TDIniFile>(dir.File("w.ini"));
  TDIniFile* Ini() { return ini.get(); }
};
}  // namespace

TEST_F(WidgetsTest, ControlsUseKeysFromTheirNames) {
  // Widgets built between here and w.end() become children of the window. It is declared first so
  // that it is destroyed last, after the children on the stack have removed themselves from it.
  Fl_Window w(300, 200);
  Fl_Choice list(0, 0, 100, 20);
  list.add("Flat");
  list.add("Smooth");
  list.value(1);
  Fl_Input_Choice editable(0, 30, 100, 20);
  editable.value("free text");
  Fl_Input edit(0, 60, 100, 20);
  edit.value("hello");
  Fl_Multiline_Input memo(0, 90, 100, 40);
  memo.value("a\nb");
  Fl_Toggle_Button button(0, 140, 50, 20);
  button.value(1);
  Fl_Check_Button check(60, 140, 50, 20);
  check.value(1);
  w.end();

  RWComboBox("F", "ComboBoxShade", list, true, Ini());
  RWComboBox("F", "ComboBoxFree", editable, true, Ini());
  RWEdit("F", "EditName", edit, true, Ini());
  RWEdit("F", "MemoNotes", memo, true, Ini());
  RWButton("F", "ButtonPin", button, true, Ini());
  RWCheckBox("F", "CheckBox3", check, true, Ini());
  std::vector<std::string> keys;
  ini->ReadSection("F", keys);
  // The key is the control's name without its type prefix, so "EditName" is stored as Name.
  // "CheckBox3" loses just its digit, as nothing would remain without the prefix. The choice is
  // saved by item index, the editable one by its text.
  EXPECT_EQ(keys, (std::vector<std::string>{"Shade=1", "Free=free text", "Name=hello", "Notes=a\\nb", "Pin=1",
                                            "CheckBox=1"}));

  // Every control is cleared first, so the values checked below can only have come from the file.
  list.value(0);
  editable.value("");
  edit.value("");
  memo.value("");
  button.value(0);
  check.value(0);
  RWComboBox("F", "ComboBoxShade", list, false, Ini());
  RWComboBox("F", "ComboBoxFree", editable, false, Ini());
  RWEdit("F", "EditName", edit, false, Ini());
  RWEdit("F", "MemoNotes", memo, false, Ini());
  RWButton("F", "ButtonPin", button, false, Ini());
  RWCheckBox("F", "CheckBox3", check, false, Ini());
  EXPECT_EQ(list.value(), 1);
  EXPECT_STREQ(editable.value(), "free text");
  EXPECT_STREQ(edit.value(), "hello");
  EXPECT_STREQ(memo.value(), "a\nb");
  EXPECT_EQ(button.value(), 1);
  EXPECT_EQ(check.value(), 1);

  ini->WriteString("F", "Shade", "9");  // no such item: the selection stays
  RWComboBox("F", "ComboBoxShade", list, false, Ini());
  EXPECT_EQ(list.value(), 1);
}

TEST_F(WidgetsTest, MenuItemsAndTheirChoices) {
  // FLTK keeps a menu as one flat array. The entries after "&Mode" are its children up to the
  // first null entry, and the second null ends the menu itself. So menu[2] to menu[4] are Blank,
  // Fader and Curves.
  Fl_Menu_Item menu[] = {
      {"&Fog", 0, nullptr, nullptr, FL_MENU_TOGGLE | FL_MENU_VALUE},
      {"&Mode", 0, nullptr, nullptr, FL_SUBMENU},
      {"Blank", 0, nullptr, nullptr, FL_MENU_RADIO | FL_MENU_VALUE},
      {"Fader", 0, nullptr, nullptr, FL_MENU_RADIO},
      {"Curves", 0, nullptr, nullptr, FL_MENU_RADIO},
      {nullptr},
      {nullptr},
  };
  RWBoolM("M", "Fog1", menu[0], true, Ini());
  EXPECT_EQ(ini->ReadString("M", "Fog", ""), "1");
  ini->WriteString("M", "Fog", "0");
  // "Fog1" and "Fog_1" both lead to the key Fog: a trailing number is dropped together with the
  // underscore before it.
  RWBoolM("M", "Fog_1", menu[0], false, Ini());
  EXPECT_EQ(menu[0].value(), 0);
  RWMenuItem("M", "Fog", menu[0], false, Ini());
  EXPECT_EQ(menu[0].value(), 0);

  // Starts at a value other than the stored one, so that a read which does nothing would be
  // noticed.
  uint8_t mode = smFader;
  ini->WriteString("M", "SaverMode", "smCurves");
  // No name is passed: the key SaverMode goes with the enumeration's type information, and the
  // value is stored as the constant's name. Reading also moves the radio mark from Blank to
  // Curves.
  RWEnumM("M", menu[1], SaverModeTypeInfo, mode, false, Ini());
  EXPECT_EQ(mode, smCurves);
  EXPECT_EQ(menu[2].value(), 0);
  EXPECT_NE(menu[4].value(), 0);

  int32_t index = 0;
  ini->WriteString("M", "Mode", "1");
  // The stored number counts the submenu's children from zero, so 1 is Fader at menu[3]. The mark
  // that the enumeration read left on Curves has to go.
  RWNumM("M", "Mode2", menu[1], index, false, true, Ini());
  EXPECT_EQ(index, 1);
  EXPECT_NE(menu[3].value(), 0);
  EXPECT_EQ(menu[4].value(), 0);
  ini->WriteString("M", "Mode", "7");  // no such child: the marks stay
  RWNumM("M", "Mode", menu[1], index, false, true, Ini());
  EXPECT_NE(menu[3].value(), 0);
}

TEST_F(WidgetsTest, WindowPlacement) {
  Fl_Window w(10, 20, 400, 300);
  // In the placement test below, state and size are stored for resizable forms alone, and this
  // test expects both.
  w.resizable(&w);
  w.end();
  RWFormPos(w, "fTest", true, poDesigned, Ini());
  std::vector<std::string> keys;
  ini->ReadSection("fTest", keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"WindowState=wsNormal", "Width=400", "Height=300", "Left=10", "Top=20"}));

  ini->WriteString("fTest", "Width", "500");
  ini->WriteString("fTest", "Left", "-7");
  ini->WriteString("fTest", "Height", "-40");  // nonsense from the file stays placeable
  // Left may be negative, as a window can start beyond the screen edge, but the height of -40 is
  // raised to 1. Top was not rewritten and keeps the 20 saved above.
  RWFormPos(w, "fTest", false, poDesigned, Ini());
  EXPECT_EQ(w.x(), -7);
  EXPECT_EQ(w.y(), 20);
  EXPECT_EQ(w.w(), 500);
  EXPECT_EQ(w.h(), 1);
}

TEST(FormPlacement, StoredKeysFollowBorderAndPositionMode) {
  TTempDir dir;
  TDIniFile ini(dir.File("p.ini"));
  const TRect over{100, 100, 301, 201};  // odd sizes: halves toward zero
  TFormPlacement fixed;
  fixed.Bounds = {0, 0, 50, 30};
  RWFormPlacement(ini, "Fixed", fixed, over, false);  // nothing stored: centred
  // The area is 201 by 101 and the form 50 by 30. Half the spare width is 75.5, cut to 75, giving
  // 100 + 75 = 175; half the spare height is 35.5, cut to 35, giving 135.
  EXPECT_EQ(fixed.Bounds, (TRect{175, 135, 225, 165}));
  RWFormPlacement(ini, "Fixed", fixed, over, true);
  std::vector<std::string> keys;
  ini.ReadSection("Fixed", keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"Left=175", "Top=135"}));  // no state, no size

  TFormPlacement sized;
  sized.Resizable = true;
  sized.Position = poDefault;  // neither size nor place
  sized.State = wsMinimized;   // saved as normal
  RWFormPlacement(ini, "Default", sized, over, true);
  // keys is reused without being cleared; the lists expected here and below hold only the new
  // section, so ReadSection replaces the old contents.
  ini.ReadSection("Default", keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"WindowState=wsNormal"}));

  TFormPlacement big;
  big.Resizable = true;
  big.State = wsMaximized;  // a maximised window keeps its stored normal bounds
  big.Bounds = {0, 0, 1920, 1080};
  // The V variant handles the Visible key in addition to the others.
  RWFormPlacementV(ini, "Max", big, over, true);
  ini.ReadSection("Max", keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"WindowState=wsMaximized", "Visible=1"}));
  TFormPlacement back;
  back.Resizable = true;
  // No bounds were stored for the maximised form, so this size is kept and centred: 100 + 50 = 150
  // across, and 100 + 0 = 100 down, since half of the one spare row is cut to zero.
  back.Bounds = {0, 0, 100, 100};
  back.Visible = false;
  back.Position = poDefaultSizeOnly;
  RWFormPlacementV(ini, "Max", back, over, false);
  EXPECT_EQ(back.State, wsMaximized);
  // The form asked for poDefaultSizeOnly; after centring, the position mode has to become
  // poDesigned along with the computed bounds.
  EXPECT_EQ(back.Position, poDesigned);
  // Visible was set to false above, so true here comes from the stored "Visible=1".
  EXPECT_TRUE(back.Visible);
  EXPECT_EQ(back.Bounds, (TRect{150, 100, 250, 200}));
}
