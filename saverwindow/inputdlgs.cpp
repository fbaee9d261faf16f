// The input dialogs over FLTK; their arithmetic (ranges, track bar, time parts, colours) lives in
// options/optionsdlgmodel.
#include "saverwindow/inputdlgs.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>

#include <cmath>
#include <cstdlib>

#include "numbers/numtext.h"
#include "options/file.h"
#include "saverwindow/app.h"
#include "saverwindow/flcolor.h"
#include "saverwindow/translate_widgets.h"
#include "services/messages.h"
#include "services/translate.h"

namespace {

// Builds small modal dialogs in which the user edits a number, a duration, a text or a colour, and
// passes file and folder choices on to ExecuteDialog. Each Input function first makes sure there
// is a display, builds its dialog on the stack, runs ShowModal and copies the result to the
// caller's variable only after OK, so cancelling leaves that variable unchanged. Number and
// duration dialogs keep their value in Model: a widget's callback changes the model, then
// ShowValue writes the model back to the widgets. FLTK runs no callback for values set by the
// program, so this does not loop.
constexpr int Gap = 8;
// Four buttons with a gap between them and at both ends take 4 * 81 + 5 * 8 = 364 pixels, the
// width of the number and duration dialogs.
constexpr int ButtonW = 81;
constexpr int ButtonH = 25;
constexpr int EditH = 22;

// The button joins the group that is open at the time, so this must be called between begin() and
// end(). FLTK keeps the label's pointer without copying the text, so Label has to outlive the
// button; string literals do.
Fl_Button* SmallButton(int X, int Y, const char* Label) {
  auto* b = new Fl_Button(X, Y, ButtonW, ButtonH, Label);
  b->labelsize(TDForm::FormFontSize());
  return b;
}

void SetLook(Fl_Input* Edit, TEditorLook Look, const std::string& Tip) {
  const TLookColors c = EditorLookColors(Look);
  Edit->color(ToFl(c.Background));
  Edit->textcolor(ToFl(c.Font));
  // A null tip removes the tooltip, including a complaint left from earlier input.
  Edit->copy_tooltip(Tip.empty() ? nullptr : Tip.c_str());
  Edit->redraw();
}

std::string DurationText(int64_t Ms) { return MsToText(Ms, 1, -3, twVariable, 0); }

bool NoDisplay(const std::string& Caption) {
  if (ApplicationHasDisplay()) return false;
  LogAdd("The input dialog \"" + Caption + "\" needs a display.", mlWarning);
  return true;
}

}  // namespace

// ---- Common frame -----------------------------------------------------------------------------------

TfInputDialog::TfInputDialog(int W, int H, const std::string& Name, const std::string& Caption)
    : TDForm(W, H, Name, Caption) {
  // Without a resizable widget the user cannot resize the window, and the children keep their
  // places when AddButtons changes its height.
  resizable(nullptr);
  set_modal();
  // The window's callback runs for the close button and for Escape, so both count as Cancel.
  callback([](Fl_Widget*, void* d) { static_cast<TfInputDialog*>(d)->Cancel(); }, this);
}

// Places the closing row right-aligned at Y and fits the window's height below it, replacing the
// height given to the constructor. It therefore comes last, once the rest of the layout is known.
// In a window 364 wide, Cancel starts at 364 - 8 - 81 = 275 and OK at 364 - 2 * 89 = 186.
void TfInputDialog::AddButtons(int Y) {
  ButtonCancel = SmallButton(w() - Gap - ButtonW, Y, "&Cancel");
  ButtonOk = SmallButton(w() - 2 * (Gap + ButtonW), Y, "&OK");
  // A shortcut is tried only after the focused widget has declined the key, so Enter in the
  // multi-line editor starts a new line instead of closing the dialog.
  ButtonOk->shortcut(FL_Enter);
  ButtonOk->callback([](Fl_Widget*, void* d) { static_cast<TfInputDialog*>(d)->Accept(); }, this);
  ButtonCancel->callback([](Fl_Widget*, void* d) { static_cast<TfInputDialog*>(d)->Cancel(); }, this);
  size(w(), Y + ButtonH + Gap);
}

// Runs FLTK's event loop until the window is hidden, which Accept and Cancel both do as their last
// step. The dialog object and its widgets still exist afterwards, so the caller can read the
// result from it.
bool TfInputDialog::ShowModal() {
  if (!ApplicationHasDisplay()) return false;
  TranslateForm(this);
  Center();
  show();
  while (shown()) Fl::wait();
  return FAccepted;
}

void TfInputDialog::Accept() {
  // The derived dialog takes over its last input here, before the window closes and ShowModal
  // returns.
  Accepted();
  FAccepted = true;
  hide();
}

void TfInputDialog::Cancel() {
  FAccepted = false;
  hide();
}

// ---- Whole numbers ----------------------------------------------------------------------------------

TfInputInteger::TfInputInteger(const std::string& Caption, int32_t Value, int32_t Minimum, int32_t Maximum,
                               int32_t Default)
    : TfInputDialog(4 * ButtonW + 5 * Gap, 140, "fInputInteger", Caption), Model(Value, Minimum, Maximum, Default) {
  // Widgets made from here to end() become children of the form, which also deletes them.
  begin();
  Edit = new Fl_Input(Gap, Gap, w() - 2 * Gap, EditH);
  Edit->textsize(FormFontSize());
  // The callback runs at every change of the text, so errors show while the user is typing.
  Edit->when(FL_WHEN_CHANGED);
  Edit->callback([](Fl_Widget*, void* d) { static_cast<TfInputInteger*>(d)->EditChange(); }, this);
  TrackBar = new Fl_Slider(Gap, 2 * Gap + EditH, w() - 2 * Gap, 24);
  TrackBar->type(FL_HOR_NICE_SLIDER);
  // The slider runs over the model's track positions, not over the values themselves; the model
  // converts between the two.
  TrackBar->bounds(0, Model.TrackMax());
  TrackBar->step(1);
  TrackBar->callback([](Fl_Widget*, void* d) { static_cast<TfInputInteger*>(d)->TrackBarChange(); }, this);
  // The index of a caption is cast to TIntegerShortcut, so these must stay in the order of that
  // enumeration.
  static const char* const captions[4] = {"Minimum", "Current", "Maximum", "Default"};
  const int y = TrackBar->y() + TrackBar->h() + Gap;
  // A copy tries out each shortcut to get its text for the tooltip, so the model keeps the value
  // being edited.
  TIntegerInputModel values = Model;
  for (int i = 0; i < 4; ++i) {
    Shortcuts[i] = SmallButton(Gap + i * (ButtonW + Gap), y, captions[i]);
    // All four buttons share this callback, which finds its shortcut by comparing the clicked
    // widget with the stored pointers.
    Shortcuts[i]->callback(
        [](Fl_Widget* w, void* d) {
          auto* f = static_cast<TfInputInteger*>(d);
          for (int k = 0; k < 4; ++k)
            if (f->Shortcuts[k] == w) f->ShortcutClick(TIntegerShortcut(k));
        },
        this);
    values.Shortcut(TIntegerShortcut(i));
    // The text is a temporary, so the tooltip has to be a copy.
    Shortcuts[i]->copy_tooltip(values.Text().c_str());
  }
  // The slider ends at 38 + 24 = 62, so y is 70, this row starts at 70 + 25 + 16 = 111 and the
  // window becomes 111 + 25 + 8 = 144 high.
  AddButtons(y + ButtonH + 2 * Gap);
  end();
  ShowValue(true);
}

// Brings the widgets in line with the model. With Text false the edit is left alone, because
// rewriting it during typing would disturb the user's unfinished text and cursor.
void TfInputInteger::ShowValue(bool Text) {
  if (Text) {
    const std::string t = Model.Text();
    Edit->value(t.c_str());
    SetLook(Edit, elNormal, RangeText());
  }
  TrackBar->value(Model.TrackPosition());
}

void TfInputInteger::EditChange() {
  std::string complaints;
  const bool ok = Model.SetText(Edit->value(), complaints);
  // Text the model complains about turns the edit to the error colours and puts the complaint in
  // its tooltip, in place of the range. OK remains available meanwhile.
  SetLook(Edit, ok ? elNormal : elError, ok ? RangeText() : complaints);
  ShowValue(false);
}

std::string TfInputInteger::RangeText() const {
  // The shortcuts are applied to a copy, so asking for the range does not move the current value.
  // Bounds shown as 0 and 100 give "[0..100]".
  TIntegerInputModel bounds = Model;
  bounds.Shortcut(isMinimum);
  std::string r = "[" + bounds.Text() + "..";
  bounds.Shortcut(isMaximum);
  return r + bounds.Text() + "]";
}

void TfInputInteger::TrackBarChange() {
  // The slider's value is a double; rounding keeps a position such as 2.9999 from being cut down
  // to 2.
  Model.SetTrackPosition(int32_t(std::lround(TrackBar->value())));
  ShowValue(true);
}

void TfInputInteger::ShortcutClick(TIntegerShortcut Which) {
  Model.Shortcut(Which);
  ShowValue(true);
}

void TfInputInteger::Accepted() {
  std::string complaints;
  // The text is read once more on OK. Complaints are dropped at this point, and the result is the
  // value the model holds afterwards.
  Model.SetText(Edit->value(), complaints);
}

bool InputInteger(const std::string& Caption, int32_t& Value, int32_t Minimum, int32_t Maximum, int32_t Default) {
  if (NoDisplay(Caption)) return false;
  TfInputInteger dlg(Caption, Value, Minimum, Maximum, Default);
  if (!dlg.ShowModal()) return false;
  Value = dlg.Model.Value();
  return true;
}

// ---- Durations ---------------------------------------------------------------------------------------

TfInputTime::TfInputTime(const std::string& Caption, int32_t Ms, int32_t Minimum, int32_t Maximum, int32_t Default)
    : TfInputDialog(4 * ButtonW + 5 * Gap, 150, "fInputTime", Caption), Model(Ms, Minimum, Maximum, Default) {
  begin();
  static const char* const captions[4] = {"Hours", "Minutes", "Seconds", "Milliseconds"};
  // A negative hour limit is raised to 0, so that the first field's range does not run backwards.
  // The limits, captions and fields share one index order, which ShowValue and FieldChange rely
  // on.
  const double limits[4] = {double(std::max<int64_t>(Model.MaxHours(), 0)), 59, 59, 999};
  // The labels stand above the fields, and these 16 pixels make room for them.
  const int top = Gap + 16;
  for (int i = 0; i < 4; ++i) {
    Fields[i] = new Fl_Spinner(Gap + i * (ButtonW + Gap), top, ButtonW, EditH, captions[i]);
    Fields[i]->align(FL_ALIGN_TOP_LEFT);
    Fields[i]->labelsize(FormFontSize());
    Fields[i]->textsize(FormFontSize());
    Fields[i]->range(0, limits[i]);
    Fields[i]->step(1);
    Fields[i]->callback([](Fl_Widget*, void* d) { static_cast<TfInputTime*>(d)->FieldChange(); }, this);
  }
  const int y = top + EditH + Gap;
  Total = new Fl_Box(Gap, y, 2 * ButtonW + Gap, EditH);
  Total->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  Total->labelsize(FormFontSize());
  // The permitted range appears only in this tooltip; the label itself shows the current total.
  Total->copy_tooltip(("[" + DurationText(Model.Minimum()) + ".." + DurationText(Model.Maximum()) + "]").c_str());
  const int by = y + EditH + Gap;
  ButtonCurrent = SmallButton(Gap, by, "Current");
  ButtonDefault = SmallButton(2 * Gap + ButtonW, by, "Default");
  ButtonCurrent->callback(
      [](Fl_Widget*, void* d) {
        auto* f = static_cast<TfInputTime*>(d);
        f->Model.ToCurrent();
        f->ShowValue();
      },
      this);
  ButtonDefault->callback(
      [](Fl_Widget*, void* d) {
        auto* f = static_cast<TfInputTime*>(d);
        f->Model.ToDefault();
        f->ShowValue();
      },
      this);
  AddButtons(by + ButtonH + 2 * Gap);
  end();
  ShowValue();
}

void TfInputTime::ShowValue() {
  const TTimeParts p = Model.Parts();
  const int64_t v[4] = {p.Hours, p.Minutes, p.Seconds, p.Milliseconds};
  for (int i = 0; i < 4; ++i) Fields[i]->value(double(v[i]));
  // The text is kept in a member because label() stores only the pointer; a local string would be
  // gone by the time the box is drawn.
  FTotalText = "= " + DurationText(Model.Value());
  Total->label(FTotalText.c_str());
  redraw();
}

// A change in one field sends all four to the model together. The parts the model then holds are
// written back, so the fields and the total show the value it accepted and not the raw input.
void TfInputTime::FieldChange() {
  TTimeParts p;
  p.Hours = int64_t(std::llround(Fields[0]->value()));
  p.Minutes = int64_t(std::llround(Fields[1]->value()));
  p.Seconds = int64_t(std::llround(Fields[2]->value()));
  p.Milliseconds = int64_t(std::llround(Fields[3]->value()));
  Model.SetParts(p);
  ShowValue();
}

bool InputTime(const std::string& Caption, int32_t& Ms, int32_t Minimum, int32_t Maximum, int32_t Default) {
  if (NoDisplay(Caption)) return false;
  TfInputTime dlg(Caption, Ms, Minimum, Maximum, Default);
  if (!dlg.ShowModal()) return false;
  Ms = dlg.Model.Value();
  return true;
}

// ---- Texts ------------------------------------------------------------------------------------------

TfInputString::TfInputString(const std::string& Caption, const std::string& Value, const std::string& Default,
                             TTextLines Lines)
    : TfInputDialog(420, 100, "fInputString", Caption), FCurrent(Value), FDefault(Default) {
  begin();
  int y = Gap;
  // Just one of the two editors is created, and Value and SetValue tell which by testing Edit.
  if (Lines == tlMulti) {
    FBuffer = new Fl_Text_Buffer;
    Memo = new Fl_Text_Editor(Gap, y, w() - 2 * Gap, 160);
    Memo->buffer(FBuffer);
    Memo->textsize(FormFontSize());
    y += Memo->h() + Gap;
  } else {
    Edit = new Fl_Input(Gap, y, w() - 2 * Gap, EditH);
    Edit->textsize(FormFontSize());
    y += EditH + Gap;
  }
  ButtonCurrent = SmallButton(Gap, y, "Current");
  ButtonDefault = SmallButton(2 * Gap + ButtonW, y, "Default");
  ButtonCurrent->callback(
      [](Fl_Widget*, void* d) {
        auto* f = static_cast<TfInputString*>(d);
        // FCurrent is the text the dialog was opened with, so this undoes all edits made since.
        f->SetValue(f->FCurrent);
      },
      this);
  ButtonDefault->callback(
      [](Fl_Widget*, void* d) {
        auto* f = static_cast<TfInputString*>(d);
        f->SetValue(f->FDefault);
      },
      this);
  ButtonDefault->copy_tooltip(Default.empty() ? nullptr : Default.c_str());
  // With a single line y is 38, this row starts at 79 and the window becomes 112 high; with the
  // memo y is 176, the row starts at 217 and the height is 250.
  AddButtons(y + ButtonH + 2 * Gap);
  end();
  SetValue(Value);
}

// The base class would delete the children only after this body has run, when the buffer is
// already gone. The editor still unregisters from its buffer while being destroyed, so the
// children are cleared here first.
TfInputString::~TfInputString() {
  // The memo goes before its buffer.
  clear();
  delete FBuffer;
}

std::string TfInputString::Value() const {
  if (Edit) return std::string(Edit->value(), size_t(Edit->size()));
  // text() returns a copy allocated with malloc that belongs to the caller, hence free and not
  // delete.
  char* t = FBuffer->text();
  std::string r = t;
  free(t);
  return r;
}

// The single-line edit takes the text by length, while the buffer takes it as a C string and stops
// at the first zero byte.
void TfInputString::SetValue(const std::string& Text) {
  if (Edit)
    Edit->value(Text.data(), int(Text.size()));
  else
    FBuffer->text(Text.c_str());
}

bool InputString(const std::string& Caption, std::string& Value, const std::string& Default, TTextLines Lines) {
  if (NoDisplay(Caption)) return false;
  TfInputString dlg(Caption, Value, Default, Lines);
  if (!dlg.ShowModal()) return false;
  Value = dlg.Value();
  return true;
}

// ---- Colours ----------------------------------------------------------------------------------------

TfInputColor::TfInputColor(const std::string& Caption, TColor Value, TColor Default)
    : TfInputDialog(360, 180, "fInputColor", Caption), FValue(Value), FDefault(Default) {
  begin();
  Chooser = new Fl_Color_Chooser(Gap, Gap, w() - 2 * Gap, 120);
  Chooser->callback([](Fl_Widget*, void* d) { static_cast<TfInputColor*>(d)->ChooserChange(); }, this);
  const int y = Chooser->y() + Chooser->h() + Gap;
  ButtonDefault = SmallButton(Gap, y, "Default");
  ButtonDefault->copy_tooltip(ColorToText(Default).c_str());
  ButtonDefault->callback(
      [](Fl_Widget*, void* d) {
        auto* f = static_cast<TfInputColor*>(d);
        f->SetColor(f->FDefault);
      },
      this);
  ColorName = new Fl_Box(2 * Gap + ButtonW, y, w() - 3 * Gap - ButtonW, ButtonH);
  ColorName->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  ColorName->labelsize(FormFontSize());
  AddButtons(y + ButtonH + 2 * Gap);
  end();
  SetColor(Value);
}

TColor TfInputColor::Value() const { return FValue; }

void TfInputColor::SetColor(TColor Color) {
  // The colour is stored as given and not read back from the chooser. Since rgb() does not run the
  // callback, a colour the user leaves untouched is returned exactly, without a round trip through
  // floating point.
  FValue = Color;
  double r, g, b;
  ColorToUnitRGB(Color, r, g, b);
  Chooser->rgb(r, g, b);
  ShowName();
}

// Runs only when the user moves the chooser; from then on the value is the one converted from its
// red, green and blue parts.
void TfInputColor::ChooserChange() {
  FValue = UnitRGBToColor(Chooser->r(), Chooser->g(), Chooser->b());
  ShowName();
}

void TfInputColor::ShowName() {
  // label() keeps the pointer here too, so the name has to live in a member.
  FNameText = ColorToText(FValue);
  ColorName->label(FNameText.c_str());
  ColorName->redraw();
}

bool InputColor(const std::string& Caption, TColor& Value, TColor Default) {
  if (NoDisplay(Caption)) return false;
  TfInputColor dlg(Caption, Value, Default);
  if (!dlg.ShowModal()) return false;
  Value = dlg.Value();
  return true;
}

// ---- Files and folders ---------------------------------------------------------------------------------

bool InputFileName(const std::string& Caption, std::string& FileName) {
  if (NoDisplay(Caption)) return false;
  return ExecuteDialog({fckOpen, Caption, AllFiles()}, FileName);
}

bool InputDirectory(const std::string& Title, std::string& Dir) {
  if (NoDisplay(Title)) return false;
  // Choosing a folder needs no file filter, so that part of the request stays empty.
  return ExecuteDialog({fckFolder, Title, std::string()}, Dir);
}
