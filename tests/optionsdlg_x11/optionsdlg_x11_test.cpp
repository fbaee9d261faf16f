// The options dialog and its input dialogs with real FLTK widgets on a display: key strokes and
// clicks go through FLTK's own event dispatch.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// The program's headers before FLTK's: Fl_Text_Editor.H brings Xlib, whose Bool macro would
// spoil TParam.
#include "bitmap/dbitmap.h"
#include "options/file.h"
#include "options/inifile.h"
#include "saverwindow/app.h"
#include "saverwindow/ini_widgets.h"
#include "saverwindow/inputdlgs.h"
#include "saverwindow/optionsdlg.h"
#include "savers/displayoptions.h"
#include "shell/commonmenu.h"
#include "shell/globaloptions.h"
#include "testsupport.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Text_Editor.H>

namespace {

void WaitShown(Fl_Window& W) {
  for (int i = 0; i < 200 && !W.visible(); ++i) Fl::wait(0.01);
  Fl::flush();
}

// One key stroke delivered to Window, as the X11 event loop would deliver it.
void PressKey(Fl_Window& Window, int Key, const std::string& Text = std::string()) {
  static char buf[8];
  std::snprintf(buf, sizeof buf, "%s", Text.c_str());
  Fl::e_keysym = Key;
  Fl::e_text = buf;
  Fl::e_length = int(std::strlen(buf));
  Fl::e_state = 0;
  Fl::handle(FL_KEYBOARD, &Window);
  buf[0] = 0;
  Fl::e_length = 0;
}

// Key strokes into Target; "\n" is the Enter key.
void TypeKeys(Fl_Window& Window, Fl_Widget* Target, const std::string& Text) {
  Target->take_focus();
  for (char c : Text) {
    if (c == '\n')
      PressKey(Window, FL_Enter, "\r");
    else
      PressKey(Window, (unsigned char)c, std::string(1, c));
  }
}

// Replaces the whole text of an input by typing over its selection.
void TypeOver(Fl_Window& Window, Fl_Input* Input, const std::string& Text) {
  Input->take_focus();
  Input->position(0, Input->size());
  if (Text.empty())
    PressKey(Window, FL_BackSpace);
  else
    TypeKeys(Window, Input, Text);
}

// A left click in the middle of a widget.
void Click(Fl_Widget* W) {
  Fl_Window* win = W->window();
  ASSERT_NE(win, nullptr);
  Fl::e_x = W->x() + W->w() / 2;
  Fl::e_y = W->y() + W->h() / 2;
  Fl::e_x_root = win->x() + Fl::e_x;
  Fl::e_y_root = win->y() + Fl::e_y;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl::e_state = FL_BUTTON1;
  Fl::e_clicks = 0;
  Fl::e_is_click = 1;
  Fl::handle(FL_PUSH, win);
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, win);
}

// Runs Action on the modal window of type T once it is up (inside the loop of a modal dialog).
// The window must be seen on two ticks in a row: FLTK's file chooser runs the event loop while
// it is still filling itself in.
template <typename T>
struct TPendingAction {
  std::function<void(T&)> Action;
  std::function<bool()> Ready;
  int Tries = 0;
  T* Seen = nullptr;
  static void Tick(void* Data) {
    auto* p = static_cast<TPendingAction*>(Data);
    T* w = dynamic_cast<T*>(Fl::modal());
    if (w && !w->visible()) w = nullptr;
    const bool ready = w && w == p->Seen && p->Ready();
    p->Seen = w;
    if (!ready && ++p->Tries < 250) {
      Fl::repeat_timeout(0.02, Tick, Data);
      return;
    }
    if (w) {
      p->Action(*w);
    } else {
      // Never wait forever on a dialog that did not come.
      ADD_FAILURE() << "no modal window of the expected type";
      if (Fl_Window* m = Fl::modal()) m->hide();
    }
    delete p;
  }
};
template <typename T>
void WhenModal(std::function<void(T&)> Action, std::function<bool()> Ready = [] { return true; }) {
  Fl::add_timeout(0.02, TPendingAction<T>::Tick, new TPendingAction<T>{std::move(Action), std::move(Ready)});
}

struct OptionsDlgX11 : ::testing::Test {
  TTempDir dir;
  TScriptedAnswers answers;
  TParam params[DisplayOptionCount];
  std::vector<int32_t> changed;
  void SetUp() override {
    InitializeApplication();
    ASSERT_TRUE(ApplicationHasDisplay()) << "needs a display (run under Xvfb)";
    InitDisplayOptions();
    DefaultOptions(DisplayOptions, DisplayOptionCount, params);
  }
  TOptionChanged Recorder() {
    return [this](int32_t i) { changed.push_back(i); };
  }
};

}  // namespace

TEST_F(OptionsDlgX11, DisplayOptionsLayOutInTwoColumns) {
  TfOptions dlg(DisplayOptions, DisplayOptionCount, params, Recorder(), {});
  EXPECT_EQ(dlg.Grid().Columns, 2);
  EXPECT_EQ(dlg.Grid().Rows, 10);
  // Row 10 opens the second column, level with the first row.
  EXPECT_EQ(dlg.Editor(10)->y() - dlg.Editor(0)->y(), 0);
  EXPECT_GT(dlg.Editor(10)->x(), dlg.Editor(9)->x() + 200);
  EXPECT_EQ(dlg.Editor(doSpeed), dlg.FindComponent("Speed"));
  EXPECT_EQ(dlg.ResetButton(doSpeed), dlg.FindComponent("Default4"));
  EXPECT_NE(dynamic_cast<Fl_Input*>(dlg.FindComponent("ShutdownMonitorTime")), nullptr);
  EXPECT_NE(dynamic_cast<Fl_Choice*>(dlg.FindComponent("StartupSaver")), nullptr);
  EXPECT_NE(dynamic_cast<Fl_Check_Button*>(dlg.FindComponent("Animate")), nullptr);
  EXPECT_EQ(dlg.InputButton(doAnimate), nullptr);
  ASSERT_NE(dlg.InputButton(doSpeed), nullptr);
  // Every item stays inside the client area, the buttons at the bottom right.
  for (int32_t i = 0; i < DisplayOptionCount; ++i) {
    for (Fl_Widget* w : {dlg.Label(i), dlg.Editor(i), static_cast<Fl_Widget*>(dlg.ResetButton(i))}) {
      ASSERT_NE(w, nullptr);
      EXPECT_LE(w->x() + w->w(), dlg.w()) << i;
      EXPECT_LT(w->y() + w->h(), dlg.ButtonOk()->y()) << i;
    }
  }
  EXPECT_EQ(dlg.ButtonApply()->x() + dlg.ButtonApply()->w(), dlg.w() - 8);
  EXPECT_EQ(dlg.ButtonOk()->y() + dlg.ButtonOk()->h(), dlg.h() - 8);
  EXPECT_EQ(dlg.h(), 10 * 32 + 25 + 42 + 24);
}

TEST_F(OptionsDlgX11, TypingIntoASpinEditorThenApply) {
  TfOptions dlg(DisplayOptions, DisplayOptionCount, params, Recorder(), {});
  dlg.FormShow();
  dlg.show();
  WaitShown(dlg);
  auto* speed = dynamic_cast<Fl_Input*>(dlg.Editor(doSpeed));
  ASSERT_NE(speed, nullptr);
  EXPECT_STREQ(speed->value(), "40");
  EXPECT_FALSE(dlg.ButtonApply()->active());
  EXPECT_FALSE(dlg.ResetButton(doSpeed)->visible());
  const Fl_Color normalBackground = speed->color();

  TypeOver(dlg, speed, "5000");
  EXPECT_STREQ(speed->value(), "5000");
  EXPECT_TRUE(dlg.ButtonApply()->active());
  EXPECT_TRUE(dlg.ResetButton(doSpeed)->visible());
  EXPECT_NE(speed->textcolor(), FL_BLACK);  // the error look
  ASSERT_NE(speed->tooltip(), nullptr);
  EXPECT_EQ(std::string(speed->tooltip()).find("Default:"), std::string::npos) << speed->tooltip();
  EXPECT_STREQ(dlg.Label(doSpeed)->tooltip(), speed->tooltip());

  // Typing the stored value again: nothing to apply.
  TypeOver(dlg, speed, "40");
  EXPECT_FALSE(dlg.ButtonApply()->active());
  EXPECT_EQ(speed->color(), normalBackground);
  EXPECT_STREQ(speed->tooltip(), "Default: 40 [0..1,000]");

  TypeOver(dlg, speed, "5000");
  Click(dlg.ButtonApply());
  EXPECT_EQ(params[doSpeed].Num, 1000);
  EXPECT_EQ(changed, std::vector<int32_t>{doSpeed});
  EXPECT_FALSE(dlg.ButtonApply()->active());
  dlg.hide();
}

TEST_F(OptionsDlgX11, ResetButtonShowsOnlyWhileTheValueDiffersFromTheDefault) {
  TfOptions dlg(DisplayOptions, DisplayOptionCount, params, Recorder(), {});
  dlg.FormShow();
  dlg.show();
  WaitShown(dlg);
  auto* fog = dynamic_cast<Fl_Check_Button*>(dlg.Editor(doFog));
  ASSERT_NE(fog, nullptr);
  const bool wasOn = fog->value() != 0;
  Click(fog);
  EXPECT_NE(fog->value() != 0, wasOn);
  EXPECT_TRUE(dlg.ResetButton(doFog)->visible());
  EXPECT_TRUE(dlg.ButtonApply()->active());
  Click(dlg.ResetButton(doFog));
  EXPECT_EQ(fog->value() != 0, wasOn);
  EXPECT_FALSE(dlg.ResetButton(doFog)->visible());
  EXPECT_FALSE(dlg.ButtonApply()->active());
  // The combo: picking another item and the default again.
  auto* timer = dynamic_cast<Fl_Choice*>(dlg.Editor(doTimerEvent));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->value(), 0);
  timer->value(2);
  timer->do_callback();
  EXPECT_TRUE(dlg.ResetButton(doTimerEvent)->visible());
  Click(dlg.ResetButton(doTimerEvent));
  EXPECT_EQ(timer->value(), 0);
  // Clicking a label puts the focus on its editor.
  Click(dlg.Label(doShutdownMonitorTime));
  EXPECT_EQ(Fl::focus(), dlg.Editor(doShutdownMonitorTime));
  // The template list: "Default" loads the defaults into edited editors.
  TypeOver(dlg, static_cast<Fl_Input*>(dlg.Editor(doSpeed)), "77");
  dlg.ComboBoxTemplate()->value(1);
  dlg.ComboBoxTemplate()->do_callback();
  EXPECT_STREQ(static_cast<Fl_Input*>(dlg.Editor(doSpeed))->value(), "40");
  EXPECT_FALSE(dlg.ButtonApply()->active());
  dlg.hide();
  EXPECT_TRUE(changed.empty());
}

TEST_F(OptionsDlgX11, ShowOptionsRunsModallyAndKeepsIdleCallbacksRunning) {
  TDIniFile ini(dir.File("plurix.ini"));
  TDIniFile* savedIni = MainIni;
  MainIni = &ini;
  int idleCalls = 0;
  auto idle = [](void* d) { ++*static_cast<int*>(d); };
  Fl::add_idle(idle, &idleCalls);

  // Enter in an edit box is OK.
  // The dialog is closed only once the idle callback has run behind it (FLTK skips idle
  // callbacks while X events are pending, as they are right after a window opens).
  WhenModal<TfOptions>(
      [](TfOptions& dlg) {
        EXPECT_EQ(dlg.Caption(), "Display Options");
        TypeOver(dlg, static_cast<Fl_Input*>(dlg.Editor(doSpeed)), "55\n");
      },
      [&idleCalls] { return idleCalls > 0; });
  EXPECT_TRUE(ShowOptions("Display Options", DisplayOptions, DisplayOptionCount, params, Recorder()));
  EXPECT_EQ(params[doSpeed].Num, 55);
  EXPECT_EQ(changed, std::vector<int32_t>{doSpeed});
  EXPECT_GT(idleCalls, 0);
  // The position is kept under "fOptions".
  EXPECT_TRUE(ini.ValueExists("fOptions", "Left"));
  EXPECT_TRUE(ini.ValueExists("fOptions", "Top"));

  // Cancel keeps pending edits out, but what Apply stored stays.
  changed.clear();
  WhenModal<TfOptions>([](TfOptions& dlg) {
    TypeOver(dlg, static_cast<Fl_Input*>(dlg.Editor(doSpeed)), "66");
    Click(dlg.ButtonApply());
    TypeOver(dlg, static_cast<Fl_Input*>(dlg.Editor(doSpeed)), "77");
    Click(dlg.ButtonCancel());
  });
  EXPECT_FALSE(ShowOptions("Display Options", DisplayOptions, DisplayOptionCount, params, Recorder()));
  EXPECT_EQ(params[doSpeed].Num, 66);
  EXPECT_EQ(changed, std::vector<int32_t>{doSpeed});

  // Escape cancels too.
  WhenModal<TfOptions>([](TfOptions& dlg) {
    TypeOver(dlg, static_cast<Fl_Input*>(dlg.Editor(doSpeed)), "88");
    PressKey(dlg, FL_Escape, "\x1b");
  });
  EXPECT_FALSE(ShowOptions("Display Options", DisplayOptions, DisplayOptionCount, params, Recorder()));
  EXPECT_EQ(params[doSpeed].Num, 66);

  Fl::remove_idle(idle, &idleCalls);
  MainIni = savedIni;
}

TEST_F(OptionsDlgX11, ButtonOptionCallsBackAtOnce) {
  TOption options[2] = {{"RestartSaver", vsButton, {}, 0, 0, 0, ""}, {"Speed", vsSpin, {}, 40, 0, 1000, ""}};
  TParam values[2];
  DefaultOptions(options, 2, values);
  TfOptions dlg(options, 2, values, Recorder(), {});
  dlg.FormShow();
  dlg.show();
  WaitShown(dlg);
  auto* button = dynamic_cast<Fl_Button*>(dlg.Editor(0));
  ASSERT_NE(button, nullptr);
  EXPECT_STREQ(button->label(), "Restart Saver");
  EXPECT_EQ(dlg.Label(0), nullptr);
  EXPECT_EQ(dlg.ResetButton(0), nullptr);
  Click(button);
  EXPECT_EQ(changed, std::vector<int32_t>{0});
  EXPECT_FALSE(dlg.ButtonApply()->active());
  dlg.hide();
}

TEST_F(OptionsDlgX11, InputButtonsFillTheirEditors) {
  TOption options[4] = {{"Speed", vsSpin, {}, 40, 0, 1000, ""},
                        {"ShutdownTime", vsTime, {}, 600000, 0, 86399999, ""},
                        {"Notes", vsStrings, {}, 0, 0, 0, "first\nsecond"},
                        {"Background", vsColor, {}, clBtnFace, INT32_MIN, INT32_MAX, ""}};
  TParam values[4];
  DefaultOptions(options, 4, values);
  values[3].Num = clRed;
  TfOptions dlg(options, 4, values, Recorder(), {});
  dlg.FormShow();
  dlg.show();
  WaitShown(dlg);

  // Integer: the Maximum shortcut moves the track bar; OK puts the value into the editor.
  WhenModal<TfInputInteger>([](TfInputInteger& in) {
    EXPECT_EQ(in.Caption(), "Speed");
    EXPECT_STREQ(in.Edit->value(), "40");
    Click(in.Shortcuts[isMaximum]);
    EXPECT_STREQ(in.Edit->value(), "1,000");
    EXPECT_EQ(in.TrackBar->value(), in.Model.TrackMax());
    Click(in.ButtonOk);
  });
  Click(dlg.InputButton(0));
  EXPECT_STREQ(static_cast<Fl_Input*>(dlg.Editor(0))->value(), "1,000");
  EXPECT_TRUE(dlg.ButtonApply()->active());
  EXPECT_TRUE(dlg.ResetButton(0)->visible());

  // Cancel changes nothing.
  WhenModal<TfInputInteger>([](TfInputInteger& in) {
    TypeOver(in, in.Edit, "3");
    Click(in.ButtonCancel);
  });
  Click(dlg.InputButton(0));
  EXPECT_STREQ(static_cast<Fl_Input*>(dlg.Editor(0))->value(), "1,000");

  // Time: hours, minutes, seconds and milliseconds.
  WhenModal<TfInputTime>([](TfInputTime& in) {
    EXPECT_EQ(in.Fields[1]->value(), 10);
    in.Fields[0]->value(1);
    in.Fields[1]->value(2);
    in.Fields[2]->value(3);
    in.Fields[3]->value(4);
    in.FieldChange();
    EXPECT_EQ(in.Model.Value(), 3723004);
    Click(in.ButtonOk);
  });
  Click(dlg.InputButton(1));
  EXPECT_STREQ(static_cast<Fl_Input*>(dlg.Editor(1))->value(), "1:02:03.004");

  // Text: the Default shortcut.
  dlg.SetEditorText(2, "mine");
  WhenModal<TfInputString>([](TfInputString& in) {
    EXPECT_EQ(in.Value(), "mine");
    Click(in.ButtonDefault);
    Click(in.ButtonOk);
  });
  Click(dlg.InputButton(2));
  EXPECT_EQ(dlg.Model().Editor(2).Text, "first\nsecond");
  EXPECT_FALSE(dlg.ResetButton(2)->visible());

  // Colour: the default stays a system colour.
  WhenModal<TfInputColor>([](TfInputColor& in) {
    EXPECT_EQ(in.Value(), clRed);
    Click(in.ButtonDefault);
    Click(in.ButtonOk);
  });
  Click(dlg.InputButton(3));
  EXPECT_STREQ(static_cast<Fl_Input*>(dlg.Editor(3))->value(), "Button Face");

  Click(dlg.ButtonApply());
  EXPECT_EQ(changed, (std::vector<int32_t>{0, 1, 3}));
  EXPECT_EQ(values[0].Num, 1000);
  EXPECT_EQ(values[1].Num, 3723004);
  EXPECT_EQ(values[3].Num, clBtnFace);
  dlg.hide();
}

TEST_F(OptionsDlgX11, MemoTypingCountsAsAnEdit) {
  TOption options[1] = {{"Notes", vsStrings, {}, 0, 0, 0, "a"}};
  TParam values[1];
  DefaultOptions(options, 1, values);
  TfOptions dlg(options, 1, values, Recorder(), {});
  dlg.FormShow();
  dlg.show();
  WaitShown(dlg);
  auto* memo = dynamic_cast<Fl_Text_Editor*>(dlg.Editor(0));
  ASSERT_NE(memo, nullptr);
  memo->insert_position(1);
  TypeKeys(dlg, memo, "\nb");
  EXPECT_EQ(dlg.Model().Editor(0).Text, "a\nb");
  EXPECT_TRUE(dlg.ButtonApply()->active());
  Click(dlg.ButtonOk());
  EXPECT_EQ(values[0].Str, "a\nb");
  EXPECT_EQ(dlg.ModalResult(), mrOk);
  EXPECT_EQ(changed, std::vector<int32_t>{0});
}

// FLTK's own file chooser (its loop is ours): a name put into it and Enter; Escape cancels.
TEST_F(OptionsDlgX11, FileAndFolderChoosers) {
  dir.Write("a.png", "a");
  dir.Write("b.png", "b");
  auto typeName = [](const std::string& Name) {
    return [Name](Fl_Double_Window& w) {
      Fl_File_Input* input = nullptr;
      for (int i = 0; i < w.children() && !input; ++i) {
        if (auto* in = dynamic_cast<Fl_File_Input*>(w.child(i))) input = in;
        if (auto* g = w.child(i)->as_group())
          for (int k = 0; k < g->children() && !input; ++k) input = dynamic_cast<Fl_File_Input*>(g->child(k));
      }
      ASSERT_NE(input, nullptr);
      // The name goes in whole: typing into this input completes paths as it goes.
      input->value(Name.c_str());
      input->take_focus();
      PressKey(w, FL_Enter, "\r");
      if (w.shown()) {
        ADD_FAILURE() << "the chooser stayed open";
        w.hide();
      }
    };
  };
  // The chooser runs the event loop while it fills itself in; it is done when its name input
  // has the focus.
  auto settled = [] { return dynamic_cast<Fl_File_Input*>(Fl::focus()) != nullptr; };
  std::string name = dir.File("a.png");
  WhenModal<Fl_Double_Window>(typeName(dir.File("b.png")), settled);
  EXPECT_TRUE(InputFileName("Texture", name));
  EXPECT_EQ(FullDir(name), dir.File("b.png"));

  std::string folder = dir.Path();
  WhenModal<Fl_Double_Window>([](Fl_Double_Window& w) { PressKey(w, FL_Escape, "\x1b"); }, settled);
  EXPECT_FALSE(InputDirectory("Select Pictures.", folder));
  EXPECT_EQ(folder, dir.Path());
}

namespace {
// The name input of FLTK's file chooser window.
Fl_File_Input* ChooserInput(Fl_Double_Window& W) {
  for (int i = 0; i < W.children(); ++i) {
    if (auto* in = dynamic_cast<Fl_File_Input*>(W.child(i))) return in;
    if (auto* g = W.child(i)->as_group())
      for (int k = 0; k < g->children(); ++k)
        if (auto* in = dynamic_cast<Fl_File_Input*>(g->child(k))) return in;
  }
  return nullptr;
}
}  // namespace

TEST_F(OptionsDlgX11, ExecuteDialogStartsInTheNearestFolderAndStoresTheChoiceShort) {
  dir.Write("home/pics/b.png", "b");
  auto settled = [] { return dynamic_cast<Fl_File_Input*>(Fl::focus()) != nullptr; };
  // A name in folders that do not exist: the dialog opens in the nearest one that does, with
  // the name part in its name field.
  std::string shown;
  WhenModal<Fl_Double_Window>(
      [&](Fl_Double_Window& w) {
        Fl_File_Input* input = ChooserInput(w);
        ASSERT_NE(input, nullptr);
        shown = input->value();
        input->value(dir.File("home/pics/b.png").c_str());
        PressKey(w, FL_Enter, "\r");
      },
      settled);
  std::string name = dir.File("home/gone/deeper/a.png");
  EXPECT_TRUE(ExecuteDialog({fckOpen, "Texture", MakeFilters({"png", "bmp"}, {"PNG", "BMP"})}, name));
  EXPECT_EQ(shown, dir.File("home/a.png"));
  // The choice is stored short: under $HOME as "%HOME%/...".
  EXPECT_EQ(name, "%HOME%/pics/b.png");
  EXPECT_EQ(FullDir(name), dir.File("home/pics/b.png"));

  // Cancelled: the name stays.
  WhenModal<Fl_Double_Window>([](Fl_Double_Window& w) { PressKey(w, FL_Escape, "\x1b"); }, settled);
  EXPECT_FALSE(ExecuteDialog({fckSave, "Save Picture", ""}, name));
  EXPECT_EQ(name, "%HOME%/pics/b.png");
}

TEST_F(OptionsDlgX11, JpegQualityIsAskedWithTheIntegerDialog) {
  TDBitmap b;
  b.SetSize(16, 16, clRed);
  // A positive quality asks, starting from it; the answer is the quality written.
  WhenModal<TfInputInteger>([](TfInputInteger& d) {
    EXPECT_EQ(d.Caption(), "JPEG Quality");
    EXPECT_STREQ(d.Edit->value(), "75");
    TypeOver(d, d.Edit, "30");
    Click(d.ButtonOk);
  });
  std::string name = dir.File("q30.jpg");
  int32_t quality = 75;
  EXPECT_TRUE(b.SaveToFileEx(name, quality));
  EXPECT_EQ(quality, 30);
  TDBitmap back;
  EXPECT_TRUE(back.LoadFromFileEx(name));
  EXPECT_EQ(back.Width(), 16);
  // Escape cancels: nothing is written.
  WhenModal<TfInputInteger>([](TfInputInteger& d) { PressKey(d, FL_Escape, "\x1b"); });
  name = dir.File("cancelled.jpg");
  quality = 90;
  EXPECT_FALSE(b.SaveToFileEx(name, quality));
  EXPECT_FALSE(FileExists(name));
  // A quality of 0 or below is not asked.
  name = dir.File("q50.jpg");
  quality = -50;
  EXPECT_TRUE(b.SaveToFileEx(name, quality));
  EXPECT_EQ(quality, 50);
}

TEST_F(OptionsDlgX11, GlobalOptionsShowWhatThisSystemHas) {
  OpenTestSettings(dir);
  bool seen = false;
  WhenModal<TfOptions>([&](TfOptions& dlg) {
    seen = true;
    EXPECT_EQ(dlg.Caption(), "Global Options");
    EXPECT_EQ(dlg.FindComponent("QuickLaunchIcon"), nullptr);  // no quick-launch bar on Linux
    EXPECT_NE(dlg.FindComponent("StartMenuIcon"), nullptr);
    auto* color = dynamic_cast<Fl_Input*>(dlg.FindComponent("WindowBackgroundColor"));
    ASSERT_NE(color, nullptr);
    EXPECT_STREQ(color->value(), "Button Face");
    // Every reset button lies inside the client area, with room to spare.
    for (int i = 0; i < dlg.children(); ++i) {
      Fl_Widget* c = dlg.child(i);
      if (c->label() && std::string(c->label()) == "<<") EXPECT_LE(c->x() + c->w(), dlg.w() - 4) << c->x();
    }
    PressKey(dlg, FL_Escape, "\x1b");
  });
  ShowGlobalOptions();
  EXPECT_TRUE(seen);
  FreeMainIni();
}

// A browser measures its lines with the display's fonts, so this one needs a display.
TEST(WidgetsX11, ListViewColumnsAndListBoxSelection) {
  TTempDir dir;
  TScriptedAnswers answers;
  InitializeApplication();
  ASSERT_TRUE(ApplicationHasDisplay());
  auto ini = std::make_unique<TDIniFile>(dir.File("w.ini"));
  auto Ini = [&] { return ini.get(); };
  Fl_Window w(300, 200);
  Fl_Browser view(0, 0, 300, 100);
  view.column_char('\t');
  view.add("name\tsize\tdate");
  Fl_Multi_Browser box(0, 100, 300, 100);
  for (const char* item : {"a.png", "b.png", "c.png", "d.png"}) box.add(item);
  w.end();
  TListViewColumns columns{{120, 60, 90, 0}, {0, 1, 2}};
  box.select(2, 1);
  box.select(4, 1);
  RWListView("Pictures", view, columns, true, Ini());
  RWListBox("Selection", box, true, Ini());
  EXPECT_EQ(ini->ReadString("Pictures", "Width0", ""), "120");
  EXPECT_EQ(ini->ReadString("Pictures", "Width2", ""), "90");
  EXPECT_EQ(ini->ReadString("Pictures", "Index1", ""), "1");
  EXPECT_EQ(ini->ReadString("Selection", "Index0", ""), "0");
  EXPECT_EQ(ini->ReadString("Selection", "Index1", ""), "1");
  EXPECT_EQ(ini->ReadString("Selection", "Index3", ""), "1");

  // Read back into other state: the stored widths, order and selection return.
  TListViewColumns other{{10, 10, 10}, {2, 1, 0}};
  box.deselect();
  box.select(1, 1);
  ini->WriteString("Pictures", "Index0", "2");  // the user dragged the last column to the front
  ini->WriteString("Pictures", "Index2", "0");
  RWListView("Pictures", view, other, false, Ini());
  RWListBox("Selection", box, false, Ini());
  EXPECT_EQ(other.Widths, (std::vector<int>{120, 60, 90, 0}));
  EXPECT_EQ(view.column_widths(), other.Widths.data());  // the browser shows them
  EXPECT_EQ(other.Order, (std::vector<int>{2, 1, 0}));
  for (int line = 1; line <= 4; ++line) EXPECT_EQ(box.selected(line) != 0, line == 2 || line == 4) << line;

  // Stored values that make no sense are ignored: a negative width, an order with a column twice.
  ini->WriteString("Pictures", "Width1", "-5");
  ini->WriteString("Pictures", "Index0", "1");
  RWListView("Pictures", view, other, false, Ini());
  EXPECT_EQ(other.Widths[1], 60);
  EXPECT_EQ(other.Order, (std::vector<int>{2, 1, 0}));
  // A list that cannot be reordered stores no order; missing keys keep what is there.
  TListViewColumns fixed{{50, 0}, {}};
  RWListView("Fixed", view, fixed, true, Ini());
  EXPECT_FALSE(ini->ValueExists("Fixed", "Index0"));
  TListViewColumns fresh{{77}, {}};
  RWListView("Nothing", view, fresh, false, Ini());
  EXPECT_EQ(fresh.Widths, (std::vector<int>{77, 0}));
}

