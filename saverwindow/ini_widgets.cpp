// FLTK widgets to and from the settings file.
#include "saverwindow/ini_widgets.h"

#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>

#include <algorithm>

#include "core/exceptions.h"
#include "options/inifile.h"
#include "saverwindow/app.h"
#include "saverwindow/form.h"

namespace {

// Carries the state of FLTK widgets and windows to and from the settings file, one key at a time,
// through the RW calls of TDIniFile. Most helpers copy the widget's state into a local, pass it by
// reference with Save, and put it back into the widget only when reading, so saving leaves the
// widget alone. The window helpers do the same with a TFormPlacement: PlacementOf fills it,
// RWFormPlacement stores or loads it, Apply moves the window. With no Ini given, MainIni must
// already be open, otherwise an exception leaves the helper before it has changed the widget.
TDIniFile& IniOf(TDIniFile* Ini) {
  if (Ini) return *Ini;
  if (!MainIni) throw Exception("The settings file is not open.");
  return *MainIni;
}

void SetCheck(Fl_Menu_Item& Item, bool On) {
  if (On)
    Item.set();
  else
    Item.clear();
}

// The Index-th child of a submenu item, or none.
Fl_Menu_Item* Child(Fl_Menu_Item& Item, int32_t Index) {
  if (!Item.submenu() || Index < 0) return nullptr;
  // A submenu's children either lie in an array of their own, which user_data points to, or follow
  // the title directly in the same array.
  Fl_Menu_Item* c = Item.flags & FL_SUBMENU_POINTER ? static_cast<Fl_Menu_Item*>(Item.user_data()) : &Item + 1;
  // next() steps over a nested submenu as one item, so Index counts direct children only. With the
  // children A, B (itself a submenu) and C, Index 2 gives C. The item without a label ends the
  // list, and an Index past it gives none.
  for (int32_t i = 0; c && c->label() && i < Index; ++i) c = c->next();
  return c && c->label() ? c : nullptr;
}

void CheckChild(Fl_Menu_Item& Item, int32_t Index) {
  Fl_Menu_Item* c = Child(Item, Index);
  if (!c) return;
  // setonly also clears the other radio items of the group, which set would leave checked. An
  // Index without a child leaves all marks as they were.
  if (c->radio())
    c->setonly();
  else
    c->set();
}

}  // namespace

void RWBoolM(const std::string& Section, const std::string& ItemName, Fl_Menu_Item& Item, bool Save, TDIniFile* Ini) {
  bool on = Item.value() != 0;
  IniOf(Ini).RWBool(Section, MenuKeyName(ItemName), on, Save);
  if (!Save) SetCheck(Item, on);
}

// Value is what gets saved here; the item's own mark is not consulted, so a mark that differs from
// Value is lost.
void RWBoolM(const std::string& Section, const std::string& ItemName, Fl_Menu_Item& Item, bool& Value, bool Save,
             TDIniFile* Ini) {
  IniOf(Ini).RWBool(Section, MenuKeyName(ItemName), Value, Save);
  if (!Save) SetCheck(Item, Value);
}

void RWNumM(const std::string& Section, const std::string& ItemName, Fl_Menu_Item& Item, int32_t& Value, bool Save,
            bool SubMenu, TDIniFile* Ini) {
  IniOf(Ini).RWNum(Section, MenuKeyName(ItemName), Value, Save);
  // A number that has no child stays in Value and merely checks nothing.
  if (!Save && SubMenu) CheckChild(Item, Value);
}

void RWEnumM(const std::string& Section, Fl_Menu_Item& Item, const TEnumTypeInfo& TypeInfo, uint8_t& Value,
             bool Save, TDIniFile* Ini) {
  IniOf(Ini).RWEnum(Section, TypeInfo, Value, Save);
  // The value serves directly as the child's index, so the submenu's items must stand in the order
  // of the enumeration's values.
  if (!Save) CheckChild(Item, Value);
}

void RWMenuItem(const std::string& Section, const std::string& ItemName, Fl_Menu_Item& Item, bool Save,
                TDIniFile* Ini) {
  const bool on = Item.value() != 0;
  // The mark is set from the result in both directions, unlike in the other helpers, which touch
  // the item only when reading.
  SetCheck(Item, IniOf(Ini).RWBGF(Section, MenuKeyName(ItemName), on, on, Save));
}

// FLTK calls no widget callback when a value is set by the program, so nothing needs to be
// suspended while a control is loaded.
void RWComboBox(const std::string& Section, const std::string& Name, Fl_Choice& ComboBox, bool Save, TDIniFile* Ini) {
  int32_t index = ComboBox.value();
  IniOf(Ini).RWNum(Section, ControlKeyName(Name), index, Save);
  // size() counts the closing entry of the menu too: with three items it is 4 and the valid
  // indexes are 0 to 2. The -1 of a choice with nothing selected can be stored, but is not applied
  // when read.
  if (!Save && index >= 0 && index < ComboBox.size() - 1) ComboBox.value(index);
}

void RWComboBox(const std::string& Section, const std::string& Name, Fl_Input_Choice& ComboBox, bool Save,
                TDIniFile* Ini) {
  std::string text = ComboBox.value() ? ComboBox.value() : "";
  IniOf(Ini).RWString(Section, ControlKeyName(Name), text, Save);
  if (!Save) ComboBox.value(text.c_str());
}

void RWEdit(const std::string& Section, const std::string& Name, Fl_Input_& Edit, bool Save, TDIniFile* Ini) {
  std::string text(Edit.value(), size_t(Edit.size()));
  // input_type() leaves out the wrap and read-only flags, so a wrapping multi-line edit takes this
  // branch too.
  if (Edit.input_type() == FL_MULTILINE_INPUT)
    IniOf(Ini).RWMultilineString(Section, ControlKeyName(Name), text, Save);
  else
    IniOf(Ini).RWString(Section, ControlKeyName(Name), text, Save);
  if (!Save) Edit.value(text.data(), int(text.size()));
}

void RWButton(const std::string& Section, const std::string& Name, Fl_Button& Button, bool Save, TDIniFile* Ini) {
  bool down = Button.value() != 0;
  IniOf(Ini).RWBool(Section, ControlKeyName(Name), down, Save);
  if (!Save) Button.value(down ? 1 : 0);
}

void RWCheckBox(const std::string& Section, const std::string& Name, Fl_Check_Button& CheckBox, bool Save,
                TDIniFile* Ini) {
  bool on = CheckBox.value() != 0;
  IniOf(Ini).RWBool(Section, ControlKeyName(Name), on, Save);
  if (!Save) CheckBox.value(on ? 1 : 0);
}

void RWListView(const std::string& Section, Fl_Browser& ListView, TListViewColumns& Columns, bool Save,
                TDIniFile* Ini) {
  TDIniFile& ini = IniOf(Ini);
  // The closing 0 must be in place before data() is handed to the browser below. The browser keeps
  // that pointer, so growing Widths afterwards would leave it pointing at freed memory.
  if (Columns.Widths.empty() || Columns.Widths.back() != 0) Columns.Widths.push_back(0);
  const size_t count = Columns.Widths.size() - 1;
  for (size_t i = 0; i < count; ++i) {
    int32_t width = Columns.Widths[i];
    ini.RWNum(Section, "Width" + std::to_string(i), width, Save);
    if (!Save && width >= 0) Columns.Widths[i] = width;
  }
  if (!Columns.Order.empty()) {
    // The numbers are read into a copy, so a bad stored order leaves Columns.Order as it was.
    std::vector<int32_t> order(Columns.Order.begin(), Columns.Order.end());
    for (size_t i = 0; i < order.size(); ++i) ini.RWNum(Section, "Index" + std::to_string(i), order[i], Save);
    if (!Save) {
      // Only a rearrangement of the columns is taken: each column once.
      std::vector<bool> seen(order.size(), false);
      bool valid = true;
      for (int32_t c : order) {
        // With three columns, 2, 0, 1 is taken, while 2, 2, 0 fails at the second 2. The range is
        // tested before seen is indexed, and once valid is false nothing more is indexed.
        valid = valid && c >= 0 && size_t(c) < order.size() && !seen[size_t(c)];
        if (valid) seen[size_t(c)] = true;
      }
      if (valid) Columns.Order.assign(order.begin(), order.end());
    }
  }
  if (!Save) {
    ListView.column_widths(Columns.Widths.data());
    ListView.redraw();
  }
}

void RWListBox(const std::string& Section, Fl_Browser& ListBox, bool Save, TDIniFile* Ini) {
  TDIniFile& ini = IniOf(Ini);
  // FLTK counts lines from 1; the keys count items from 0.
  for (int line = 1; line <= ListBox.size(); ++line) {
    bool selected = ListBox.selected(line) != 0;
    ini.RWBool(Section, "Index" + std::to_string(line - 1), selected, Save);
    if (!Save) ListBox.select(line, selected ? 1 : 0);
  }
}

namespace {

TRect WindowRect(const Fl_Window& W) { return {W.x(), W.y(), W.x() + W.w(), W.y() + W.h()}; }

TFormPlacement PlacementOf(Fl_Window& Form, TPosition Position) {
  TFormPlacement p;
  p.Bounds = WindowRect(Form);
  p.Resizable = Form.resizable() != nullptr;
  p.Position = Position;
  p.Visible = Form.visible() != 0;
  // FLTK's hide() destroys the system window and ends shown(), so a window that is shown but not
  // visible has been iconified.
  if (Form.shown() && !Form.visible())
    p.State = wsMinimized;
  else if (Form.shown() && p.Bounds == TDForm::WorkAreaNear(p.Bounds))
    p.State = wsMaximized;  // FLTK 1.3 has no maximised state of its own: a window filling the work area
  return p;
}

TRect CenterArea(Fl_Window& Form) {
  Fl_Window* main = MainForm();
  // The main window cannot be centred over itself, and one not yet shown has no place to centre
  // over; both cases fall back to the work area.
  if (main && main != &Form && main->shown()) return WindowRect(*main);
  return TDForm::WorkAreaNear(WindowRect(Form));
}

// Stored numbers come from a file anyone may edit: keep them inside what X11 can place.
void Apply(Fl_Window& Form, const TFormPlacement& P) {
  // X refuses windows without an area, so a stored width or height of 0 or less becomes 1.
  const int32_t w = std::clamp(P.Bounds.Width(), 1, 32767), h = std::clamp(P.Bounds.Height(), 1, 32767);
  const int32_t x = std::clamp(P.Bounds.Left, -32768, 32767), y = std::clamp(P.Bounds.Top, -32768, 32767);
  Form.resize(x, y, w, h);
  if (P.State == wsMaximized) {
    // The work area is looked up after the resize above, so the window fills the monitor nearest
    // to its stored bounds and not the one it was created on.
    const TRect area = TDForm::WorkAreaNear(WindowRect(Form));
    if (ApplicationHasDisplay()) Form.resize(area.Left, area.Top, area.Width(), area.Height());
  } else if (P.State == wsMinimized && Form.shown()) {
    Form.iconize();
  }
}

}  // namespace

void RWFormPos(Fl_Window& Form, const std::string& Section, bool Save, TPosition Position, TDIniFile* Ini) {
  TFormPlacement p = PlacementOf(Form, Position);
  RWFormPlacement(IniOf(Ini), Section, p, Save ? TRect{} : CenterArea(Form), Save);
  if (!Save) Apply(Form, p);
}

void RWFormPosV(Fl_Window& Form, const std::string& Section, bool Save, TPosition Position, TDIniFile* Ini) {
  TFormPlacement p = PlacementOf(Form, Position);
  RWFormPlacementV(IniOf(Ini), Section, p, Save ? TRect{} : CenterArea(Form), Save);
  if (Save) return;
  // The bounds are applied before the window is shown, so that it opens in its stored place.
  Apply(Form, p);
  if (!p.Visible)
    Form.hide();
  else if (ApplicationHasDisplay())
    Form.show();
}

void RWFormPos(TDForm& Form, bool Save) { RWFormPos(Form, Form.Name(), Save); }
void RWFormPosV(TDForm& Form, bool Save) { RWFormPosV(Form, Form.Name(), Save); }
