// The small input dialogs the options dialog opens from its "..." buttons: a whole number with
// shortcuts and a track bar, a duration in hours, minutes, seconds and milliseconds, a text, a
// colour, a file to open and a folder. Each returns true when the user accepted a value.
#pragma once
#include <cstdint>
#include <string>

#include "core/types.h"
#include "options/optionsdlgmodel.h"
#include "saverwindow/form.h"

class Fl_Button;
class Fl_Box;
class Fl_Color_Chooser;
class Fl_Input;
class Fl_Slider;
class Fl_Spinner;
class Fl_Text_Buffer;
class Fl_Text_Editor;

// Without a display they return false at once and leave the value alone.
bool InputInteger(const std::string& Caption, int32_t& Value, int32_t Minimum, int32_t Maximum, int32_t Default);
bool InputTime(const std::string& Caption, int32_t& Ms, int32_t Minimum, int32_t Maximum, int32_t Default);
enum TTextLines : uint8_t { tlSingle, tlMulti };
bool InputString(const std::string& Caption, std::string& Value, const std::string& Default,
                 TTextLines Lines = tlSingle);
bool InputColor(const std::string& Caption, TColor& Value, TColor Default);
bool InputFileName(const std::string& Caption, std::string& FileName);
bool InputDirectory(const std::string& Title, std::string& Dir);

// The common frame: OK and Cancel at the bottom right, a modal loop that keeps FLTK's idle
// callbacks running. Escape and the window's close box cancel.
class TfInputDialog : public TDForm {
 public:
  TfInputDialog(int W, int H, const std::string& Name, const std::string& Caption);
  bool ShowModal();
  void Accept();
  void Cancel();
  Fl_Button* ButtonOk = nullptr;
  Fl_Button* ButtonCancel = nullptr;

 protected:
  // Adds OK and Cancel at Y and sets the client height below them.
  void AddButtons(int Y);
  virtual void Accepted() {}
  bool FAccepted = false;
};

class TfInputInteger : public TfInputDialog {
 public:
  TfInputInteger(const std::string& Caption, int32_t Value, int32_t Minimum, int32_t Maximum, int32_t Default);
  TIntegerInputModel Model;
  Fl_Input* Edit = nullptr;
  Fl_Slider* TrackBar = nullptr;
  Fl_Button* Shortcuts[4] = {};  // by TIntegerShortcut
  void EditChange();
  void TrackBarChange();
  void ShortcutClick(TIntegerShortcut Which);

 private:
  void ShowValue(bool Text);
  std::string RangeText() const;
  void Accepted() override;
};

class TfInputTime : public TfInputDialog {
 public:
  TfInputTime(const std::string& Caption, int32_t Ms, int32_t Minimum, int32_t Maximum, int32_t Default);
  TTimeInputModel Model;
  Fl_Spinner* Fields[4] = {};  // hours, minutes, seconds, milliseconds
  Fl_Box* Total = nullptr;
  Fl_Button* ButtonCurrent = nullptr;
  Fl_Button* ButtonDefault = nullptr;
  void FieldChange();
  void ShowValue();

 private:
  std::string FTotalText;
};

class TfInputString : public TfInputDialog {
 public:
  TfInputString(const std::string& Caption, const std::string& Value, const std::string& Default, TTextLines Lines);
  ~TfInputString() override;
  std::string Value() const;
  void SetValue(const std::string& Text);
  Fl_Input* Edit = nullptr;          // one line
  Fl_Text_Editor* Memo = nullptr;    // several lines
  Fl_Button* ButtonCurrent = nullptr;
  Fl_Button* ButtonDefault = nullptr;

 private:
  Fl_Text_Buffer* FBuffer = nullptr;
  std::string FCurrent, FDefault;
};

class TfInputColor : public TfInputDialog {
 public:
  TfInputColor(const std::string& Caption, TColor Value, TColor Default);
  // The chosen colour: the given or default colour itself (a system colour stays one) until the
  // chooser is moved, then the chooser's RGB.
  TColor Value() const;
  void SetColor(TColor Color);
  Fl_Color_Chooser* Chooser = nullptr;
  Fl_Button* ButtonDefault = nullptr;
  Fl_Box* ColorName = nullptr;
  void ChooserChange();

 private:
  void ShowName();
  TColor FValue;
  TColor FDefault;
  std::string FNameText;
};
