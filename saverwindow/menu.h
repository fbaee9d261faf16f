// Menus as a tree of named items (the names other units look items up by), turned into FLTK
// menu arrays when shown; shortcuts are matched from the tree so they work without the menu.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Fl_Menu_Item;

struct TMenuItem {
  std::string Name;     // component name ("File1", "Next1")
  std::string Caption;  // "-" is a separator
  int Shortcut = 0;     // FLTK shortcut (FL_CTRL + 'p'), 0 for none
  int Tag = 0;
  bool Radio = false, Checked = false, Enabled = true, Visible = true;
  std::function<void(TMenuItem&)> OnClick;
  std::vector<std::unique_ptr<TMenuItem>> Items;

  TMenuItem() = default;
  TMenuItem(std::string AName, std::string ACaption, int AShortcut = 0,
            std::function<void(TMenuItem&)> AOnClick = nullptr)
      : Name(std::move(AName)), Caption(std::move(ACaption)), Shortcut(AShortcut), OnClick(std::move(AOnClick)) {}

  TMenuItem& Add(std::unique_ptr<TMenuItem> Item);
  TMenuItem& Add(std::string AName, std::string ACaption, int AShortcut = 0,
                 std::function<void(TMenuItem&)> AOnClick = nullptr);
  TMenuItem& Insert(size_t Index, std::unique_ptr<TMenuItem> Item);
  // Depth-first search by name (this item included); nullptr when absent.
  TMenuItem* Find(const std::string& ItemName);
  // Runs the item whose shortcut matches an FLTK key and state; false when none does.
  bool HandleShortcut(int Key, int State);
  void Click() {
    if (OnClick) OnClick(*this);
  }
};

// Shows a menu tree as a pop-up at the mouse; captions go through the translation. Runs the
// chosen item's OnClick. Returns whether an item was chosen.
bool PopupMenu(TMenuItem& Root);
// The FLTK array of a tree (for tests and menu bars); the strings live in Keep.
std::vector<Fl_Menu_Item> BuildFlMenu(TMenuItem& Root, std::vector<std::string>& Keep);
