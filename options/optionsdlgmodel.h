// The rules of the options dialog and of its input dialogs, apart from any toolkit: the grid of
// option rows, the texts every editor style shows, validation, the Apply state and templates.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/types.h"
#include "options/optiontables.h"

class TParserMessages;

// Called with the index of every applied option that changed, and of a button option at once.
using TOptionChanged = std::function<void(int32_t OptionIndex)>;

// A preset value set offered in the template list: one value per option of the table.
struct TOptionTemplate {
  std::string Name;
  std::vector<TParam> Params;
};

// ---- Layout -----------------------------------------------------------------------------------

inline constexpr int32_t OptionColumnWidth = 318;
inline constexpr int32_t OptionRowHeight = 32;
inline constexpr int32_t OptionMargin = 8;        // left edge of the first column, gap between items
inline constexpr int32_t OptionEditorReach = 274; // an editor ends at most this far from its column's left edge
inline constexpr int32_t OptionSmallButton = 20;  // the "..." and "<<" buttons are square
inline constexpr int32_t OptionSmallButtonTop = 6;
inline constexpr int32_t OptionAreaTop = 42;      // the bottom of the bevel under the template row
inline constexpr int32_t DialogButtonWidth = 81;
inline constexpr int32_t DialogButtonHeight = 25;
inline constexpr int32_t OptionsPerColumnGuess = 16;

struct TOptionsGrid {
  int32_t ColumnsFit = 0;  // columns that fit into the work area
  int32_t RowsFit = 0;     // rows that fit into the work area
  int32_t Columns = 1;
  int32_t Rows = 0;        // rows per column (the last column may hold fewer)
};

// FrameWidth and FrameHeight are the window's outer size less its client size.
TOptionsGrid OptionsGridFor(int32_t OptionCount, const TRect& WorkArea, int32_t FrameWidth, int32_t FrameHeight,
                            int32_t ButtonHeight = DialogButtonHeight, int32_t AreaTop = OptionAreaTop);
// The 32-pixel band of option Index: columns are filled top to bottom, left to right.
TRect OptionRowRect(const TOptionsGrid& Grid, int32_t Index, int32_t AreaTop = OptionAreaTop);

// Where the items of one row go. Empty rectangles for items the style does not have.
struct TOptionRowLayout {
  TRect Label, Editor, InputButton, ResetButton;
  bool HasLabel = false, HasInputButton = false, HasResetButton = false;
  int32_t RightEnd() const;
};
bool StyleHasLabel(TVisualStyle Typ);
bool StyleHasInputButton(TVisualStyle Typ);
bool StyleHasResetButton(TVisualStyle Typ);
// LabelWidth and LabelHeight are the label's measured size; EditorHeight is the editor's own
// height (centred in the row). An editor never gets narrower than MinEditorWidth.
inline constexpr int32_t MinEditorWidth = 40;
TOptionRowLayout LayoutOptionRow(TVisualStyle Typ, const TRect& Row, int32_t LabelWidth, int32_t LabelHeight,
                                 int32_t EditorHeight);
// The client size: the larger of the items' right end with the margin after it and the three
// buttons with their gaps wide; the rows, the buttons and the margins high.
TPoint OptionsClientSize(const TOptionsGrid& Grid, int32_t RightEnd, int32_t ButtonWidth = DialogButtonWidth,
                         int32_t ButtonHeight = DialogButtonHeight, int32_t AreaTop = OptionAreaTop);

// ---- Texts ------------------------------------------------------------------------------------

// "AutomaticallySetCamera" → "Automatically Set Camera": a space before each capital letter that
// follows a small letter, and before a capital that ends an abbreviation ("OpenGLFor" → "Open GL
// For").
std::string SpacedName(const std::string& Name);
// The option's name reduced to letters, digits and "_", with "N" in front when it does not then
// begin with a letter.
std::string OptionComponentName(const std::string& Name);
// "Red", "Button Face", or "$00BBGGRR" for a colour without a name.
std::string ColorToText(TColor Color);
// A duration editor's text in milliseconds: "10 s", "0.5s", "1:30", "1:00:00" (the seconds unit
// may follow a plain number); out-of-range and unreadable texts are complained about in Messages
// and give the clamped value or Default.
uint32_t ReadDurationText(const std::string& Text, uint32_t Minimum, uint32_t Default, uint32_t Maximum,
                          TParserMessages* Messages);
// A colour name (any letter case) or a number the numeric reader accepts ("$FF", "255", "$80000005").
// False with the reader's complaint in Error when the text is neither.
bool TextToColor(const std::string& Text, TColor& Color, std::string& Error);

// The text an edit box or memo shows for a value: grouped whole numbers, floats in the user's
// format, durations, colour names, the text itself. Empty for check, combo and button styles.
std::string OptionValueText(const TOption& Option, const TParam& Value);
// The default's text as the hint shows it (without the prefix and the range).
std::string OptionDefaultText(const TOption& Option);

// ---- Looks ------------------------------------------------------------------------------------

enum TEditorLook : uint8_t { elNormal, elError };
struct TLookColors {
  TColor Font;
  TColor Background;
};
// Error: grey text, on white when the grey is dark enough (2 R + 4 G + B ≤ 1020), else on black.
TLookColors EditorLookColors(TEditorLook Look);

// ---- The dialog's state -----------------------------------------------------------------------

// What one editor holds and how it looks; the form copies widget contents in and shows the rest.
struct TOptionEditor {
  std::string Text;         // edit boxes and memos
  int32_t ItemIndex = -1;   // drop-down lists; -1 is no selection
  bool Checked = false;     // check boxes
  TEditorLook Look = elNormal;
  std::string Hint;
  bool ResetVisible = false;
};

class TOptionsDlgModel {
 public:
  TOptionsDlgModel(const TOption* Options, int32_t OptionCount, TParam* Params,
                   TOptionChanged OptionChanged = nullptr, std::vector<TOptionTemplate> Templates = {});

  int32_t OptionCount() const { return FCount; }
  const TOption& Option(int32_t Index) const { return FOptions[Index]; }
  const TParam& Param(int32_t Index) const { return FParams[Index]; }
  TOptionEditor& Editor(int32_t Index) { return FEditors[size_t(Index)]; }
  const TOptionEditor& Editor(int32_t Index) const { return FEditors[size_t(Index)]; }
  // The translated "Default:" and a space.
  const std::string& HintPrefix() const { return FHintPrefix; }
  // False while the dialog itself fills the editors.
  bool DoOnChange = false;

  // Loads every editor from the values and updates the Apply state; user edits count afterwards.
  void Show();
  // Loads one editor from a value (reset, input dialogs).
  void ShowValue(int32_t Index, const TParam& Value);
  // Reads editor Index into Value (which holds the value to compare with) and sets the editor's
  // look and hint; true when the value read differs.
  bool ReadEditor(int32_t Index, TParam& Value);
  // The editor read into a copy of the option's value.
  TParam EditorValue(int32_t Index);
  // A user edit of editor Index (only counted while DoOnChange).
  void EditorChanged(int32_t Index);
  // Reads every editor: shows or hides the reset buttons and enables Apply when anything differs.
  void UpdateApplyState();
  bool ApplyEnabled() const { return FApplyEnabled; }
  // Stores every differing editor (except buttons) into the values, calling back for each.
  void Apply();
  // OK: applies when Apply is enabled.
  void Ok();
  void Reset(int32_t Index);
  // A button option: the callback at once.
  void ButtonClicked(int32_t Index);

  // "Previous", "Default", then the templates' names.
  std::vector<std::string> TemplateItems() const;
  // Loads the editors from the values, the defaults, or template Item − 2; nothing is applied.
  void ChooseTemplate(int32_t Item);

 private:
  void LoadEditors(const TParam* Values);
  void SetStaticHint(int32_t Index);
  bool ReadNumber(int32_t Index, TParam& Value);

  const TOption* FOptions;
  int32_t FCount;
  TParam* FParams;
  TOptionChanged FOptionChanged;
  std::vector<TOptionTemplate> FTemplates;
  std::vector<TOptionEditor> FEditors;
  std::string FHintPrefix;
  bool FApplyEnabled = false;
};

// ---- Input dialogs ----------------------------------------------------------------------------

// The integer dialog: a value in a range with four shortcuts and a track bar. Wide ranges are
// spread over at most TrackSteps positions; both ends are always reachable.
enum TIntegerShortcut : uint8_t { isMinimum, isCurrent, isMaximum, isDefault };
class TIntegerInputModel {
 public:
  static constexpr int64_t TrackSteps = 10000;
  // Minimum and Maximum are swapped when given the wrong way round; Current and Default are
  // clamped into the range.
  TIntegerInputModel(int32_t Current, int32_t Minimum, int32_t Maximum, int32_t Default);
  int32_t Minimum() const { return FMinimum; }
  int32_t Maximum() const { return FMaximum; }
  int32_t Value() const { return FValue; }
  void SetValue(int32_t Value);
  void Shortcut(TIntegerShortcut Which);
  // The number of the last track position (the first is 0).
  int32_t TrackMax() const;
  int32_t TrackPosition() const;
  void SetTrackPosition(int32_t Position);
  // The value as the edit box shows it, and reading the edit box: false with the reader's
  // complaints (the value then is the clamped number or the default).
  std::string Text() const;
  bool SetText(const std::string& Text, std::string& Complaints);

 private:
  int32_t FMinimum, FMaximum, FDefault, FCurrent, FValue;
};

// The time dialog: hours, minutes, seconds and milliseconds of a duration within a range.
struct TTimeParts {
  int64_t Hours = 0, Minutes = 0, Seconds = 0, Milliseconds = 0;
  bool operator==(const TTimeParts&) const = default;
};
TTimeParts SplitMilliseconds(int64_t Ms);
// Parts may run over (90 minutes is an hour and a half); negative parts count as 0.
int64_t JoinMilliseconds(const TTimeParts& Parts);
class TTimeInputModel {
 public:
  TTimeInputModel(int32_t Current, int32_t Minimum, int32_t Maximum, int32_t Default);
  int32_t Value() const { return FValue; }
  int32_t Minimum() const { return FMinimum; }
  int32_t Maximum() const { return FMaximum; }
  TTimeParts Parts() const { return SplitMilliseconds(FValue); }
  // Joins the parts and clamps into the range; true when the parts were within it.
  bool SetParts(const TTimeParts& Parts);
  void SetValue(int64_t Ms);
  void ToDefault() { FValue = FDefault; }
  void ToCurrent() { FValue = FCurrent; }
  // The longest duration's hours, the upper bound of the hour field.
  int64_t MaxHours() const { return FMaximum / 3600000; }

 private:
  int32_t FMinimum, FMaximum, FDefault, FCurrent, FValue;
};

// The colour dialog works on red, green and blue in 0..1; system colours are resolved first.
void ColorToUnitRGB(TColor Color, double& R, double& G, double& B);
TColor UnitRGBToColor(double R, double G, double B);
