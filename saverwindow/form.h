// TDForm: the base of every window of the program over FLTK: caption, the desktop's UI font,
// keeping inside the work area, centring.
#pragma once
#include <FL/Fl_Double_Window.H>

#include <string>

#include "core/types.h"

class TDForm : public Fl_Double_Window {
 public:
  // Name is the form's component name ("fMain", "fMsgDlg"); it names the stored position and icon.
  TDForm(int W, int H, const std::string& Name, const std::string& Caption = std::string());
  ~TDForm() override;

  void SetCaption(const std::string& Text);
  const std::string& Caption() const { return FCaption; }
  const std::string& Name() const { return FName; }

  // Moves the window inside the work area of its nearest monitor.
  void FitIntoWorkArea();
  // Centres over the main window, or in the work area for the main window itself.
  void Center();
  void show() override;

  // The font every form uses: the desktop's message font, 11 pixels.
  static Fl_Font FormFont();
  static int FormFontSize() { return 12; }
  // Work area of the monitor nearest to a rectangle (the whole virtual screen without a display).
  static TRect WorkAreaNear(const TRect& R);

 protected:
  std::string FCaption;
  std::string FName;
};
