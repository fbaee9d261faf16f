// The message dialog over FLTK: level picture, creation time, the text with highlighted
// arguments, the record index with arrows, one button per caption, the count-down, and the
// "Use Answer for All" and "Close Program" buttons whose captions change while Shift is held.
#include "saverwindow/msgdlg.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Toggle_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/datetime.h"
#include "core/programtime.h"
#include "saverwindow/app.h"
#include "saverwindow/flcolor.h"
#include "saverwindow/form.h"
#include "services/msgdlgmodel.h"
#include "services/translate.h"

namespace {

// The picture of a message level, drawn.
class TLevelPicture : public Fl_Widget {
 public:
  TLevelPicture(int X, int Y, int W, int H) : Fl_Widget(X, Y, W, H) {}
  TMessageLevel Level = mlInformation;
  // In the 48 by 48 widget s is 44, so the symbol is drawn at size 26.
  void draw() override {
    fl_push_clip(x(), y(), w(), h());
    fl_color(parent()->color());
    fl_rectf(x(), y(), w(), h());
    int s = std::min(w(), h()) - 4, cx = x() + w() / 2, cy = y() + h() / 2;
    const char* sym = "i";
    Fl_Color fill = fl_rgb_color(40, 100, 200);
    switch (Level) {
      case mlConfirmation: sym = "?"; break;
      case mlDebug: sym = "D"; fill = fl_rgb_color(110, 110, 110); break;
      case mlWarning: sym = "!"; fill = fl_rgb_color(235, 180, 20); break;
      case mlError: sym = "X"; fill = fl_rgb_color(200, 40, 40); break;
      case mlFatalError: sym = "X"; fill = fl_rgb_color(120, 0, 0); break;
      // Filling with the parent's colour makes the disc invisible.
      case mlNone: sym = ""; fill = parent()->color(); break;
      default: break;
    }
    fl_color(fill);
    if (Level == mlWarning) {
      fl_begin_complex_polygon();
      fl_vertex(cx, cy - s / 2);
      fl_vertex(cx + s / 2, cy + s / 2);
      fl_vertex(cx - s / 2, cy + s / 2);
      fl_end_complex_polygon();
    } else {
      fl_pie(cx - s / 2, cy - s / 2, s, s, 0, 360);
    }
    fl_color(Level == mlWarning ? FL_BLACK : FL_WHITE);
    fl_font(FL_HELVETICA_BOLD, s * 3 / 5);
    // A triangle is widest at its base, so its symbol moves down by s / 8, 5 pixels for s = 44.
    fl_draw(sym, x(), y() + (Level == mlWarning ? s / 8 : 0), w(), h(), FL_ALIGN_CENTER);
    fl_pop_clip();
  }
};

// The message text as the dialog model lays it out: arguments in bold and in their own colours,
// tables in columns, long lines wrapped.
class TMessageText : public Fl_Widget {
 public:
  TMessageText(int X, int Y, int W, int H) : Fl_Widget(X, Y, W, H) {}
  std::vector<TMessageDialogModel::TSegment> Segments;
  std::vector<TMessageDialogModel::TPlacedWord> Words;

  // Handed to the model as its measuring function. It must choose the same fonts as draw, or words
  // would overlap or drift apart.
  static int TextWidth(const std::string& Text, bool Bold) {
    fl_font(Bold ? FL_HELVETICA_BOLD : TDForm::FormFont(), TDForm::FormFontSize());
    return int(fl_width(Text.c_str(), int(Text.size())));
  }
  static int LineHeight() { return fl_height(TDForm::FormFont(), TDForm::FormFontSize()) + 2; }

  // The 8 is the 4 pixel margin on both sides that Measure subtracts again.
  int NaturalWidth() const { return TMessageDialogModel::NaturalWidth(Segments, TextWidth) + 8; }

  // Lays the words out for the current width; returns the height needed.
  int Measure() {
    // Words holds positions for this width only, so Measure has to run again after a change of
    // width or Segments. The floor of 40 keeps the wrapping width positive.
    Words = TMessageDialogModel::LayoutText(Segments, std::max(w() - 8, 40), TextWidth);
    // Starting at 1 gives an empty text the height of one line.
    int lines = 1;
    for (const auto& wd : Words) lines = std::max(lines, wd.Line + 1);
    return lines * LineHeight();
  }

  void draw() override {
    fl_push_clip(x(), y(), w(), h());
    fl_color(FL_WHITE);
    fl_rectf(x(), y(), w(), h());
    const int lineH = LineHeight();
    for (auto& wd : Words) {
      fl_font(wd.Arg >= 0 ? FL_HELVETICA_BOLD : TDForm::FormFont(), TDForm::FormFontSize());
      fl_color(wd.Arg >= 0 ? ToFl(TMessageDialogModel::ArgumentColor(wd.Arg)) : FL_BLACK);
      // fl_draw takes the baseline, hence the font height less the descent below the top of the
      // line.
      fl_draw(wd.Text.c_str(), x() + 4 + wd.X, y() + 2 + wd.Line * lineH + fl_height() - fl_descent());
    }
    fl_pop_clip();
  }
};

// The dialog window for one record of the message history at a time. ShowRecord fills the controls
// from Model and calls Layout, which places them; TimerCb keeps the count-down and the Shift
// captions current; Run drives the event loop until an answer, a time-out or a close.
class TfMsgDlg : public TDForm {
 public:
  explicit TfMsgDlg(size_t Index);
  // A pending timeout holds a raw pointer to this object and must not fire after it is gone.
  ~TfMsgDlg() override { Fl::remove_timeout(TimerCb, this); }
  size_t Run();

 private:
  void ShowRecord();
  void Layout();
  static void TimerCb(void* self);
  int handle(int event) override;

  TMessageDialogModel Model;
  TLevelPicture* Picture;
  Fl_Box* CreatedLabel;
  Fl_Box* CreatedValue;
  Fl_Box* MessageLabel;
  TMessageText* Text;
  Fl_Button* Prev;
  Fl_Int_Input* IndexBox;
  Fl_Button* Next;
  Fl_Box* CountLabel;
  Fl_Box* TimeLabel;
  Fl_Button* TimeValue;
  // Owned here, unlike the other controls, which the window deletes as its children. These are
  // destroyed before the base class, and each leaves the window as it goes, so none is deleted
  // twice.
  std::vector<std::unique_ptr<Fl_Button>> Buttons;
  // label() stores only the pointer, so the caption strings must live as long as the buttons show
  // them. The same holds for the strings below.
  std::vector<std::string> ButtonLabels;
  Fl_Toggle_Button* UseForAll;
  Fl_Button* CloseProgram;
  std::string CreatedText, CountText, TimeText, UseCaption, CloseCaption;
  bool LastShift = false;
};

TfMsgDlg::TfMsgDlg(size_t Index) : TDForm(520, 240, "fMsgDlg"), Model(Index, GetTickCount()) {
  begin();
  Picture = new TLevelPicture(10, 10, 48, 48);
  CreatedLabel = new Fl_Box(70, 10, 70, 20);
  CreatedValue = new Fl_Box(140, 10, 200, 20);
  MessageLabel = new Fl_Box(70, 34, 80, 20);
  Text = new TMessageText(70, 56, 440, 60);
  Prev = new Fl_Button(350, 10, 24, 22, "@<");
  IndexBox = new Fl_Int_Input(376, 10, 50, 22);
  Next = new Fl_Button(428, 10, 24, 22, "@>");
  CountLabel = new Fl_Box(454, 10, 60, 22);
  // The zero y positions are provisional; Layout sets them once the height of the text is known.
  TimeLabel = new Fl_Box(10, 0, 100, 22);
  TimeValue = new Fl_Button(110, 0, 50, 22);
  UseForAll = new Fl_Toggle_Button(10, 0, 170, 26);
  CloseProgram = new Fl_Button(380, 0, 130, 26);
  end();
  // The layout places every control itself; resizing must not stretch them.
  resizable(nullptr);
  for (Fl_Widget* w : std::initializer_list<Fl_Widget*>{CreatedLabel, CreatedValue, MessageLabel, CountLabel, TimeLabel}) {
    w->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    w->labelfont(FormFont());
    w->labelsize(FormFontSize());
  }
  CreatedLabel->copy_label(Translate("Created:").c_str());
  MessageLabel->copy_label(Translate("Message").c_str());
  MessageLabel->labelfont(FL_HELVETICA_BOLD);
  TimeLabel->copy_label(Translate("Time to Close:").c_str());
  TimeValue->box(FL_FLAT_BOX);
  // The seconds are shown on a flat button so that a click on them can stop the count-down.
  TimeValue->callback([](Fl_Widget*, void* d) { static_cast<TfMsgDlg*>(d)->Model.StopTimer(); }, this);
  Prev->callback(
      [](Fl_Widget*, void* d) {
        auto* f = static_cast<TfMsgDlg*>(d);
        // The check keeps the unsigned index from wrapping below 0.
        if (f->Model.Current() > 0) f->Model.Select(f->Model.Current() - 1, GetTickCount());
        f->ShowRecord();
      },
      this);
  Next->callback(
      [](Fl_Widget*, void* d) {
        auto* f = static_cast<TfMsgDlg*>(d);
        f->Model.Select(f->Model.Current() + 1, GetTickCount());
        f->ShowRecord();
      },
      this);
  // Fires on Enter and also when the field loses the focus after an edit.
  IndexBox->when(FL_WHEN_ENTER_KEY | FL_WHEN_RELEASE);
  IndexBox->callback(
      [](Fl_Widget*, void* d) {
        auto* f = static_cast<TfMsgDlg*>(d);
        long v = strtol(f->IndexBox->value(), nullptr, 10);
        // The box counts from 1 and the model from 0: "3" selects record 2. Empty, zero or
        // negative input selects the first record.
        f->Model.Select(v > 0 ? size_t(v - 1) : 0, GetTickCount());
        f->ShowRecord();
      },
      this);
  CloseProgram->callback(
      [](Fl_Widget*, void* d) {
        Fl_Window* main = MainForm();
        // With Shift held, or with no main form to close, the process ends at once with status 1,
        // running no destructors or exit handlers. Otherwise both windows are hidden and the
        // application is asked to terminate, which also ends the loop in Run.
        if ((Fl::event_state() & FL_SHIFT) || !main) std::_Exit(1);
        static_cast<TfMsgDlg*>(d)->hide();
        main->hide();
        TerminateApplication();
      },
      this);
  // FLTK needs this before show().
  set_modal();
  ShowRecord();
  Center();
}

// Called at construction and after each change of record or unfinished answer. The caption buttons
// are rebuilt each time because their number and texts belong to the record; Layout has to come
// after them and after Segments, since it measures both.
void TfMsgDlg::ShowRecord() {
  const TIgnore& r = Model.Record();
  Picture->Level = r.MsgType;
  SetCaption(Translate(MessageLevelNames[r.MsgType]));
  TDateTimeParts p = DecodeDateTime(r.DateTime);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second);
  CreatedText = buf;
  CreatedValue->label(CreatedText.c_str());
  IndexBox->value(std::to_string(Model.Current() + 1).c_str());
  CountText = "/ " + std::to_string(Model.Count());
  CountLabel->label(CountText.c_str());
  Text->Segments = TMessageDialogModel::Segments(r);
  for (auto& b : Buttons) remove(b.get());
  Buttons.clear();
  ButtonLabels.clear();
  // All captions are stored before the first button is made: a later push_back could move the
  // strings that the labels point to.
  for (auto& c : r.Buttons) ButtonLabels.push_back(Translate(c));
  // Reopens the window as the current group, so the new buttons become its children.
  begin();
  for (size_t i = 0; i < ButtonLabels.size(); ++i) {
    auto b = std::make_unique<Fl_Button>(0, 0, 90, 26);
    b->label(ButtonLabels[i].c_str());
    b->labelsize(FormFontSize());
    b->callback(
        [](Fl_Widget* w, void* d) {
          auto* f = static_cast<TfMsgDlg*>(d);
          int idx = 0;
          // The position of the clicked button is the answer's index, as Buttons follows the order
          // of the record's captions.
          for (size_t k = 0; k < f->Buttons.size(); ++k)
            if (f->Buttons[k].get() == w) idx = int(k);
          // Copied before Choose so that the model has the toggle's state when it handles the
          // answer.
          f->Model.UseForAll = f->UseForAll->value() != 0;
          f->Model.Choose(idx, (Fl::event_state() & FL_SHIFT) != 0);
          if (f->Model.Closed())
            f->hide();
          else
            f->ShowRecord();
        },
        this);
    Buttons.push_back(std::move(b));
  }
  end();
  if (TMessageDialogModel::OffersCloseProgram(r))
    CloseProgram->show();
  else
    CloseProgram->hide();
  Layout();
  // Together with handle, this lets Enter give the first answer straight away.
  if (!Buttons.empty()) Buttons[0]->take_focus();
  redraw();
}

// Works from top to bottom: the width first, then the height of the wrapped text, then the rows
// below it and finally the window's height.
void TfMsgDlg::Layout() {
  // A text with long lines (a table such as the parameter help) widens the dialog, as far as the
  // screen allows; longer lines wrap.
  const int screenW = ApplicationHasDisplay() ? Fl::w() : 1024;
  // On a screen 800 wide the limit is 620, so a text of natural width 700 gets 620 and wraps. The
  // inner max keeps the upper bound from falling below 440, which std::clamp does not allow.
  const int textW = std::clamp(Text->NaturalWidth(), 440, std::max(440, std::min(720, screenW - 180)));
  // True for a narrower text as well. The 80 is the 70 pixels left of the text plus a margin of
  // 10, so 440 gives the initial 520.
  const bool wider = w() != textW + 80;
  if (wider) {
    size(textW + 80, h());
    // resize(), not position(): an input's position() places its cursor.
    Prev->resize(w() - 170, 10, 24, 22);
    IndexBox->resize(w() - 144, 10, 50, 22);
    Next->resize(w() - 92, 10, 24, 22);
    CountLabel->resize(w() - 66, 10, 60, 22);
  }
  // The width has to be set before Measure, which wraps to w().
  Text->size(textW, Text->h());
  // Text taller than 600 pixels is cut off by the clip in draw.
  int textH = std::clamp(Text->Measure(), 40, 600);
  Text->size(Text->w(), textH + 4);
  int y = Text->y() + Text->h() + 10;
  int bx = w() - 10;
  // Placed from the right edge leftwards, last button first, so they read in the record's order.
  // At width 520, two buttons of 80 land at 342 and 430.
  for (size_t i = Buttons.size(); i-- > 0;) {
    fl_font(FormFont(), FormFontSize());
    int bw = std::max(80, int(fl_width(ButtonLabels[i].c_str())) + 24);
    bx -= bw;
    Buttons[i]->resize(bx, y, bw, 26);
    bx -= 8;
  }
  TimeLabel->resize(10, y + 2, 100, 22);
  TimeValue->resize(110, y + 2, 50, 22);
  y += 36;
  // Least sizes; TimerCb widens both buttons to fit their captions.
  UseForAll->resize(10, y, 170, 26);
  CloseProgram->resize(w() - 140, y, 130, 26);
  size(w(), y + 36);
  // A record of another size keeps the dialog on the screen, centred again.
  if (wider && shown()) Center();
  TimerCb(this);
}

// Also called directly by Layout, so captions and count-down are right before the next timeout.
// Shift is polled here instead of being followed through key events.
void TfMsgDlg::TimerCb(void* self) {
  auto* f = static_cast<TfMsgDlg*>(self);
  bool shift = (Fl::event_state() & FL_SHIFT) != 0;
  f->UseCaption = "&" + TMessageDialogModel::UseForAllCaption(shift);
  f->CloseCaption = "&" + TMessageDialogModel::CloseProgramCaption(shift);
  f->UseForAll->label(f->UseCaption.c_str());
  f->CloseProgram->label(f->CloseCaption.c_str());
  // The buttons grow with their captions (longer in some languages).
  auto fit = [](Fl_Button* B, int Least) {
    fl_font(B->labelfont(), B->labelsize());
    return std::max(Least, int(fl_width(B->label())) + 24);
  };
  f->UseForAll->size(fit(f->UseForAll, 170), f->UseForAll->h());
  const int closeW = fit(f->CloseProgram, 130);
  // The right edge stays 10 pixels from the border, so a longer caption grows to the left.
  f->CloseProgram->resize(f->w() - 10 - closeW, f->CloseProgram->y(), closeW, f->CloseProgram->h());
  uint32_t now = GetTickCount();
  int left = f->Model.SecondsLeft(now);
  // A negative value means that no count-down is running, while 0 is still shown.
  bool counting = left >= 0;
  if (counting) {
    f->TimeText = std::to_string(left);
    f->TimeValue->label(f->TimeText.c_str());
    f->TimeLabel->show();
    f->TimeValue->show();
  } else {
    f->TimeLabel->hide();
    f->TimeValue->hide();
  }
  // Hiding the window ends the loop in Run, and returning here leaves the timeout unrenewed.
  if (f->Model.Tick(now)) {
    f->hide();
    return;
  }
  if (shift != f->LastShift) f->redraw();
  f->LastShift = shift;
  Fl::repeat_timeout(0.1, TimerCb, self);
}

// Looks at Enter before the base class does. When the focus is elsewhere, as in the index box, the
// key goes on to the usual handling.
int TfMsgDlg::handle(int event) {
  if ((event == FL_KEYDOWN || event == FL_SHORTCUT) &&
      (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
    // Enter presses the focused caption button, as on every dialog of the desktop.
    for (auto& b : Buttons)
      if (Fl::focus() == b.get()) {
        b->do_callback();
        return 1;
      }
  }
  // Counts only when FLTK reports the window itself, not a child, as being under the mouse.
  if (event == FL_PUSH && Fl::belowmouse() == this) Model.ClickForm();
  return TDForm::handle(event);
}

// Blocks until the window is hidden, the model is closed or the application terminates. Waiting at
// most 0.1 seconds at a time gets these conditions checked even without events. The result is the
// index of the record shown last.
size_t TfMsgDlg::Run() {
  show();
  Fl::add_timeout(0.1, TimerCb, this);
  while (shown() && !Model.Closed() && !ApplicationTerminated()) Fl::wait(0.1);
  hide();
  return Model.Current();
}

}  // namespace

size_t ShowMessageHistoryDialog(size_t Index) {
  TfMsgDlg dlg(Index);
  return dlg.Run();
}

void ViewMessages() {
  // Without this check, size() - 1 below would wrap around for an empty history.
  if (MessageHistory().empty()) {
    Information("No message found.");
    return;
  }
  bool wasOpen = false;
  (void)wasOpen;
  // Opens at the last record of the history.
  ShowMessageHistoryDialog(MessageHistory().size() - 1);
}
