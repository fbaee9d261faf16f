// Menu trees and their FLTK pop-ups.
#include "saverwindow/menu.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>

#include <cctype>

#include "services/translate.h"

// Keeps menus as a tree in which a parent owns its children, and runs the handlers stored in the
// items. Add and Insert build the tree, Find searches it, and HandleShortcut matches keys straight
// from it. For display, BuildFlMenu flattens it into an FLTK array that points back at the tree
// items, and PopupMenu shows that array and clicks the item behind the choice. Items live on the
// heap, so references returned earlier survive later insertions.
TMenuItem& TMenuItem::Add(std::unique_ptr<TMenuItem> Item) {
  Items.push_back(std::move(Item));
  return *Items.back();
}

TMenuItem& TMenuItem::Add(std::string AName, std::string ACaption, int AShortcut,
                          std::function<void(TMenuItem&)> AOnClick) {
  return Add(std::make_unique<TMenuItem>(std::move(AName), std::move(ACaption), AShortcut, std::move(AOnClick)));
}

// An Index past the end appends: with 3 items, Index 9 becomes 3.
TMenuItem& TMenuItem::Insert(size_t Index, std::unique_ptr<TMenuItem> Item) {
  if (Index > Items.size()) Index = Items.size();
  Items.insert(Items.begin() + std::ptrdiff_t(Index), std::move(Item));
  return *Items[Index];
}

TMenuItem* TMenuItem::Find(const std::string& ItemName) {
  if (Name == ItemName) return this;
  for (auto& i : Items)
    if (TMenuItem* f = i->Find(ItemName)) return f;
  return nullptr;
}

// Walks depth first and stops at the first match. A hidden or disabled item blocks its whole
// submenu, and this item's own shortcut is not tested.
bool TMenuItem::HandleShortcut(int Key, int State) {
  for (auto& i : Items) {
    if (!i->Visible || !i->Enabled) continue;
    if (i->Shortcut) {
      int mods = i->Shortcut & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
      int key = i->Shortcut & ~(FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
      // Masking drops bits such as Caps Lock, which would otherwise defeat the exact comparison of
      // modifiers.
      int state = State & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
      int k = Key < 256 ? std::tolower(Key) : Key;
      int sk = key < 256 ? std::tolower(key) : key;
      if (k == sk && mods == state) {
        i->Click();
        return true;
      }
    }
    if (i->HandleShortcut(Key, State)) return true;
  }
  return false;
}

namespace {
// Out gets the FLTK items; Texts the index of each item's caption in Keep (-1 for the ends of
// submenus); Map the tree item behind each.
void Build(TMenuItem& Item, std::vector<Fl_Menu_Item>& Out, std::vector<std::string>& Keep,
           std::vector<long>& Texts, std::vector<TMenuItem*>& Map) {
  for (size_t n = 0; n < Item.Items.size(); ++n) {
    TMenuItem& i = *Item.Items[n];
    if (!i.Visible || i.Caption == "-") continue;
    Fl_Menu_Item m{};
    Keep.push_back(Translate(i.Caption));
    m.shortcut_ = i.Shortcut;
    m.flags = (i.Enabled ? 0 : FL_MENU_INACTIVE) | (i.Radio ? FL_MENU_RADIO : 0) | (i.Checked ? FL_MENU_VALUE : 0) |
              (i.Items.empty() ? 0 : FL_SUBMENU);
    // A separator that follows draws a divider under this item.
    if (n + 1 < Item.Items.size() && Item.Items[n + 1]->Caption == "-") m.flags |= FL_MENU_DIVIDER;
    Out.push_back(m);
    // An index is kept, not a pointer, because the next push_back may move the strings.
    Texts.push_back(long(Keep.size()) - 1);
    Map.push_back(&i);
    // FLTK wants the children inline, closed by an empty item: File with Open and Close becomes
    // File, Open, Close, end.
    if (!i.Items.empty()) {
      Build(i, Out, Keep, Texts, Map);
      Out.push_back(Fl_Menu_Item{});
      Texts.push_back(-1);
      Map.push_back(nullptr);
    }
  }
}
}  // namespace

std::vector<Fl_Menu_Item> BuildFlMenu(TMenuItem& Root, std::vector<std::string>& Keep) {
  std::vector<Fl_Menu_Item> out;
  std::vector<long> texts;
  std::vector<TMenuItem*> map;
  Keep.clear();
  Build(Root, out, Keep, texts, map);
  // This last terminator has no entry in texts, so the loop below leaves its text null.
  out.push_back(Fl_Menu_Item{});
  // Keep has stopped growing: the caption pointers stay valid from here on.
  for (size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] >= 0) out[i].text = Keep[size_t(texts[i])].c_str();
    out[i].user_data_ = map[i];
  }
  return out;
}

bool PopupMenu(TMenuItem& Root) {
  // Must outlive the pop-up, since the items point into these strings.
  std::vector<std::string> keep;
  std::vector<Fl_Menu_Item> items = BuildFlMenu(Root, keep);
  const Fl_Menu_Item* chosen = items[0].popup(Fl::event_x(), Fl::event_y());
  if (!chosen || !chosen->user_data_) return false;
  static_cast<TMenuItem*>(chosen->user_data_)->Click();
  return true;
}
