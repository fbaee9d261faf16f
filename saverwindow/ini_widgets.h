// Settings-file helpers for FLTK widgets: menu items' check marks and choices, combo boxes,
// edits, buttons, check boxes and a window's position. Each reads (Save false) or writes the
// widget's state under a key derived from the widget's name, in MainIni unless Ini is given.
#pragma once
#include <string>

#include "options/enuminfo.h"
#include "options/formpos.h"

#include <vector>

class Fl_Browser;
class Fl_Button;
class Fl_Check_Button;
class Fl_Choice;
class Fl_Input_;
class Fl_Input_Choice;
struct Fl_Menu_Item;
class Fl_Window;
class TDForm;
class TDIniFile;

// Menu items: the key is the item's name without trailing digits and one "_" before them.
void RWBoolM(const std::string& Section, const std::string& ItemName, Fl_Menu_Item& Item, bool Save,
             TDIniFile* Ini = nullptr);
// Value is read or written; after reading, the item's check mark shows it.
void RWBoolM(const std::string& Section, const std::string& ItemName, Fl_Menu_Item& Item, bool& Value, bool Save,
             TDIniFile* Ini = nullptr);
// With SubMenu, reading checks the child of Item (a submenu) at Value when there is one.
void RWNumM(const std::string& Section, const std::string& ItemName, Fl_Menu_Item& Item, int32_t& Value, bool Save,
            bool SubMenu, TDIniFile* Ini = nullptr);
// Keyed like RWEnum; after reading, the child of Item at Value is checked when it exists.
void RWEnumM(const std::string& Section, Fl_Menu_Item& Item, const TEnumTypeInfo& TypeInfo, uint8_t& Value,
             bool Save, TDIniFile* Ini = nullptr);
// The check mark through RWBGF.
void RWMenuItem(const std::string& Section, const std::string& ItemName, Fl_Menu_Item& Item, bool Save,
                TDIniFile* Ini = nullptr);

// Controls: the key is the name less a leading "DBUTTON", "BUTTON", "COMBOBOX", "EDIT" or "MEMO",
// otherwise less its trailing digits. A list-only combo box (Fl_Choice) stores its item index,
// an editable one (Fl_Input_Choice) its text; a multi-line edit stores its text escape-coded.
void RWComboBox(const std::string& Section, const std::string& Name, Fl_Choice& ComboBox, bool Save,
                TDIniFile* Ini = nullptr);
void RWComboBox(const std::string& Section, const std::string& Name, Fl_Input_Choice& ComboBox, bool Save,
                TDIniFile* Ini = nullptr);
void RWEdit(const std::string& Section, const std::string& Name, Fl_Input_& Edit, bool Save, TDIniFile* Ini = nullptr);
// The pressed state of a toggle button.
void RWButton(const std::string& Section, const std::string& Name, Fl_Button& Button, bool Save,
              TDIniFile* Ini = nullptr);
void RWCheckBox(const std::string& Section, const std::string& Name, Fl_Check_Button& CheckBox, bool Save,
                TDIniFile* Ini = nullptr);

// A list view (FLTK's browser showing columns): the width of every column under "Width" and the
// column's index, and, when the program lets the user reorder the columns, their order under
// "Index" and the position. The browser shows the widths Columns holds (ending with a 0), so
// Columns must live as long as the browser. A stored width below 0 or an order that is not a
// rearrangement of the columns is ignored.
struct TListViewColumns {
  std::vector<int> Widths;  // one per column, then 0
  std::vector<int> Order;   // the column shown at each position; empty: not reorderable
};
void RWListView(const std::string& Section, Fl_Browser& ListView, TListViewColumns& Columns, bool Save,
                TDIniFile* Ini = nullptr);
// A list box: the selection state of every item under "Index" and the item's index (from 0).
void RWListBox(const std::string& Section, Fl_Browser& ListBox, bool Save, TDIniFile* Ini = nullptr);

// A window's place, size and state in the section Section (see RWFormPlacement). A window with
// a resizable widget counts as sizeable. Reading applies the bounds, then the state.
void RWFormPos(Fl_Window& Form, const std::string& Section, bool Save, TPosition Position = poDesigned,
               TDIniFile* Ini = nullptr);
// The same with "Visible".
void RWFormPosV(Fl_Window& Form, const std::string& Section, bool Save, TPosition Position = poDesigned,
                TDIniFile* Ini = nullptr);
// For the program's forms the section is the form's name.
void RWFormPos(TDForm& Form, bool Save);
void RWFormPosV(TDForm& Form, bool Save);
