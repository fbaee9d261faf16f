// Options dialog rules: the grid, editor texts, validation through the numeric reader, the Apply
// state, templates, and the arithmetic of the integer, time and colour input dialogs.
#include "options/optionsdlgmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/strings.h"
#include "numbers/numtext.h"
#include "numbers/readers.h"
#include "options/file.h"
#include "services/translate.h"

namespace {

// The number formats the editors use: grouped whole numbers and floats in the user's format
// (read back with the user's separators); durations in the input/output form, whose ":" and "."
// the duration reader always takes.
constexpr int NumberFormat = 2;
constexpr TNumberSeparators NumberSeparators = nsSystem;
constexpr int TimeFormat = 0;
constexpr TNumberSeparators TimeSeparators = nsIO;
constexpr const char* SecondsUnit = "s";

std::string WholeText(int32_t Value) { return NumToText(Value, 0, NumberFormat); }
std::string FloatText(double Value) { return FloatToText((long double)Value, NumberFormat); }
// Below a minute a duration is a plain number of seconds, which says nothing without its unit;
// longer ones are written as minutes and seconds ("10:00") or with hours.
std::string TimeText(int64_t Ms) {
  // A text with ":" is clear by itself and gets no unit; WithoutSecondsUnit takes the added " s"
  // off again before the text is read.
  std::string t = MsToText(Ms, 0, -3, twVariable, TimeFormat);
  if (t.find_first_of(":") == std::string::npos) t += " " + std::string(SecondsUnit);
  return t;
}

// The text of a duration editor without the seconds unit it may end with ("10 s", "0.5s").
std::string WithoutSecondsUnit(const std::string& Text) {
  // For "10 s" end is 3 and before is 1, the "0", so "10" is returned. "5 ms" comes back unchanged
  // because "m" stands before the "s", and so does a lone "s", which has nothing before it.
  size_t end = Text.find_last_not_of(" \t");
  if (end == std::string::npos || (Text[end] != 's' && Text[end] != 'S')) return Text;
  const size_t before = end == 0 ? std::string::npos : Text.find_last_not_of(" \t", end - 1);
  // Only a number may stand before it: "abs" stays unread rather than becoming "ab".
  if (before == std::string::npos || !((Text[before] >= '0' && Text[before] <= '9') || Text[before] == '.' ||
                                       Text[before] == ','))
    return Text;
  return Text.substr(0, before + 1);
}

// Option bounds are signed but the duration reader takes unsigned ones; a plain cast would turn -1
// into a bound of over four billion, so negative values count as 0.
uint32_t TimeBound(int32_t Value) { return Value < 0 ? 0u : uint32_t(Value); }

// The result is empty exactly when there are no messages, provided that each message has a text;
// the callers still decide by Messages.Count(), not by this string.
std::string JoinComplaints(const TParserMessages& Messages) {
  std::string r;
  for (const TParserMessage& m : Messages.Items()) {
    if (!r.empty()) r += "\n";
    r += ParserMessageToString(m);
  }
  return r;
}

struct TColorName {
  TColor Color;
  const char* Name;     // the program's name of the colour, as stored by earlier versions
  const char* Display;  // the name the editor shows: plain words a user knows
};
// The named colours, plain ones first; a colour shows the first name that has its value. Both
// names are read back.
constexpr TColorName ColorNames[] = {
    {clBlack, "clBlack", "Black"},
    {clMaroon, "clMaroon", "Maroon"},
    {clGreen, "clGreen", "Green"},
    {0x008080, "clOlive", "Olive"},
    {clNavy, "clNavy", "Navy"},
    {0x800080, "clPurple", "Purple"},
    {0x808000, "clTeal", "Teal"},
    {clGray, "clGray", "Gray"},
    {clSilver, "clSilver", "Silver"},
    {clRed, "clRed", "Red"},
    {clLime, "clLime", "Lime"},
    {clYellow, "clYellow", "Yellow"},
    {clBlue, "clBlue", "Blue"},
    {clFuchsia, "clFuchsia", "Fuchsia"},
    {clAqua, "clAqua", "Aqua"},
    {clWhite, "clWhite", "White"},
    {0xC0DCC0, "clMoneyGreen", "Money Green"},
    {0xF0CAA6, "clSkyBlue", "Sky Blue"},
    {0xF0FBFF, "clCream", "Cream"},
    {0xA4A0A0, "clMedGray", "Medium Gray"},
    {clScrollBar, "clScrollBar", "Scroll Bar"},
    {clBackground, "clBackground", "Desktop"},
    {clActiveCaption, "clActiveCaption", "Active Title Bar"},
    {clInactiveCaption, "clInactiveCaption", "Inactive Title Bar"},
    {clMenu, "clMenu", "Menu"},
    {clWindow, "clWindow", "Window"},
    {clWindowFrame, "clWindowFrame", "Window Frame"},
    {clMenuText, "clMenuText", "Menu Text"},
    {clWindowText, "clWindowText", "Window Text"},
    {clCaptionText, "clCaptionText", "Title Bar Text"},
    {clActiveBorder, "clActiveBorder", "Active Border"},
    {clInactiveBorder, "clInactiveBorder", "Inactive Border"},
    {clAppWorkSpace, "clAppWorkSpace", "Application Background"},
    {clHighlight, "clHighlight", "Selection"},
    {clHighlightText, "clHighlightText", "Selection Text"},
    {clBtnFace, "clBtnFace", "Button Face"},
    {clBtnShadow, "clBtnShadow", "Button Shadow"},
    {clGrayText, "clGrayText", "Disabled Text"},
    {clBtnText, "clBtnText", "Button Text"},
    {clInactiveCaptionText, "clInactiveCaptionText", "Inactive Title Bar Text"},
    {clBtnHighlight, "clBtnHighlight", "Button Highlight"},
    {cl3DDkShadow, "cl3DDkShadow", "3D Dark Shadow"},
    {cl3DLight, "cl3DLight", "3D Light"},
    {clInfoText, "clInfoText", "Tooltip Text"},
    {clInfoBk, "clInfoBk", "Tooltip Background"},
    {SystemColor(26), "clHotLight", "Hot Light"},
    {SystemColor(27), "clGradientActiveCaption", "Active Title Bar Gradient"},
    {SystemColor(28), "clGradientInactiveCaption", "Inactive Title Bar Gradient"},
    {SystemColor(29), "clMenuHighlight", "Menu Highlight"},
    {SystemColor(30), "clMenuBar", "Menu Bar"},
    {clNone, "clNone", "None"},
    {clDefault, "clDefault", "Default"},
};

// Styles whose editor holds a value of its own; buttons and unknown rows hold none.
bool HasValue(TVisualStyle Typ) { return Typ < vsUnknown && Typ != vsButton; }

}  // namespace

// The counterpart of TimeText: the unit is removed first, then the rest is read with the fixed
// separators that TimeText's format uses, whatever the user's own settings are.
uint32_t ReadDurationText(const std::string& Text, uint32_t Minimum, uint32_t Default, uint32_t Maximum,
                          TParserMessages* Messages) {
  return TextToMilliseconds(WithoutSecondsUnit(Text), Minimum, Default, Messages, TimeSeparators, Maximum);
}

// ---- Layout -------------------------------------------------------------------------------------

TOptionsGrid OptionsGridFor(int32_t OptionCount, const TRect& WorkArea, int32_t FrameWidth, int32_t FrameHeight,
                            int32_t ButtonHeight, int32_t AreaTop) {
  TOptionsGrid g;
  const int32_t count = std::max(OptionCount, 0);
  g.ColumnsFit = (WorkArea.Width() - FrameWidth - OptionMargin) / OptionColumnWidth;
  g.RowsFit = (WorkArea.Height() - FrameHeight - ButtonHeight - AreaTop - 24) / OptionRowHeight;
  // The guess gives at least one column, so rowsFor cannot divide by zero. Columns are then added
  // while the rows are too many and the width allows it; on a small work area Rows may still end
  // above RowsFit.
  g.Columns = count / OptionsPerColumnGuess + 1;
  // Division rounded up: 7 options in 3 columns give (7 + 2) / 3 = 3 rows, and no options give 0
  // rows.
  auto rowsFor = [count](int32_t Columns) { return (count + Columns - 1) / Columns; };
  while (rowsFor(g.Columns) > g.RowsFit && g.Columns < g.ColumnsFit) ++g.Columns;
  g.Rows = rowsFor(g.Columns);
  return g;
}

// Options run down a column before the next one begins: with 3 rows, index 7 lands in column 2,
// row 1, both counted from 0. An empty grid counts as one row to keep the division valid.
TRect OptionRowRect(const TOptionsGrid& Grid, int32_t Index, int32_t AreaTop) {
  const int32_t rows = std::max(Grid.Rows, 1);
  const int32_t left = OptionMargin + Index / rows * OptionColumnWidth;
  const int32_t top = AreaTop + Index % rows * OptionRowHeight;
  return {left, top, left + OptionColumnWidth - OptionMargin, top + OptionRowHeight};
}

bool StyleHasLabel(TVisualStyle Typ) { return Typ != vsButton; }
bool StyleHasInputButton(TVisualStyle Typ) {
  switch (Typ) {
    case vsSpin:
    case vsFloat:
    case vsString:
    case vsFilename:
    case vsDirectory:
    case vsStrings:
    case vsTime:
    case vsColor: return true;
    default: return false;
  }
}
// An unknown row has no value to compare with its default, so it gets no reset button either.
bool StyleHasResetButton(TVisualStyle Typ) { return HasValue(Typ); }

// The rectangles of parts the row lacks are left out, since only the Has flags say whether they
// were set. The widest row's result is what OptionsClientSize needs as RightEnd.
int32_t TOptionRowLayout::RightEnd() const {
  int32_t r = Editor.Right;
  if (HasLabel) r = std::max(r, Label.Right);
  if (HasInputButton) r = std::max(r, InputButton.Right);
  if (HasResetButton) r = std::max(r, ResetButton.Right);
  return r;
}

// Places the parts from left to right, with x as the running left edge: label, editor, input
// button, reset button. Each part is centred or offset within the row by itself, so a missing one
// just leaves x where it was.
TOptionRowLayout LayoutOptionRow(TVisualStyle Typ, const TRect& Row, int32_t LabelWidth, int32_t LabelHeight,
                                 int32_t EditorHeight) {
  TOptionRowLayout l;
  l.HasLabel = StyleHasLabel(Typ);
  l.HasInputButton = StyleHasInputButton(Typ);
  l.HasResetButton = StyleHasResetButton(Typ);
  int32_t x = Row.Left;
  if (l.HasLabel) {
    const int32_t top = Row.Top + (OptionRowHeight - LabelHeight) / 2;
    l.Label = {x, top, x + std::max(LabelWidth, 0), top + LabelHeight};
    x = l.Label.Right + OptionMargin;
  }
  // The editor gives up the width of an input button and ends at the common reach otherwise. A
  // long label may push x so far that the minimum width wins; the buttons then move right too, and
  // RightEnd reports it.
  int32_t right = Row.Left + OptionEditorReach - (l.HasInputButton ? OptionSmallButton : 0);
  right = std::max(right, x + MinEditorWidth);
  const int32_t editorTop = Row.Top + (OptionRowHeight - EditorHeight) / 2;
  l.Editor = {x, editorTop, right, editorTop + EditorHeight};
  x = right + OptionMargin;
  const int32_t buttonTop = Row.Top + OptionSmallButtonTop;
  if (l.HasInputButton) {
    l.InputButton = {x, buttonTop, x + OptionSmallButton, buttonTop + OptionSmallButton};
    x = l.InputButton.Right + OptionMargin;
  }
  if (l.HasResetButton) l.ResetButton = {x, buttonTop, x + OptionSmallButton, buttonTop + OptionSmallButton};
  return l;
}

// The height adds the same button height, top and 24 that OptionsGridFor subtracts for RowsFit, so
// a grid with Rows up to RowsFit fits the work area. Change these sums together.
TPoint OptionsClientSize(const TOptionsGrid& Grid, int32_t RightEnd, int32_t ButtonWidth, int32_t ButtonHeight,
                         int32_t AreaTop) {
  // The items keep the margin on the right that they have on the left: a reset button ending on
  // the very edge of the client area would be cut by the window's border.
  return {std::max(RightEnd + OptionMargin, 3 * ButtonWidth + 32),
          Grid.Rows * OptionRowHeight + ButtonHeight + AreaTop + 24};
}

// ---- Texts ----------------------------------------------------------------------------------------

std::string SpacedName(const std::string& Name) {
  auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  std::string r;
  for (size_t i = 0; i < Name.size(); ++i) {
    const char c = Name[i];
    // Also the last capital of an abbreviation that a word follows starts that word:
    // "OpenGLFor" reads "Open GL For".
    const bool wordAfterCapitals =
        i > 0 && upper(c) && upper(Name[i - 1]) && i + 1 < Name.size() && lower(Name[i + 1]);
    // A space goes in where a small letter meets a capital, so "MaxFPS" reads "Max FPS". A digit
    // is neither, so "Line2Width" stays in one piece.
    if (i > 0 && upper(c) && (lower(Name[i - 1]) || wordAfterCapitals)) r += ' ';
    r += c;
  }
  return r;
}

// Keeps ASCII letters, digits and "_", and puts "N" in front unless a letter comes first: "Max
// FPS" gives "MaxFPS", "3D" gives "N3D" and an empty name gives "N". Names that differ in dropped
// characters alone give the same result.
std::string OptionComponentName(const std::string& Name) {
  std::string r;
  for (char c : Name)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') r += c;
  const bool letter = !r.empty() && ((r[0] >= 'a' && r[0] <= 'z') || (r[0] >= 'A' && r[0] <= 'Z'));
  return letter ? r : "N" + r;
}

std::string ColorToText(TColor Color) {
  for (const TColorName& n : ColorNames)
    if (n.Color == Color) return n.Display;
  char buf[16];
  // The cast prints the bit pattern, so a system colour, negative as a signed number, appears as
  // "$80000005" rather than with a minus sign. TextToColor reads this form back.
  std::snprintf(buf, sizeof buf, "$%08X", uint32_t(Color));
  return buf;
}

// Names are tried before numbers, ignoring case and outer blanks. Color is written on success
// only, so on failure the caller's value stands and Error says why.
bool TextToColor(const std::string& Text, TColor& Color, std::string& Error) {
  const std::string t = TrimAscii(Text);
  for (const TColorName& n : ColorNames)
    if (SameTextAscii(t, n.Name) || SameTextAscii(t, n.Display)) {
      Color = n.Color;
      Error.clear();
      return true;
    }
  // Any 32-bit pattern: "$80000005" (a system colour) is read as the unsigned number it is written as.
  TParserMessages messages;
  // The bounds take in both the signed and the unsigned range of 32 bits, and the cast below folds
  // them together: -1 and 4294967295 mean the same colour.
  const int64_t v = TextToInt64(t, nsIO, INT32_MIN, 0, UINT32_MAX, 1, &messages);
  if (messages.Count() > 0) {
    Error = JoinComplaints(messages);
    return false;
  }
  Color = TColor(uint32_t(v));
  Error.clear();
  return true;
}

// Check boxes and combo boxes have no text of their own here and give an empty string; ShowValue
// sets their Checked and ItemIndex instead.
std::string OptionValueText(const TOption& Option, const TParam& Value) {
  switch (Option.Typ) {
    case vsSpin: return WholeText(Value.Num);
    case vsFloat: return FloatText(Value.Float);
    case vsTime: return TimeText(Value.Num);
    case vsColor: return ColorToText(Value.Num);
    case vsString:
    case vsFilename:
    case vsDirectory:
    case vsStrings: return Value.Str;
    default: return std::string();
  }
}

std::string OptionDefaultText(const TOption& Option) {
  switch (Option.Typ) {
    case vsCheck: return Option.Default != 0 ? "true" : "false";
    case vsSpin: return WholeText(Option.Default);
    case vsFloat: return FloatText(Option.Default);
    case vsTime: return TimeText(Option.Default);
    case vsColor: return ColorToText(Option.Default);
    case vsCombo: {
      // For a combo DefaultStr holds the list of captions, not a default, and Default is a number
      // counted from Minimum: with Minimum 1 and Default 3 the third caption, index 2, is taken.
      // The subtraction is done in 64 bits because two 32-bit values may lie further apart than 32
      // bits can hold.
      const std::vector<std::string> captions = OptionCaptions(Option.DefaultStr);
      const int64_t item = int64_t(Option.Default) - Option.Minimum;
      return item >= 0 && item < int64_t(captions.size()) ? captions[size_t(item)] : std::string();
    }
    case vsString:
    case vsFilename:
    case vsDirectory:
    case vsStrings: return Option.DefaultStr;
    default: return std::string();
  }
}

// ---- Looks ----------------------------------------------------------------------------------------

TLookColors EditorLookColors(TEditorLook Look) {
  if (Look == elNormal) return {clWindowText, clWindow};
  const TRGBA g = ColorToRGBA(clGrayText);
  // Picks the background that contrasts with the gray text, weighing green most and blue least.
  // The sum reaches 1785 at full white: a gray of 128 gives 896 and a white background, one of 160
  // gives 1120 and a black one.
  return {clGrayText, 2 * g.R + 4 * g.G + g.B <= 1020 ? clWhite : clBlack};
}

// ---- The dialog's state ---------------------------------------------------------------------------

TOptionsDlgModel::TOptionsDlgModel(const TOption* Options, int32_t OptionCount, TParam* Params,
                                   TOptionChanged OptionChanged, std::vector<TOptionTemplate> Templates)
    : FOptions(Options),
      FCount(std::clamp(OptionCount, 0, MaxOptions)),
      FParams(Params),
      FOptionChanged(std::move(OptionChanged)),
      FTemplates(std::move(Templates)),
      FEditors(size_t(FCount)),
      FHintPrefix(Translate("Default:") + " ") {
  // Only hints and looks are set up here; the editors get their values from Show. The options and
  // parameters are used in place, not copied, so both tables must outlive the model and hold at
  // least FCount entries.
  for (int32_t i = 0; i < FCount; ++i) SetStaticHint(i);
}

// The hint shown before an editor is first read. Number and colour editors replace it at each
// reading, while the check, combo and string styles keep it.
void TOptionsDlgModel::SetStaticHint(int32_t Index) {
  const TOption& o = FOptions[Index];
  TOptionEditor& e = FEditors[size_t(Index)];
  e.Look = elNormal;
  if (!HasValue(o.Typ)) {
    e.Hint.clear();
    return;
  }
  // "true", "false" and the captions are the program's texts and shown in the user's language;
  // the string styles' defaults are data.
  const std::string text = OptionDefaultText(o);
  e.Hint = FHintPrefix + (o.Typ == vsCheck || o.Typ == vsCombo ? Translate(text) : text);
}

// Puts a value into the editor's state and leaves FParams alone, so that defaults and templates
// can be shown without being applied.
void TOptionsDlgModel::ShowValue(int32_t Index, const TParam& Value) {
  const TOption& o = FOptions[Index];
  TOptionEditor& e = FEditors[size_t(Index)];
  switch (o.Typ) {
    case vsCheck: e.Checked = Value.Bool != 0; break;
    case vsCombo: {
      const int64_t item = int64_t(Value.Num) - o.Minimum;
      const int64_t items = int64_t(OptionCaptions(o.DefaultStr).size());
      // A value outside the captions is shown as no selection, -1, which ReadEditor takes as
      // "leave the value alone" and so does not overwrite it.
      e.ItemIndex = item >= 0 && item < items ? int32_t(item) : -1;
      break;
    }
    case vsButton:
    case vsUnknown: break;
    default: e.Text = OptionValueText(o, Value); break;
  }
}

// Filling the editors must not count as the user's edits, so EditorChanged is muted meanwhile. The
// former state is put back instead of true because Show calls this while it is still muted.
void TOptionsDlgModel::LoadEditors(const TParam* Values) {
  const bool was = DoOnChange;
  DoOnChange = false;
  for (int32_t i = 0; i < FCount; ++i) ShowValue(i, Values[i]);
  DoOnChange = was;
}

void TOptionsDlgModel::Show() {
  DoOnChange = false;
  LoadEditors(FParams);
  // Worked out once after the editors are filled; with changes let through earlier, it would be
  // recomputed from editors that are only partly loaded.
  UpdateApplyState();
  DoOnChange = true;
}

// On entry Value holds the value to compare with, on return the one read from the text; the result
// says whether they differ. Complaints change the look and hint but do not stop the value from
// being stored.
bool TOptionsDlgModel::ReadNumber(int32_t Index, TParam& Value) {
  const TOption& o = FOptions[Index];
  TOptionEditor& e = FEditors[size_t(Index)];
  TParserMessages messages;
  bool differs = false;
  std::string range;
  if (o.Typ == vsSpin) {
    const int32_t v = TextToInteger(e.Text, NumberSeparators, o.Minimum, o.Default, o.Maximum, 1, &messages);
    differs = v != Value.Num;
    Value.Num = v;
    range = WholeText(o.Minimum) + ".." + WholeText(o.Maximum);
  } else if (o.Typ == vsFloat) {
    const long double v = TextToExtended(e.Text, NumberSeparators, &messages, o.Minimum, o.Default, o.Maximum);
    // Narrowed to double before comparing, so that digits beyond a double's precision do not make
    // an untouched value count as changed.
    differs = double(v) != Value.Float;
    Value.Float = double(v);
    range = FloatText(o.Minimum) + ".." + FloatText(o.Maximum);
  } else {
    // std::clamp needs lo to be no greater than hi, so the upper bound is raised if necessary: a
    // minimum of 5000 with a maximum of -1 gives 5000 to 5000.
    const uint32_t lo = TimeBound(o.Minimum), hi = std::max(lo, TimeBound(o.Maximum));
    const uint32_t def = std::clamp(TimeBound(o.Default), lo, hi);
    const uint32_t v = ReadDurationText(e.Text, lo, def, hi, &messages);
    // Compared in 64 bits: in a mixed 32-bit comparison a negative stored number would be
    // converted to a large unsigned one.
    differs = int64_t(v) != int64_t(Value.Num);
    Value.Num = int32_t(std::min<uint32_t>(v, INT32_MAX));
    range = TimeText(lo) + ".." + TimeText(hi);
  }
  if (messages.Count() > 0) {
    e.Look = elError;
    e.Hint = JoinComplaints(messages);
  } else {
    e.Look = elNormal;
    e.Hint = FHintPrefix + OptionDefaultText(o) + " [" + range + "]";
  }
  return differs;
}

// Reads an editor into Value and tells whether that changed it. The caller decides what this
// means: UpdateApplyState and EditorValue pass a copy to look ahead, Apply passes the parameter
// itself to commit. In both cases the editor's look and hint may be refreshed.
bool TOptionsDlgModel::ReadEditor(int32_t Index, TParam& Value) {
  const TOption& o = FOptions[Index];
  TOptionEditor& e = FEditors[size_t(Index)];
  switch (o.Typ) {
    case vsCheck: {
      // Any non-zero number is true, so a stored 1 and a checked box do not differ, although the
      // value is then rewritten as -1.
      const bool differs = (Value.Bool != 0) != e.Checked;
      Value.Bool = e.Checked ? -1 : 0;
      return differs;
    }
    case vsCombo: {
      // No selection (a stored index past the captions) keeps the value as it is.
      if (e.ItemIndex < 0) return false;
      // The reverse of ShowValue: index 2 with Minimum 1 gives 3. The sum is formed in 64 bits and
      // clamped, as it could pass the 32-bit limit.
      const int32_t v = int32_t(std::clamp<int64_t>(int64_t(e.ItemIndex) + o.Minimum, INT32_MIN, INT32_MAX));
      const bool differs = v != Value.Num;
      Value.Num = v;
      return differs;
    }
    case vsString:
    case vsFilename:
    case vsDirectory:
    case vsStrings: {
      if (o.Typ == vsFilename)
        e.Look = !e.Text.empty() && FileExists(FullDir(e.Text)) ? elNormal : elError;
      else if (o.Typ == vsDirectory)
        e.Look = !e.Text.empty() && DirectoryExists(FullDir(e.Text)) ? elNormal : elError;
      // A missing file or folder is just marked by the look; its text is still taken as the value,
      // so a path may be entered before it exists.
      const bool differs = e.Text != Value.Str;
      Value.Str = e.Text;
      return differs;
    }
    case vsColor: {
      TColor c = 0;
      std::string error;
      if (TextToColor(e.Text, c, error)) {
        e.Look = elNormal;
        e.Hint = FHintPrefix + OptionDefaultText(o);
      } else {
        // Unreadable text is marked and counts as the default, as with the number editors.
        e.Look = elError;
        e.Hint = error;
        // The default then takes part in the comparison, so unreadable text enables Apply whenever
        // the current colour is not the default.
        c = o.Default;
      }
      const bool differs = c != Value.Num;
      Value.Num = c;
      return differs;
    }
    case vsSpin:
    case vsFloat:
    case vsTime: return ReadNumber(Index, Value);
    default: return false;
  }
}

// Works on a copy, so the pending value can be asked for without applying it; the editor's look
// and hint are still updated.
TParam TOptionsDlgModel::EditorValue(int32_t Index) {
  TParam v = FParams[Index];
  ReadEditor(Index, v);
  return v;
}

void TOptionsDlgModel::EditorChanged(int32_t Index) {
  if (DoOnChange) UpdateApplyState();
}

void TOptionsDlgModel::UpdateApplyState() {
  bool any = false;
  for (int32_t i = 0; i < FCount; ++i) {
    const TOption& o = FOptions[i];
    if (!HasValue(o.Typ)) continue;
    TParam copy = FParams[i];
    // No early exit once a difference is found: the remaining editors still need their error marks
    // and reset buttons brought up to date.
    if (ReadEditor(i, copy)) any = true;
    // The reset button follows what the editor holds now, not the applied parameter, so it
    // disappears as soon as the default is typed in.
    FEditors[size_t(i)].ResetVisible = !SameAsDefault(o, copy);
  }
  FApplyEnabled = any;
}

void TOptionsDlgModel::Apply() {
  try {
    for (int32_t i = 0; i < FCount; ++i) {
      if (!HasValue(FOptions[i].Typ)) continue;
      // The parameter is stored before the callback runs, so the callback sees the new value of
      // its own option, while options further down the table still have their old ones.
      if (ReadEditor(i, FParams[i]) && FOptionChanged) FOptionChanged(i);
    }
  } catch (...) {
    // A callback that fails leaves the options after it pending, and the state says so.
    UpdateApplyState();
    throw;
  }
  // Read afresh instead of simply cleared: a callback has had the chance to alter parameters, and
  // then editors and parameters differ again.
  UpdateApplyState();
}

// Without a pending difference no callback runs.
void TOptionsDlgModel::Ok() {
  if (FApplyEnabled) Apply();
}

// Changes the editor alone; the parameter keeps its value until Apply, so a reset can still be
// abandoned.
void TOptionsDlgModel::Reset(int32_t Index) {
  const TOption& o = FOptions[Index];
  if (!HasValue(o.Typ)) return;
  TParam d = FParams[Index];
  DefaultParam(o, d);
  const bool was = DoOnChange;
  DoOnChange = false;
  ShowValue(Index, d);
  DoOnChange = was;
  UpdateApplyState();
}

// Apply skips buttons because they hold no value, so this is where their callback is called.
void TOptionsDlgModel::ButtonClicked(int32_t Index) {
  if (FOptions[Index].Typ == vsButton && FOptionChanged) FOptionChanged(Index);
}

// ChooseTemplate depends on this order: item 0 is the applied values, item 1 the defaults, and
// item 2 the first entry of FTemplates.
std::vector<std::string> TOptionsDlgModel::TemplateItems() const {
  std::vector<std::string> items = {"Previous", "Default"};
  for (const TOptionTemplate& t : FTemplates) items.push_back(t.Name);
  return items;
}

void TOptionsDlgModel::ChooseTemplate(int32_t Item) {
  if (Item == 0) {
    LoadEditors(FParams);
  } else if (Item == 1) {
    // Starts from the current parameters so that rows without a value of their own keep valid
    // entries while the others get their defaults.
    std::vector<TParam> d(FParams, FParams + FCount);
    for (int32_t i = 0; i < FCount; ++i)
      if (HasValue(FOptions[i].Typ)) DefaultParam(FOptions[i], d[size_t(i)]);
    LoadEditors(d.data());
  } else if (Item >= 2 && size_t(Item - 2) < FTemplates.size()) {
    // A template shorter than the table leaves the remaining editors as they are.
    const TOptionTemplate& t = FTemplates[size_t(Item - 2)];
    const bool was = DoOnChange;
    DoOnChange = false;
    for (int32_t i = 0; i < FCount && size_t(i) < t.Params.size(); ++i) ShowValue(i, t.Params[size_t(i)]);
    DoOnChange = was;
  } else {
    // An index outside the list, such as -1 for no selection, leaves the editors and the Apply
    // state untouched.
    return;
  }
  UpdateApplyState();
}

// ---- Input dialogs --------------------------------------------------------------------------------

TIntegerInputModel::TIntegerInputModel(int32_t Current, int32_t Minimum, int32_t Maximum, int32_t Default)
    : FMinimum(std::min(Minimum, Maximum)), FMaximum(std::max(Minimum, Maximum)) {
  // The bounds were put in order above, so 10 and 1 mean 1 to 10 and std::clamp gets a valid
  // range. FCurrent remembers the starting value for the isCurrent shortcut, while FValue follows
  // the edits.
  FDefault = std::clamp(Default, FMinimum, FMaximum);
  FCurrent = std::clamp(Current, FMinimum, FMaximum);
  FValue = FCurrent;
}

void TIntegerInputModel::SetValue(int32_t Value) { FValue = std::clamp(Value, FMinimum, FMaximum); }

void TIntegerInputModel::Shortcut(TIntegerShortcut Which) {
  switch (Which) {
    case isMinimum: FValue = FMinimum; break;
    case isCurrent: FValue = FCurrent; break;
    case isMaximum: FValue = FMaximum; break;
    case isDefault: FValue = FDefault; break;
  }
}

// A small range gets one position per value and a larger one is capped at TrackSteps. The
// difference needs 64 bits, since the full 32-bit range spans 4294967295.
int32_t TIntegerInputModel::TrackMax() const {
  return int32_t(std::min<int64_t>(int64_t(FMaximum) - FMinimum, TrackSteps));
}

// Adding half the divisor rounds to the nearest step: value 7 in 0 to 10 on a track of 4 steps
// gives (56 + 10) / 20 = 3. A single-value range has no span to divide by and stays at 0.
int32_t TIntegerInputModel::TrackPosition() const {
  const int64_t span = int64_t(FMaximum) - FMinimum, steps = TrackMax();
  if (span == 0) return 0;
  // Rounded to the nearest position; the products stay below 2^47.
  return int32_t(((int64_t(FValue) - FMinimum) * steps * 2 + span) / (span * 2));
}

// The inverse of TrackPosition, also rounded: position 3 of 4 on 0 to 10 gives 64 / 8 = 8. When
// the range has more values than steps, several share a position, so setting the position just
// read may change the value.
void TIntegerInputModel::SetTrackPosition(int32_t Position) {
  const int64_t span = int64_t(FMaximum) - FMinimum, steps = TrackMax();
  if (steps == 0) {
    FValue = FMinimum;
    return;
  }
  const int64_t p = std::clamp<int64_t>(Position, 0, steps);
  FValue = int32_t(FMinimum + (p * span * 2 + steps) / (steps * 2));
}

std::string TIntegerInputModel::Text() const { return WholeText(FValue); }

// FValue is replaced even when there are complaints, so false means that the text was
// questionable, not that the former value was kept. Complaints is overwritten each time and is
// empty after a clean reading.
bool TIntegerInputModel::SetText(const std::string& Text, std::string& Complaints) {
  TParserMessages messages;
  FValue = TextToInteger(Text, NumberSeparators, FMinimum, FDefault, FMaximum, 1, &messages);
  Complaints = JoinComplaints(messages);
  return messages.Count() == 0;
}

// 3723004 splits into 1 hour, 2 minutes, 3 seconds and 4 milliseconds. Hours are not wrapped into
// days, so JoinMilliseconds restores the full duration; a negative input counts as 0.
TTimeParts SplitMilliseconds(int64_t Ms) {
  if (Ms < 0) Ms = 0;
  TTimeParts p;
  p.Hours = Ms / 3600000;
  p.Minutes = Ms / 60000 % 60;
  p.Seconds = Ms / 1000 % 60;
  p.Milliseconds = Ms % 1000;
  return p;
}

// Each product is at most an eighth of the 64-bit maximum, so four of them add up without
// overflow. Negative parts count as 0, and parts above their usual range carry over: 90 minutes
// are 5400000.
int64_t JoinMilliseconds(const TTimeParts& Parts) {
  // Each part is bounded first so that a huge entry cannot overflow the sum.
  auto part = [](int64_t v, int64_t unit) { return std::clamp<int64_t>(v, 0, INT64_MAX / 8 / unit) * unit; };
  return part(Parts.Hours, 3600000) + part(Parts.Minutes, 60000) + part(Parts.Seconds, 1000) +
         part(Parts.Milliseconds, 1);
}

TTimeInputModel::TTimeInputModel(int32_t Current, int32_t Minimum, int32_t Maximum, int32_t Default) {
  // Negative bounds are raised to 0 before they are ordered, as a duration has no sign: -5 and
  // 1000 become 0 to 1000.
  const int32_t lo = std::max(Minimum, 0), hi = std::max(Maximum, 0);
  FMinimum = std::min(lo, hi);
  FMaximum = std::max(lo, hi);
  FDefault = std::clamp(Default, FMinimum, FMaximum);
  FCurrent = std::clamp(Current, FMinimum, FMaximum);
  FValue = FCurrent;
}

void TTimeInputModel::SetValue(int64_t Ms) { FValue = int32_t(std::clamp<int64_t>(Ms, FMinimum, FMaximum)); }

// Takes the nearest allowed value and returns false if the range changed the sum, so the caller
// knows that its fields no longer match the model.
bool TTimeInputModel::SetParts(const TTimeParts& Parts) {
  const int64_t ms = JoinMilliseconds(Parts);
  SetValue(ms);
  return ms == FValue;
}

void ColorToUnitRGB(TColor Color, double& R, double& G, double& B) {
  const TRGBA c = ColorToRGBA(Color);
  R = c.R / 255.0;
  G = c.G / 255.0;
  B = c.B / 255.0;
}

TColor UnitRGBToColor(double R, double G, double B) {
  // NaN is replaced first because std::clamp would let it through and std::lround has no defined
  // result for it. Rounding to nearest, 0.5 becomes 128, and a byte divided by 255 in
  // ColorToUnitRGB comes back as the same byte.
  auto byte = [](double v) { return uint8_t(std::lround(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0) * 255.0)); };
  return RGBAToColor(TRGBA(byte(R), byte(G), byte(B)));
}
