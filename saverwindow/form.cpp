// TDForm basics over FLTK.
#include "saverwindow/form.h"

#include <FL/Fl.H>

#include "saverwindow/app.h"
#include "saverwindow/workarea.h"
#include "services/translate.h"

TDForm::TDForm(int W, int H, const std::string& Name, const std::string& Caption)
    : Fl_Double_Window(W, H), FName(Name) {
  labelfont(FormFont());
  labelsize(FormFontSize());
  if (!Caption.empty()) SetCaption(Caption);
}

TDForm::~TDForm() = default;

void TDForm::SetCaption(const std::string& Text) {
  if (Text == FCaption && label()) return;
  FCaption = Text;
  copy_label(FCaption.c_str());
}

Fl_Font TDForm::FormFont() { return FL_HELVETICA; }

TRect TDForm::WorkAreaNear(const TRect& R) {
  if (!ApplicationHasDisplay()) return {0, 0, 1 << 20, 1 << 20};
  int cx = R.Left + R.Width() / 2, cy = R.Top + R.Height() / 2;
  int n = Fl::screen_num(cx, cy);
  int x, y, w, h;
  Fl::screen_work_area(x, y, w, h, n);
  return {x, y, x + w, y + h};
}

void TDForm::FitIntoWorkArea() {
  TRect r{x(), y(), x() + w(), y() + h()};
  TRect f = ::FitIntoWorkArea(r, WorkAreaNear(r));
  position(f.Left, f.Top);
}

void TDForm::Center() {
  Fl_Window* over = MainForm();
  TRect area;
  if (over && over != this && over->shown())
    area = {over->x(), over->y(), over->x() + over->w(), over->y() + over->h()};
  else
    area = WorkAreaNear({x(), y(), x() + w(), y() + h()});
  TPoint p = CenterPoint(w(), h(), area);
  position(p.X, p.Y);
}

void TDForm::show() {
  if (!ApplicationHasDisplay()) return;
  if (!shown()) FitIntoWorkArea();
  Fl_Double_Window::show();
}
