// The saver windows are not part of this build yet: the switches open one plain window that
// says so (closed with Escape), or print the same without a display.
#include "saverwindow/saverapp.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>

#include <cstdio>

#include "core/version.h"
#include "saverwindow/app.h"
#include "saverwindow/form.h"
#include "services/messages.h"
#include "services/translate.h"

namespace {
const char* kNotYet = "The saver window is not available in this build yet. Press Escape to close.";

class TfPlaceholder : public TDForm {
 public:
  TfPlaceholder() : TDForm(480, 120, "fMain", ProductName) {
    begin();
    auto* box = new Fl_Box(10, 10, 460, 100);
    text = Translate(kNotYet);
    box->label(text.c_str());
    box->align(FL_ALIGN_WRAP | FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
    box->labelsize(FormFontSize());
    end();
  }
  int handle(int e) override {
    if ((e == FL_KEYDOWN || e == FL_SHORTCUT) && Fl::event_key() == FL_Escape) {
      hide();
      return 1;
    }
    return TDForm::handle(e);
  }
  std::string text;
};
}  // namespace

void RunSaverWindows() {
  LogAdd(kNotYet, mlInformation);
  if (!ApplicationHasDisplay()) {
    std::fprintf(stderr, "%s\n", kNotYet);
    return;
  }
  TfPlaceholder w;
  SetMainForm(&w);
  w.Center();
  w.show();
  RunApplicationLoop();
  SetMainForm(nullptr);
}
