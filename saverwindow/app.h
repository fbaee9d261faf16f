// The application object over FLTK: opening the display when there is one, the main window,
// the event loop, and the message dialog installed as the message presenter.
#pragma once
#include <functional>
#include <string>

class Fl_Window;

// Opens the display when one exists, sets the UI font and icon, and installs the message
// dialog and the "JPEG Quality" question. Without a display nothing is opened and messages go to
// stderr. Safe to call twice.
void InitializeApplication();
bool ApplicationHasDisplay();
// The first window created becomes the main window.
void SetMainForm(Fl_Window* Window);
Fl_Window* MainForm();
// Runs the event loop until the last window has closed or termination is asked.
void RunApplicationLoop();
void TerminateApplication();
bool ApplicationTerminated();
