// Application object: display, main window, event loop and the message dialog hook.
#include "saverwindow/app.h"

#include <cctype>
#include <memory>
#include <vector>

// The program's headers before FLTK's: x.H brings Xlib, whose Bool macro would spoil TParam.
#include "bitmap/dbitmap.h"
#include "core/appicon.h"
#include "platform/platform.h"
#include "saverwindow/inputdlgs.h"
#include "saverwindow/msgdlg.h"
#include "saverwindow/runmode.h"
#include "saverwindow/timerloop.h"
#include "services/messages.h"
#include "services/translate.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace {
bool initialized = false;
bool display = false;
bool terminated = false;
Fl_Window* mainForm = nullptr;
std::string uiFont;
std::string uiFontBold;
std::vector<unsigned char> iconPixels;
std::unique_ptr<Fl_RGB_Image> icon;
}  // namespace

void InitializeApplication() {
  if (initialized) return;
  initialized = true;
  Fl::scheme("gtk+");
  display = HasDisplay();
  if (!display) return;
  fl_open_display();
  uiFont = SystemUIFontFamily();
  uiFontBold = "B" + uiFont;
  Fl::set_font(FL_HELVETICA, uiFont.c_str());
  Fl::set_font(FL_HELVETICA_BOLD, uiFontBold.c_str());
  std::vector<uint32_t> px = DrawApplicationIcon(32);
  iconPixels.resize(px.size() * 4);
  for (size_t i = 0; i < px.size(); ++i) {
    iconPixels[4 * i] = (px[i] >> 16) & 0xFF;
    iconPixels[4 * i + 1] = (px[i] >> 8) & 0xFF;
    iconPixels[4 * i + 2] = px[i] & 0xFF;
    iconPixels[4 * i + 3] = px[i] >> 24;
  }
  icon = std::make_unique<Fl_RGB_Image>(iconPixels.data(), 32, 32, 4);
  Fl_Window::default_icon(icon.get());
  // Task bars and window managers know the program's windows by this class ("ssPlurix",
  // "SsPlurix" as FLTK writes the pair).
  Fl_Window::default_xclass(ProgramClassName);
  // With nobody at the keyboard no dialog may wait for an answer: messages are logged and
  // printed instead.
  if (!HasMessagePresenter() && !Unattended) SetMessagePresenter(ShowMessageHistoryDialog);
  // "JPEG Quality" is asked with the integer input dialog.
  SetJpegQualityQuestion([](const std::string& Caption, int32_t Min, int32_t Max, int32_t Default, int32_t& Value) {
    return InputInteger(Translate(Caption), Value, Min, Max, Default);
  });
  InstallTimerLoop();
}

bool ApplicationHasDisplay() { return display; }

const char* const ProgramClassName = "ssPlurix";

void SetMainForm(Fl_Window* Window) { mainForm = Window; }

void SetWindowIdentity(Fl_Window* Window) {
  if (!display || !Window || !Window->shown() || Window->parent()) return;
  const ::Window xid = fl_xid(Window);
  const std::string title = Window->label() ? Window->label() : "";
  XStoreName(fl_display, xid, title.c_str());
  XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_NET_WM_NAME", False),
                  XInternAtom(fl_display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
  // The pair FLTK writes for a managed window: the name, and the class with a capital.
  std::string name = ProgramClassName, cls = name;
  cls[0] = char(std::toupper(static_cast<unsigned char>(cls[0])));
  XClassHint hint{name.data(), cls.data()};
  XSetClassHint(fl_display, xid, &hint);
  XFlush(fl_display);
}

uint64_t WindowHandleOf(Fl_Window* Window) {
  if (!display || !Window || !Window->shown()) return 0;
  XSync(fl_display, False);
  return uint64_t(fl_xid(Window));
}
Fl_Window* MainForm() { return mainForm; }

void RunApplicationLoop() {
  if (!display) return;
  while (!terminated && Fl::first_window()) Fl::wait(1e20);
}

void TerminateApplication() {
  terminated = true;
  while (Fl_Window* w = Fl::first_window()) w->hide();
}

bool ApplicationTerminated() { return terminated; }
