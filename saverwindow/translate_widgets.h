// Translation of FLTK forms, their widgets and menus through the dictionary, and the
// "Language" menu that chooses the dictionary's language.
#pragma once
#include <string>

class Fl_Widget;
class Fl_Window;
class Fl_Menu_;
struct Fl_Menu_Item;

// The form's caption (not for the saver window "fMain"), then every widget it holds.
void TranslateForm(Fl_Window* Form);
// Only while a language is selected: the tooltip and label of the widget and of everything
// inside it, the items of menus and choice lists (keeping the chosen item), inner forms
// through TranslateForm.
void TranslateComponent(Fl_Widget* Component);
// Every item caption of a menu, submenus included.
void TranslateMenu(Fl_Menu_* Menu);

// Adds the "Language" submenu under Parent (nullptr: at the menu's top level) with one radio
// item per choice of the dictionary; false (nothing added) without a dictionary or without
// language files. Choosing an item selects that language; the check mark follows the
// dictionary when it reads the stored choice again.
bool CreateLanguageMenu(Fl_Menu_* Menu, const Fl_Menu_Item* Parent = nullptr);
// The caption of a menu path component as FLTK's add() reads it back unchanged.
std::string EscapeMenuLabel(const std::string& Label);
