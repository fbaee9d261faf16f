// Translation of FLTK widgets and menus, and the "Language" radio menu.
#include "saverwindow/translate_widgets.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>

#include <cstdint>
#include <cstring>
#include <list>
#include <unordered_set>

#include "saverwindow/form.h"
#include "services/dictionary.h"
#include "services/translate.h"

namespace {

// Menus built from static item arrays keep the pointer they are given instead of a copy, so
// translated captions must outlive every menu: they are kept here for the whole run.
const char* KeepText(const std::string& Text) {
  // Never destroyed: a menu may still be deleted while static objects are being destroyed.
  static auto* texts = new std::unordered_set<std::string>;
  return texts->insert(Text).first->c_str();
}

bool LanguageSelected() {
  TDictionary* d = GetDictionary();
  return d && d->LanguageSelected();
}

void TranslateLabel(Fl_Widget* W) {
  const char* l = W->label();
  if (!l || !*l || W->labeltype() == _FL_IMAGE_LABEL) return;
  std::string t = Translate(l);
  if (t != l) W->copy_label(t.c_str());
}

void TranslateTooltip(Fl_Widget* W) {
  const char* tip = W->tooltip();
  if (!tip || !*tip) return;
  std::string t = Translate(tip);
  if (t != tip) W->copy_tooltip(t.c_str());
}

// Language menus whose check marks follow the dictionary; FLTK clears an entry when its menu
// is deleted. FLTK keeps the entries' addresses, so the list is never destroyed.
std::list<Fl_Widget*>& languageMenus = *new std::list<Fl_Widget*>;

void LanguageItemPicked(Fl_Widget*, void* Data) {
  if (TDictionary* d = GetDictionary()) d->SetLanguageIndex(int32_t(reinterpret_cast<intptr_t>(Data)));
}

void SyncLanguageMenus() {
  TDictionary* d = GetDictionary();
  if (!d) return;
  for (auto it = languageMenus.begin(); it != languageMenus.end();) {
    if (!*it) {
      Fl::release_widget_pointer(*it);
      it = languageMenus.erase(it);
      continue;
    }
    auto* menu = static_cast<Fl_Menu_*>(*it);
    for (int i = 0; i < menu->size(); ++i) {
      Fl_Menu_Item& item = const_cast<Fl_Menu_Item&>(menu->menu()[i]);
      if (!item.text || item.callback() != LanguageItemPicked) continue;
      if (int32_t(reinterpret_cast<intptr_t>(item.user_data())) == d->LanguageIndex)
        item.set();
      else
        item.clear();
    }
    ++it;
  }
}

// FLTK reads menu paths: "/" separates, "\" escapes, a leading "_" draws a divider, "&" marks
// an accelerator. File names may hold any of them.
constexpr size_t kMaxMenuLabel = 120;

}  // namespace

std::string EscapeMenuLabel(const std::string& Label) {
  std::string src = Label;
  if (src.size() > kMaxMenuLabel) {
    size_t cut = kMaxMenuLabel;
    while (cut > 0 && (static_cast<unsigned char>(src[cut]) & 0xC0) == 0x80) --cut;
    src.resize(cut);
  }
  std::string r;
  for (size_t i = 0; i < src.size(); ++i) {
    char c = src[i];
    if (c == '/' || c == '\\' || (c == '_' && i == 0)) r += '\\';
    if (c == '&') r += '&';
    r += c;
  }
  return r;
}

void TranslateMenu(Fl_Menu_* Menu) {
  if (!Menu || !Menu->menu()) return;
  for (int i = 0; i < Menu->size(); ++i) {
    const char* text = Menu->menu()[i].text;
    if (!text || !*text) continue;
    std::string t = Translate(text);
    if (t != text) Menu->replace(i, KeepText(t));
  }
}

void TranslateComponent(Fl_Widget* Component) {
  if (!Component || !LanguageSelected()) return;
  TranslateTooltip(Component);
  if (Fl_Window* w = Component->as_window()) {
    // A window inside a form is a form of its own.
    if (w->parent()) {
      TranslateForm(w);
      return;
    }
  }
  if (auto* menu = dynamic_cast<Fl_Menu_*>(Component)) {
    TranslateLabel(menu);
    TranslateMenu(menu);  // replace() keeps the chosen item of a choice list
    return;
  }
  TranslateLabel(Component);
  if (Fl_Group* g = Component->as_group())
    for (int i = 0; i < g->children(); ++i) TranslateComponent(g->child(i));
}

void TranslateForm(Fl_Window* Form) {
  if (!Form) return;
  if (auto* form = dynamic_cast<TDForm*>(Form)) {
    if (form->Name() != "fMain") form->SetCaption(Translate(form->Caption()));
  } else if (Form->label()) {
    std::string t = Translate(Form->label());
    if (t != Form->label()) Form->copy_label(t.c_str());
  }
  if (!LanguageSelected()) return;
  TranslateTooltip(Form);
  for (int i = 0; i < Form->children(); ++i) TranslateComponent(Form->child(i));
}

bool CreateLanguageMenu(Fl_Menu_* Menu, const Fl_Menu_Item* Parent) {
  TDictionary* d = GetDictionary();
  if (!Menu || !d) return false;
  std::vector<TLanguageChoice> choices = d->LanguageMenuChoices();
  if (choices.empty()) return false;
  std::string prefix;
  if (Parent) {
    char path[1024];
    if (Menu->item_pathname(path, sizeof path, Parent) != 0) return false;
    prefix = std::string(path[0] == '/' ? path + 1 : path) + "/";
  }
  std::string submenu = prefix + EscapeMenuLabel("Language");
  Menu->add(submenu.c_str(), 0, nullptr, nullptr, FL_SUBMENU);
  for (const TLanguageChoice& c : choices)
    Menu->add((submenu + "/" + EscapeMenuLabel(c.Caption)).c_str(), 0, LanguageItemPicked,
              reinterpret_cast<void*>(intptr_t(c.Tag)), FL_MENU_RADIO | (c.Checked ? FL_MENU_VALUE : 0));
  bool known = false;
  for (Fl_Widget* w : languageMenus) known = known || w == Menu;
  if (!known) {
    languageMenus.push_back(Menu);
    Fl::watch_widget_pointer(languageMenus.back());
  }
  d->OnLanguageChanged = SyncLanguageMenus;
  return true;
}
