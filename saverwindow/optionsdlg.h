// TfOptions: the one dialog that edits any option table, one row of controls per option, and
// ShowOptions, which runs it modally. The rules it follows live in options/optionsdlgmodel.h.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "options/optionsdlgmodel.h"
#include "saverwindow/form.h"

class Fl_Box;
class Fl_Button;
class Fl_Choice;
class Fl_Widget;

// Edits Params (OptionCount rows described by Options) in a modal dialog titled Caption. Every
// applied option that changed, and every button option when clicked, is reported through
// OptionChanged with its index. Returns true when the dialog was closed with OK. Without a
// display nothing is shown or changed: the call is logged and returns false.
bool ShowOptions(const std::string& Caption, const TOption* Options, int32_t OptionCount, TParam* Params,
                 TOptionChanged OptionChanged = nullptr, const TOptionTemplate* Templates = nullptr,
                 int32_t TemplateCount = 0, const std::string& Note = "");

enum TModalResult : uint8_t { mrNone, mrOk, mrCancel };

class TfOptions : public TDForm {
 public:
  // Builds every row and lays the dialog out for the work area it opens on; the position stored
  // under "fOptions" is restored when a settings file is open.
  TfOptions(const TOption* Options, int32_t OptionCount, TParam* Params, TOptionChanged OptionChanged,
            std::vector<TOptionTemplate> Templates);
  ~TfOptions() override;

  // A line or more of text above the buttons (the dialog grows to hold it); none when empty.
  void SetNote(const std::string& Text);
  // Loads every editor from the values and shows the Apply state.
  void FormShow();
  // Shows the dialog modally (FLTK's idle callbacks and timeouts keep running) and returns how
  // it was closed.
  TModalResult ShowModal();
  TModalResult ModalResult() const { return FModalResult; }

  void ButtonOkClick();
  void ButtonCancelClick();
  void ButtonApplyClick();
  void ComboBoxTemplateChange();
  void ResetClick(int32_t Index);
  void InputClick(int32_t Index);
  // A user edit of editor Index: its content goes to the model, then the Apply state is shown.
  void EditorChange(int32_t Index);

  TOptionsDlgModel& Model() { return FModel; }
  const TOptionsGrid& Grid() const { return FGrid; }
  // Components by name: the option editors (named after their options), "Default0" … for the
  // reset buttons, and the fixed ones ("ButtonOk", "ButtonApply", "ComboBoxTemplate", …).
  Fl_Widget* FindComponent(const std::string& Name) const;
  Fl_Widget* Editor(int32_t Index) const;
  Fl_Widget* Label(int32_t Index) const;
  Fl_Button* InputButton(int32_t Index) const;
  Fl_Button* ResetButton(int32_t Index) const;
  Fl_Button* ButtonOk() const { return FButtonOk; }
  Fl_Button* ButtonCancel() const { return FButtonCancel; }
  Fl_Button* ButtonApply() const { return FButtonApply; }
  Fl_Choice* ComboBoxTemplate() const { return FComboBoxTemplate; }
  // The editor's content as the widget holds it (for tests and the input buttons).
  void SetEditorText(int32_t Index, const std::string& Text);

  struct TRow;

 private:
  void BuildControls();
  void PlaceDialog(int32_t RightEnd);
  void PushEditor(int32_t Index);
  void PushAllEditors();
  void PullEditor(int32_t Index);
  void ShowState();
  void RWPosition(bool Save);
  void Close(TModalResult Result);

  TOptionsDlgModel FModel;
  TOptionsGrid FGrid;
  std::vector<std::unique_ptr<TRow>> FRows;
  std::map<std::string, Fl_Widget*> FComponents;
  Fl_Box* FLabelTemplate = nullptr;
  Fl_Choice* FComboBoxTemplate = nullptr;
  Fl_Box* FBevel1 = nullptr;
  Fl_Box* FBevel2 = nullptr;
  Fl_Button* FButtonOk = nullptr;
  Fl_Button* FButtonCancel = nullptr;
  Fl_Button* FButtonApply = nullptr;
  Fl_Button* FDButton1 = nullptr;
  Fl_Button* FDButton2 = nullptr;
  Fl_Box* FNote = nullptr;
  TModalResult FModalResult = mrNone;
  bool FPositionRegistered = false;
};
