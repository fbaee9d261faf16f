// TfMain: the window the savers run in (full screen in run mode, one per monitor when so set),
// with its frame timer, pop-up menu, input, cursor hiding, monitor switch-off and closing rules.
#pragma once
#include <memory>
#include <string>

#include "bitmap/dbitmap.h"
#include "platform/platform.h"
#include "saverwindow/form.h"
#include "saverwindow/menu.h"
#include "saverwindow/timer.h"
#include "savers/desktop.h"
#include "savers/saver.h"
#include "savers/savermode.h"

// A saver the next saver window starts with instead of the startup rule's choice (a hack's
// "--saver"), so that no other saver is made first; SaverModeCount for none.
extern TSaverMode RequestedStartupSaver;

class TfMain : public TDForm, public TSaverForm {
 public:
  // Index 0 is the application's main window "fMain"; others are "fMain_1", "fMain_2", ….
  // Monitor places a window that has no stored position on that monitor (one window per
  // monitor); -1 keeps the designed position.
  explicit TfMain(int Index = 0, int Monitor = -1);
  ~TfMain() override;

  TDTimer DTimer;
  TMenuItem PopupMenu1;
  TMenuItem Actions;  // shortcuts that are not menu items (Full Screen)
  bool Closing = false;
  bool MouseLeft = false;
  int MouseX = 0, MouseY = 0, LX = -1, LY = -1;
  std::unique_ptr<TSaver> Saver;
  TSaverMode SaverMode = smBlank;
  TDBitmap* BmpD = nullptr;

  // The background the mode's saver prefers (SwitchMode sets it before the saver is made).
  void UpdateBackground(TSaverMode Mode);
  void RWMainOptions(bool Save);
  void DisplayOptionChanged(int OptionIndex);
  // One timer tick; also called directly.
  void DTimerTimer();
  // Asks to close (Escape, the window's close button, a suspend notice); false when it stays.
  bool FormCloseQuery();
  bool CloseWindow();
  // Replaces the saver: frees the old one, sets the background, has the factory construct the
  // new one, fills its view of the window, then Initialize and SetCamera. A mode outside 0..13
  // raises "Invalid screen saver mode." and leaves the window without a saver; a mode not part of
  // this build is logged, and the current saver (else Blank) stays.
  void SwitchMode(TSaverMode Mode);
  void PreviousNext(int Direction);
  void Restart();
  // The menu's captions and check marks as the pop-up shows them.
  void PopupMenu1Popup();
  // Mouse and key input as the window receives them (tests call them directly).
  void MouseDown(int Button, int X, int Y);
  // A button pressed over the window; DoubleClick for the second press of a double-click.
  void ButtonPress(int Button, int X, int Y, bool DoubleClick);
  void MouseMove(int X, int Y);
  void KeyDown(int Key);
  TMenuItem* FormMenu() override { return &PopupMenu1; }
  void show() override;
  // Its picture is to be painted whole at the next paint (it was black, or another saver came).
  void RepaintWhole();
  // Whether this window is the active form (keyboard camera, cursor hiding).
  virtual bool IsActiveForm() const;
  // The parts of the window that the last paint of a bitmap-drawn saver changed (top left
  // origin, exclusive ends; none when nothing did); false when the whole frame is new.
  bool ChangedFrameAreas(std::vector<TRect>& Areas);
  // For a still picture painted before: the window areas (top left origin, exclusive ends) that
  // painting it now would change, none when it would show exactly the last frame; false when the
  // whole frame may change.
  bool StillFrameChanges(std::vector<TRect>& Areas);
  // Whether the frames of an OpenGL saver may go to a window a band at a time: nothing of the
  // last frame is of use for the next (no still picture, no part known to change alone).
  bool ReadsFramesInBands();
  // What the saver sees of the window, filled before each Initialize, Step, Draw and DoubleClick.
  void UpdateSaverView();
  // The saver's requests to the window's OpenGL context.
  void ResizeScene() override { TDForm::ResizeScene(); }
  uint32_t FontBase() const override { return TDForm::FontBase(); }
  bool MakeCurrent() override { return TDForm::MakeCurrent(); }

 protected:
  void FormPaint() override;
  // The Blank picture and others that stay keep their frame between paints.
  bool KeepsBackBuffer() override;
  bool PaintsBlack() override;
  bool FormPaintsInto() override;
  bool FormPaintInto(uint32_t* Rows, ptrdiff_t Stride, int Width, int Height, bool HoldsLastFrame) override;
  bool FormFrameExtent(std::vector<TRect>& Areas) override;
  void FormResize() override;
  int FormEvent(int Event) override;

 private:
  // With a saver that ends on input: whether this event is input that ends it.
  bool InputEndsSaver(int Event);
  void BuildMenu();
  void FormCreate();
  int FMonitor = -1;
  void UpdateClientScreenRect();
  // Pressed since the last tick (a key event seen) or held down now.
  bool KeyPressed(int Key, const TKeyboardState& Held);
  bool FKeysSeen[256] = {};
  // A key came to this window since it last lost the focus (keys reach a window without a
  // focused widget, where no window manager hands out focus).
  bool FKeyboardHere = false;
  bool FFirstFrameLogged = false;
  // The last paint completed: when the saver's frame is unchanged since, a tick need not paint.
  bool FPainted = false;
  // The last frame was drawn straight into the window's pixels (FormPaintInto).
  bool FPaintedInto = false;
};

// Where the pointer was when a saver that ends on input appeared (screen coordinates), and
// whether it has since moved more than a few pixels from there: a tablet's or a remote
// session's jitter of a pixel or two is not the user coming back.
struct TPointerAnchor {
  static constexpr int Distance = 3;  // a move counts when it goes further than this either way
  bool Set = false;
  int X = 0, Y = 0;
  // The first position seen sets the anchor (false); later ones are compared with it.
  bool MovedAway(int PointerX, int PointerY);
};
// True in run mode when the saver ends on the first input (EndOnInput).
bool SaverEndsOnInput();

// Unit state shared by every saver window.
extern bool MonitorOff;
// The saver windows show black instead of their pictures and do not draw: the monitors are off
// where the display cannot power them down (no DPMS: Xvfb, XWayland, many remote sessions).
extern bool MonitorBlack;
extern bool CursorVisible;
extern uint32_t CursorShownAt;
extern uint32_t LastActivity;
extern TRect ClientScreenRect;
extern TfMain* SaverWindows[8];
// The major version of the system as the password rules see it (6: the desktop asks itself).
inline constexpr int SystemMajorVersion = 6;
// Tick count when the program started (the overlay's run time).
extern uint32_t ProgramStartTick;

// Monitor power: DPMS where the display has it, else every saver window black (MonitorBlack).
void ShutdownMonitor(bool Off);
// Input that would wake monitors powered down by the display itself (a pointer move the window
// lets through, Pause) brings the pictures back where they were only painted black; the
// animation goes on, and the count-down stays over until a button press restarts it.
void SystemWakesMonitors();
void SetCursorVisible(bool Visible);
void DisableSystemKeys(bool Disable);
bool VerifyPassword(TfMain& Window);
// Every saver window of the application, in creation order.
std::vector<TfMain*> AllSaverWindows();
// The options dialog for the display options; the frame installs it (no dialog without one).
void SetDisplayOptionsDialog(std::function<void(TfMain&)> Show);
