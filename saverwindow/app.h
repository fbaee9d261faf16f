// The application object over FLTK: opening the display when there is one, the main window,
// the event loop, and the message dialog installed as the message presenter.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class Fl_Window;

// Opens the display when one exists, sets the UI font and icon, and installs the message
// dialog and the "JPEG Quality" question. Without a display nothing is opened and messages go to
// stderr. Safe to call twice.
void InitializeApplication();
bool ApplicationHasDisplay();
// The name in the windows' WM_CLASS: the program's file name.
extern const char* const ProgramClassName;
// The first window created becomes the main window.
void SetMainForm(Fl_Window* Window);
Fl_Window* MainForm();
// Writes a shown top-level window's title and class on it. FLTK leaves both out on a window
// that goes full screen where no window manager runs (it is then not managed), and tools,
// task bars and a window manager started later would see a window without a name.
void SetWindowIdentity(Fl_Window* Window);
// The X window of a shown window, made known to the server (so that the platform's own
// connection finds it); 0 when it is not shown.
uint64_t WindowHandleOf(Fl_Window* Window);
// Runs the event loop until the last window has closed or termination is asked.
void RunApplicationLoop();
void TerminateApplication();
bool ApplicationTerminated();
