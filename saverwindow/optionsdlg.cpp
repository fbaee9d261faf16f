// The options dialog over FLTK: builds the rows a table asks for, forwards every edit to the
// dialog's model and shows what the model says (looks, hints, reset buttons, Apply).
#include "saverwindow/optionsdlg.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <exception>

#include "core/exceptions.h"
#include "options/inifile.h"
#include "saverwindow/app.h"
#include "saverwindow/flcolor.h"
#include "saverwindow/ini_widgets.h"
#include "saverwindow/inputdlgs.h"
#include "saverwindow/translate_widgets.h"
#include "services/messages.h"
#include "services/translate.h"

namespace {

// Heights of the editors, centred in their 32-pixel rows.
constexpr int EditHeight = 22;
constexpr int ComboHeight = 22;
constexpr int CheckHeight = 20;
constexpr int PushButtonHeight = 25;
constexpr int MemoHeight = 32;
constexpr int LabelHeight = 20;

// A label that hands the focus to its control when clicked or when its "&" key is pressed
// with Alt.
class TFocusLabel : public Fl_Box {
 public:
  TFocusLabel(int X, int Y, int W, int H) : Fl_Box(X, Y, W, H) {
    box(FL_NO_BOX);
    align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    labelfont(TDForm::FormFont());
    labelsize(TDForm::FormFontSize());
    set_flag(SHORTCUT_LABEL);
  }
  Fl_Widget* FocusControl = nullptr;
  int handle(int Event) override {
    if (FocusControl && (Event == FL_PUSH || (Event == FL_SHORTCUT && test_shortcut(label(), true)))) {
      FocusControl->take_focus();
      return 1;
    }
    return Fl_Box::handle(Event);
  }
};

// A bevel that shows only its top line, engraved.
class TBevelTopLine : public Fl_Box {
 public:
  TBevelTopLine(int X, int Y, int W, int H) : Fl_Box(X, Y, W, H) { box(FL_NO_BOX); }
  void draw() override {
    fl_color(FL_DARK3);
    fl_xyline(x(), y(), x() + w() - 1);
    fl_color(FL_LIGHT3);
    fl_xyline(x(), y() + 1, x() + w() - 1);
  }
};

int LabelWidth(const std::string& Text) {
  if (!ApplicationHasDisplay()) return int(Text.size()) * 7;
  int w = 0, h = 0;
  fl_font(TDForm::FormFont(), TDForm::FormFontSize());
  fl_measure(Text.c_str(), w, h, 0);
  return w;
}

// The window frame around the client area: taken from the main window when the window manager
// has decorated it, else the size of a usual title bar and border.
TPoint FrameSize() {
  Fl_Window* m = MainForm();
  if (m && m->shown() && m->border() && m->decorated_h() > m->h())
    return {m->decorated_w() - m->w(), m->decorated_h() - m->h()};
  return {8, 30};
}

// Runs a handler; an error it raises is shown like every other program error.
template <typename F>
void Guarded(F&& Handler) {
  try {
    Handler();
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

}  // namespace

struct TfOptions::TRow {
  TfOptions* Form = nullptr;
  int32_t Index = 0;
  TFocusLabel* Label = nullptr;
  Fl_Widget* Editor = nullptr;
  Fl_Button* InputButton = nullptr;
  Fl_Button* ResetButton = nullptr;
  Fl_Text_Buffer* Buffer = nullptr;  // the memo's text; outlives the memo
  std::string Hint;
  int ShownLook = -1;  // none yet: the first state sets the colours
  ~TRow() { delete Buffer; }
};

TfOptions::TfOptions(const TOption* Options, int32_t OptionCount, TParam* Params, TOptionChanged OptionChanged,
                     std::vector<TOptionTemplate> Templates)
    : TDForm(415, 307, "fOptions", "Options"),
      FModel(Options, OptionCount, Params, std::move(OptionChanged), std::move(Templates)) {
  resizable(nullptr);
  BuildControls();
}

TfOptions::~TfOptions() {
  if (FPositionRegistered && MainIni) MainIni->UnregisterRW(BindRW<&TfOptions::RWPosition>(this));
  // The memos go before the buffers they show.
  clear();
}

namespace {

using TRow = TfOptions::TRow;

// The builders of the option editors, one per kind of control: each makes the editor of row r
// (option o, captioned caption) in rectangle e and connects it to the row's dialog.

// A user edit of the row's editor, reported to its dialog.
void RowEdited(Fl_Widget*, void* d) {
  auto* r = static_cast<TRow*>(d);
  Guarded([r] { r->Form->EditorChange(r->Index); });
}

Fl_Widget* BuildCheck(TRow& r, const TOption&, const TRect& e, const std::string&) {
  auto* c = new Fl_Check_Button(e.Left, e.Top, e.Width(), e.Height(), " ");
  c->callback(RowEdited, &r);
  return c;
}

Fl_Widget* BuildCombo(TRow& r, const TOption& o, const TRect& e, const std::string&) {
  auto* c = new Fl_Choice(e.Left, e.Top, e.Width(), e.Height());
  c->textsize(TDForm::FormFontSize());
  for (const std::string& item : OptionCaptions(o.DefaultStr))
    c->add(EscapeMenuLabel(item).c_str(), 0, nullptr, nullptr, 0);
  c->callback(RowEdited, &r);
  return c;
}

// A push button carries the option's caption itself and reports its clicks, not edits.
Fl_Widget* BuildButton(TRow& r, const TOption&, const TRect& e, const std::string& caption) {
  auto* b = new Fl_Button(e.Left, e.Top, e.Width(), e.Height());
  b->copy_label(caption.c_str());
  b->labelsize(TDForm::FormFontSize());
  b->callback(
      [](Fl_Widget*, void* d) {
        auto* r = static_cast<TRow*>(d);
        Guarded([r] { r->Form->Model().ButtonClicked(r->Index); });
      },
      &r);
  return b;
}

// Several lines of text in a memo; the row owns the buffer the memo shows.
Fl_Widget* BuildMemo(TRow& r, const TOption&, const TRect& e, const std::string&) {
  auto* m = new Fl_Text_Editor(e.Left, e.Top, e.Width(), e.Height());
  r.Buffer = new Fl_Text_Buffer;
  m->buffer(r.Buffer);
  m->textsize(TDForm::FormFontSize());
  m->scrollbar_width(12);
  m->scrollbar_align(FL_ALIGN_RIGHT);
  r.Buffer->add_modify_callback(
      [](int, int, int, int, const char*, void* d) {
        auto* r = static_cast<TRow*>(d);
        if (r->Form->Model().DoOnChange) Guarded([r] { r->Form->EditorChange(r->Index); });
      },
      &r);
  return m;
}

Fl_Widget* BuildText(TRow& r, const TOption&, const TRect& e, const std::string&) {
  auto* in = new Fl_Input(e.Left, e.Top, e.Width(), e.Height());
  in->textsize(TDForm::FormFontSize());
  in->when(FL_WHEN_CHANGED);
  in->callback(RowEdited, &r);
  return in;
}

// The builder of an option style's editor and the editor's height in its 32-pixel row.
struct TEditorKind {
  int Height;
  Fl_Widget* (*Build)(TRow& r, const TOption& o, const TRect& e, const std::string& caption);
};

TEditorKind EditorKind(TVisualStyle Typ) {
  switch (Typ) {
    case vsCheck: return {CheckHeight, BuildCheck};
    case vsCombo: return {ComboHeight, BuildCombo};
    case vsButton: return {PushButtonHeight, BuildButton};
    case vsStrings: return {MemoHeight, BuildMemo};
    default: return {EditHeight, BuildText};  // every other style, an unknown one included, is edited as text
  }
}

// The small buttons beside an editor ("..." for an input dialog, "<<" for the default): they
// take no focus, and a click goes to Click with the row's index.
template <void (TfOptions::*Click)(int32_t)>
Fl_Button* BuildSideButton(TRow& r, const TRect& b, const char* Label) {
  auto* button = new Fl_Button(b.Left, b.Top, b.Width(), b.Height(), Label);
  button->labelsize(TDForm::FormFontSize());
  button->clear_visible_focus();
  button->callback(
      [](Fl_Widget*, void* d) {
        auto* r = static_cast<TRow*>(d);
        Guarded([r] { (r->Form->*Click)(r->Index); });
      },
      &r);
  return button;
}

// The row of option Index in its cell: label, editor and side buttons, in that order (the
// order of the focus). RightEnd grows to the row's right end.
std::unique_ptr<TRow> BuildRow(TfOptions& Form, int32_t Index, const TRect& Cell, int32_t& RightEnd) {
  const TOption& o = Form.Model().Option(Index);
  auto row = std::make_unique<TRow>();
  row->Form = &Form;
  row->Index = Index;
  // The labels keep their English text, which TranslateForm translates once; they are measured
  // in the language they will show.
  const std::string caption = SpacedName(o.Name);
  const TEditorKind kind = EditorKind(o.Typ);
  const TOptionRowLayout l = LayoutOptionRow(o.Typ, Cell, LabelWidth(Translate(caption)), LabelHeight, kind.Height);
  RightEnd = std::max(RightEnd, l.RightEnd());
  if (l.HasLabel) {
    row->Label = new TFocusLabel(l.Label.Left, l.Label.Top, l.Label.Width(), l.Label.Height());
    row->Label->copy_label(caption.c_str());
  }
  row->Editor = kind.Build(*row, o, l.Editor, caption);
  row->Editor->labelsize(TDForm::FormFontSize());
  if (row->Label) row->Label->FocusControl = row->Editor;
  if (l.HasInputButton) row->InputButton = BuildSideButton<&TfOptions::InputClick>(*row, l.InputButton, "...");
  if (l.HasResetButton) {
    row->ResetButton = BuildSideButton<&TfOptions::ResetClick>(*row, l.ResetButton, "<<");
    row->ResetButton->hide();
  }
  return row;
}

// A button of the dialog's bottom line, placed by PlaceDialog.
template <void (TfOptions::*Click)()>
Fl_Button* BuildDialogButton(TfOptions& Form, const char* Label) {
  auto* b = new Fl_Button(0, 0, DialogButtonWidth, DialogButtonHeight, Label);
  b->callback([](Fl_Widget*, void* d) { Guarded([d] { (static_cast<TfOptions*>(d)->*Click)(); }); }, &Form);
  return b;
}

}  // namespace

void TfOptions::BuildControls() {
  begin();
  auto* labelTemplate = new TFocusLabel(8, 8, 52, 21);
  labelTemplate->label("&Template");
  labelTemplate->size(std::max(LabelWidth(Translate(RemoveAccelerators("&Template"))), 1), 21);
  FLabelTemplate = labelTemplate;
  FComboBoxTemplate = new Fl_Choice(64, 8, 217, 21);
  FComboBoxTemplate->textsize(FormFontSize());
  FComboBoxTemplate->when(FL_WHEN_RELEASE_ALWAYS);
  for (const std::string& item : FModel.TemplateItems())
    FComboBoxTemplate->add(EscapeMenuLabel(item).c_str(), 0, nullptr, nullptr, 0);
  FComboBoxTemplate->callback(
      [](Fl_Widget*, void* d) { Guarded([d] { static_cast<TfOptions*>(d)->ComboBoxTemplateChange(); }); }, this);
  labelTemplate->FocusControl = FComboBoxTemplate;
  FBevel1 = new TBevelTopLine(8, 34, 399, 8);

  // The work area the dialog opens on decides how many rows a column may hold.
  Center();
  const TRect area = WorkAreaNear({x(), y(), x() + w(), y() + h()});
  const TPoint frame = FrameSize();
  FGrid = OptionsGridFor(FModel.OptionCount(), area, frame.X, frame.Y);

  int32_t rightEnd = 0;
  for (int32_t i = 0; i < FModel.OptionCount(); ++i) {
    FRows.push_back(BuildRow(*this, i, OptionRowRect(FGrid, i), rightEnd));
    const TRow& row = *FRows.back();
    FComponents.emplace(OptionComponentName(FModel.Option(i).Name), row.Editor);
    if (row.ResetButton) FComponents.emplace("Default" + std::to_string(i), row.ResetButton);
  }

  FBevel2 = new TBevelTopLine(8, 0, 399, 8);
  FButtonOk = BuildDialogButton<&TfOptions::ButtonOkClick>(*this, "&OK");
  FButtonOk->shortcut(FL_Enter);
  FButtonCancel = BuildDialogButton<&TfOptions::ButtonCancelClick>(*this, "&Cancel");
  FButtonApply = BuildDialogButton<&TfOptions::ButtonApplyClick>(*this, "&Apply");
  FDButton1 = new Fl_Button(0, 0, DialogButtonWidth, DialogButtonHeight, "&Add");
  FDButton2 = new Fl_Button(0, 0, DialogButtonWidth, DialogButtonHeight, "&Delete");
  for (Fl_Button* b : {FButtonOk, FButtonCancel, FButtonApply, FDButton1, FDButton2}) b->labelsize(FormFontSize());
  for (Fl_Button* b : {FDButton1, FDButton2}) {
    b->hide();
    b->deactivate();
  }
  end();

  FComponents.emplace("LabelTemplate", FLabelTemplate);
  FComponents.emplace("ComboBoxTemplate", FComboBoxTemplate);
  FComponents.emplace("Bevel1", FBevel1);
  FComponents.emplace("Bevel2", FBevel2);
  FComponents.emplace("ButtonOk", FButtonOk);
  FComponents.emplace("ButtonCancel", FButtonCancel);
  FComponents.emplace("ButtonApply", FButtonApply);
  FComponents.emplace("DButton1", FDButton1);
  FComponents.emplace("DButton2", FDButton2);

  // The close box and Escape cancel.
  callback([](Fl_Widget*, void* d) { static_cast<TfOptions*>(d)->ButtonCancelClick(); }, this);
  PlaceDialog(rightEnd);
}

void TfOptions::PlaceDialog(int32_t RightEnd) {
  const TPoint client = OptionsClientSize(FGrid, RightEnd);
  const int cx = x() + w() / 2, cy = y() + h() / 2;
  size(client.X, client.Y);
  const int by = client.Y - 8 - DialogButtonHeight;
  int bx = client.X - 8 - DialogButtonWidth;
  for (Fl_Button* b : {FButtonApply, FButtonCancel, FButtonOk}) {
    b->resize(bx, by, DialogButtonWidth, DialogButtonHeight);
    bx -= DialogButtonWidth + 8;
  }
  FDButton1->resize(8, by, DialogButtonWidth, DialogButtonHeight);
  FDButton2->resize(8 + DialogButtonWidth + 8, by, DialogButtonWidth, DialogButtonHeight);
  FBevel2->resize(8, by - 8, client.X - 16, 8);
  FBevel1->resize(8, 34, client.X - 16, 8);
  // The list starts past its label, which may be longer in another language.
  const int listLeft = std::max(64, FLabelTemplate->x() + FLabelTemplate->w() + 4);
  FComboBoxTemplate->resize(listLeft, 8, std::max(client.X - listLeft - 8, 80), 21);
  // Keep the centre where it was until the stored position (if any) takes over.
  position(cx - client.X / 2, cy - client.Y / 2);
  if (MainIni) {
    MainIni->RegisterRW(BindRW<&TfOptions::RWPosition>(this));
    FPositionRegistered = true;
  } else {
    Center();
  }
}

void TfOptions::SetNote(const std::string& Text) {
  if (Text.empty() || FNote) return;
  const int width = w() - 16;
  fl_font(FormFont(), FormFontSize());
  int tw = width, th = 0;
  fl_measure(Text.c_str(), tw, th, 0);
  const int top = FBevel2->y(), grow = th + 8;
  begin();
  FNote = new Fl_Box(8, top, width, th + 4);
  FNote->copy_label(Text.c_str());
  FNote->labelsize(FormFontSize());
  FNote->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  end();
  FComponents.emplace("LabelNote", FNote);
  const int cx = x() + w() / 2;
  size(w(), h() + grow);
  position(cx - w() / 2, y());
  for (Fl_Widget* b : std::initializer_list<Fl_Widget*>{FBevel2, FButtonOk, FButtonCancel, FButtonApply, FDButton1, FDButton2})
    b->position(b->x(), b->y() + grow);
}

void TfOptions::RWPosition(bool Save) { RWFormPos(*this, Save); }

Fl_Widget* TfOptions::FindComponent(const std::string& Name) const {
  auto it = FComponents.find(Name);
  return it == FComponents.end() ? nullptr : it->second;
}
Fl_Widget* TfOptions::Editor(int32_t Index) const { return FRows[size_t(Index)]->Editor; }
Fl_Widget* TfOptions::Label(int32_t Index) const { return FRows[size_t(Index)]->Label; }
Fl_Button* TfOptions::InputButton(int32_t Index) const { return FRows[size_t(Index)]->InputButton; }
Fl_Button* TfOptions::ResetButton(int32_t Index) const { return FRows[size_t(Index)]->ResetButton; }

void TfOptions::PushEditor(int32_t Index) {
  const TOption& o = FModel.Option(Index);
  const TOptionEditor& e = FModel.Editor(Index);
  TRow& r = *FRows[size_t(Index)];
  const bool was = FModel.DoOnChange;
  FModel.DoOnChange = false;
  switch (o.Typ) {
    case vsCheck: static_cast<Fl_Check_Button*>(r.Editor)->value(e.Checked ? 1 : 0); break;
    case vsCombo: {
      auto* c = static_cast<Fl_Choice*>(r.Editor);
      if (e.ItemIndex >= 0 && e.ItemIndex < c->size() - 1)
        c->value(e.ItemIndex);
      else
        c->value(static_cast<const Fl_Menu_Item*>(nullptr));
      break;
    }
    case vsButton: break;
    case vsStrings: r.Buffer->text(e.Text.c_str()); break;
    default: static_cast<Fl_Input*>(r.Editor)->value(e.Text.data(), int(e.Text.size())); break;
  }
  FModel.DoOnChange = was;
}

void TfOptions::PushAllEditors() {
  for (int32_t i = 0; i < FModel.OptionCount(); ++i) PushEditor(i);
}

void TfOptions::PullEditor(int32_t Index) {
  const TOption& o = FModel.Option(Index);
  TOptionEditor& e = FModel.Editor(Index);
  TRow& r = *FRows[size_t(Index)];
  switch (o.Typ) {
    case vsCheck: e.Checked = static_cast<Fl_Check_Button*>(r.Editor)->value() != 0; break;
    case vsCombo: e.ItemIndex = static_cast<Fl_Choice*>(r.Editor)->value(); break;
    case vsButton: break;
    case vsStrings: {
      char* t = r.Buffer->text();
      e.Text = t;
      free(t);
      break;
    }
    default: {
      auto* in = static_cast<Fl_Input*>(r.Editor);
      e.Text.assign(in->value(), size_t(in->size()));
      break;
    }
  }
}

void TfOptions::ShowState() {
  const TLookColors normal = EditorLookColors(elNormal), error = EditorLookColors(elError);
  for (int32_t i = 0; i < FModel.OptionCount(); ++i) {
    TRow& r = *FRows[size_t(i)];
    const TOptionEditor& e = FModel.Editor(i);
    if (r.Hint != e.Hint) {
      r.Hint = e.Hint;
      const char* tip = r.Hint.empty() ? nullptr : r.Hint.c_str();
      for (Fl_Widget* w : {static_cast<Fl_Widget*>(r.Label), r.Editor, static_cast<Fl_Widget*>(r.InputButton),
                           static_cast<Fl_Widget*>(r.ResetButton)})
        if (w) w->copy_tooltip(tip);
    }
    if (r.ShownLook != int(e.Look)) {
      r.ShownLook = int(e.Look);
      const TLookColors& c = e.Look == elError ? error : normal;
      if (auto* in = dynamic_cast<Fl_Input*>(r.Editor)) {
        in->color(ToFl(c.Background));
        in->textcolor(ToFl(c.Font));
      } else if (auto* m = dynamic_cast<Fl_Text_Editor*>(r.Editor)) {
        m->color(ToFl(c.Background));
        m->textcolor(ToFl(c.Font));
      }
      r.Editor->redraw();
    }
    if (r.ResetButton) {
      if (e.ResetVisible)
        r.ResetButton->show();
      else
        r.ResetButton->hide();
    }
  }
  if (FModel.ApplyEnabled())
    FButtonApply->activate();
  else
    FButtonApply->deactivate();
  redraw();
}

void TfOptions::FormShow() {
  FModel.Show();
  PushAllEditors();
  ShowState();
}

void TfOptions::EditorChange(int32_t Index) {
  PullEditor(Index);
  if (!FModel.DoOnChange) return;
  FModel.EditorChanged(Index);
  ShowState();
}

void TfOptions::SetEditorText(int32_t Index, const std::string& Text) {
  TRow& r = *FRows[size_t(Index)];
  if (r.Buffer) {
    r.Buffer->text(Text.c_str());  // the buffer reports the edit itself
  } else if (auto* in = dynamic_cast<Fl_Input*>(r.Editor)) {
    in->value(Text.data(), int(Text.size()));
    EditorChange(Index);
  }
}

void TfOptions::ButtonOkClick() {
  // A failing callback keeps the dialog open with the options after it still pending.
  try {
    FModel.Ok();
  } catch (...) {
    ShowState();
    throw;
  }
  Close(mrOk);
}

void TfOptions::ButtonCancelClick() { Close(mrCancel); }

void TfOptions::ButtonApplyClick() {
  // Shown also when a callback fails half way.
  struct TShowState {
    TfOptions* Form;
    ~TShowState() { Form->ShowState(); }
  } show{this};
  FModel.Apply();
}

void TfOptions::ComboBoxTemplateChange() {
  const int item = FComboBoxTemplate->value();
  if (item < 0) return;
  FModel.ChooseTemplate(item);
  PushAllEditors();
  ShowState();
}

void TfOptions::ResetClick(int32_t Index) {
  FModel.Reset(Index);
  PushEditor(Index);
  ShowState();
}

void TfOptions::InputClick(int32_t Index) {
  const TOption& o = FModel.Option(Index);
  const std::string caption = Translate(SpacedName(o.Name));
  TParam v = FModel.EditorValue(Index);
  bool ok = false;
  switch (o.Typ) {
    case vsSpin: ok = InputInteger(caption, v.Num, o.Minimum, o.Maximum, o.Default); break;
    case vsTime: ok = InputTime(caption, v.Num, o.Minimum, o.Maximum, o.Default); break;
    case vsString: ok = InputString(caption, v.Str, o.DefaultStr, tlSingle); break;
    case vsStrings: ok = InputString(caption, v.Str, o.DefaultStr, tlMulti); break;
    case vsFilename: ok = InputFileName(caption, v.Str); break;
    case vsDirectory: ok = InputDirectory(Translate("Select") + " " + caption + ".", v.Str); break;
    case vsColor: ok = InputColor(caption, v.Num, o.Default); break;
    case vsUnknown: throw Exception("Invalid option type.");
    default: return;  // a float has no input dialog
  }
  if (!ok) return;
  // The chosen value lands in the editor as if typed.
  FModel.ShowValue(Index, v);
  PushEditor(Index);
  EditorChange(Index);
}

void TfOptions::Close(TModalResult Result) {
  FModalResult = Result;
  hide();
}

TModalResult TfOptions::ShowModal() {
  FModalResult = mrNone;
  FormShow();
  set_modal();
  show();
  while (shown()) Fl::wait();
  return FModalResult;
}

bool ShowOptions(const std::string& Caption, const TOption* Options, int32_t OptionCount, TParam* Params,
                 TOptionChanged OptionChanged, const TOptionTemplate* Templates, int32_t TemplateCount,
                 const std::string& Note) {
  if (!ApplicationHasDisplay()) {
    LogAdd("The options dialog \"" + Caption + "\" needs a display; no option was changed.", mlWarning);
    return false;
  }
  if (!Options || !Params || OptionCount < 0 || OptionCount > MaxOptions) {
    LogAdd("The options dialog \"" + Caption + "\" was given no valid option table.", mlError);
    return false;
  }
  std::vector<TOptionTemplate> templates;
  if (Templates)
    for (int32_t i = 0; i < TemplateCount; ++i) templates.push_back(Templates[i]);
  TfOptions dlg(Options, OptionCount, Params, std::move(OptionChanged), std::move(templates));
  dlg.SetCaption(Caption);
  dlg.SetNote(Note);
  TranslateForm(&dlg);
  return dlg.ShowModal() == mrOk;
}
