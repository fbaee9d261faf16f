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
#include "savers/saver.h"
#include "savers/savermode.h"

// A saver the next saver window starts with instead of the startup rule's choice (a hack's
// "--saver"), so that no other saver is made first; SaverModeCount for none.
extern TSaverMode RequestedStartupSaver;

class TfMain : public TDForm {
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

  void UpdateBackground(TSaverMode Mode);
  void RWMainOptions(bool Save);
  void DisplayOptionChanged(int OptionIndex);
  // One timer tick; also called directly.
  void DTimerTimer();
  // Asks to close (Escape, the window's close button, a suspend notice); false when it stays.
  bool FormCloseQuery();
  bool CloseWindow();
  void SwitchMode(TSaverMode Mode);
  void PreviousNext(int Direction);
  void Restart();
  // The menu's captions and check marks as the pop-up shows them.
  void PopupMenu1Popup();
  // Mouse and key input as the window receives them (tests call them directly).
  void MouseDown(int Button, int X, int Y);
  void MouseMove(int X, int Y);
  void KeyDown(int Key);
  TMenuItem* FormMenu() override { return &PopupMenu1; }
  // Whether this window is the active form (keyboard camera, cursor hiding).
  virtual bool IsActiveForm() const;

 protected:
  void FormPaint() override;
  // The Blank picture and others that stay keep their frame between paints.
  bool KeepsBackBuffer() override;
  void FormResize() override;
  int FormEvent(int Event) override;

 private:
  void BuildMenu();
  void FormCreate();
  int FMonitor = -1;
  void UpdateClientScreenRect();
  // Pressed since the last tick (a key event seen) or held down now.
  bool KeyPressed(int Key, const TKeyboardState& Held);
  bool FKeysSeen[256] = {};
  bool FFirstFrameLogged = false;
  // The last paint completed: when the saver's frame is unchanged since, a tick need not paint.
  bool FPainted = false;
};

// Unit state shared by every saver window.
extern bool MonitorOff;
extern bool CursorVisible;
extern uint32_t CursorShownAt;
extern uint32_t LastActivity;
extern TRect ClientScreenRect;
extern TfMain* SaverWindows[8];
// The desktop copied before the saver windows open in run mode, and where it came from.
extern std::unique_ptr<TDBitmap> DesktopBitmap;
extern TRect DesktopRect;
// Copies the screen into DesktopBitmap and DesktopRect; false (and nothing changed) without one.
// Takes the early copy instead when one was started.
bool CaptureDesktopBitmap();
// The same copy started on a thread of its own while the program waits at start, before any
// window of it is shown; Finish waits for it. Nothing else may use the X connection between
// the two calls.
void StartEarlyDesktopCapture();
void FinishEarlyDesktopCapture();
// The major version of the system as the password rules see it (6: the desktop asks itself).
inline constexpr int SystemMajorVersion = 6;
// Tick count when the program started (the overlay's run time).
extern uint32_t ProgramStartTick;

void ShutdownMonitor(bool Off);
void SetCursorVisible(bool Visible);
void DisableSystemKeys(bool Disable);
bool VerifyPassword(TfMain& Window);
// Every saver window of the application, in creation order.
std::vector<TfMain*> AllSaverWindows();
// The options dialog for the display options; the frame installs it (no dialog without one).
void SetDisplayOptionsDialog(std::function<void(TfMain&)> Show);
