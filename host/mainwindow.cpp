// The saver window: creation order, timer tick, input, cursor, monitor switch-off, menu, closing.
#include "host/mainwindow.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/exceptions.h"
#include "core/programtime.h"
#include "core/random.h"
#include "options/inifile.h"
#include "platform/platform.h"
#include "saverwindow/app.h"
#include "saverwindow/ini_widgets.h"
#include "saverwindow/optionsdlg.h"
#include "saverwindow/runmode.h"
#include "savers/displayoptions.h"
#include "services/messages.h"
#include "services/translate.h"

bool MonitorOff = false;
bool MonitorBlack = false;
bool CursorVisible = true;
uint32_t CursorShownAt = 0;
uint32_t LastActivity = 0;
TRect ClientScreenRect;
TfMain* SaverWindows[8] = {};
uint32_t ProgramStartTick = GetTickCount();
TSaverMode RequestedStartupSaver = TSaverMode(SaverModeCount);

namespace {
std::vector<TfMain*> windows;
std::function<void(TfMain&)> optionsDialog;
bool desktopConverted = false;
bool displayOptionsInitialized = false;
int lockedWindows = 0;

bool On(TDisplayOption o) { return DisplayParams[o].Num != 0; }

// Shared by the windows of a multi-monitor run: the pointer moves from one into another.
TPointerAnchor pointerAnchor;

std::string WindowName(int Index) { return Index == 0 ? std::string("fMain") : "fMain_" + std::to_string(Index); }

int MonitorCount() { return ApplicationHasDisplay() ? std::max(1, Fl::screen_count()) : 1; }
}  // namespace

std::vector<TfMain*> AllSaverWindows() { return windows; }

bool TPointerAnchor::MovedAway(int PointerX, int PointerY) {
  if (!Set) {
    Set = true;
    X = PointerX;
    Y = PointerY;
    return false;
  }
  return std::abs(PointerX - X) > Distance || std::abs(PointerY - Y) > Distance;
}

bool SaverEndsOnInput() { return EndOnInput && RunMode == rmExecuteSaver; }
void SetDisplayOptionsDialog(std::function<void(TfMain&)> Show) { optionsDialog = std::move(Show); }

namespace {
void SetMonitorBlack(bool Black) {
  if (Black == MonitorBlack) return;
  MonitorBlack = Black;
  for (TfMain* w : windows) w->RepaintWhole();
}
}  // namespace

void ShutdownMonitor(bool Off) {
  MonitorOff = Off;
  for (TfMain* w : windows) w->DTimer.SetEnabled(!Off);
  const bool powered = SetMonitorPower(!Off);
  if (!powered && Off && !MonitorBlack)
    LogAdd("Monitor power off: no DPMS, the saver windows show black", mlDebug);
  SetMonitorBlack(Off && !powered);
}

void SystemWakesMonitors() {
  if (!MonitorBlack) return;
  SetMonitorBlack(false);
  for (TfMain* w : windows) w->DTimer.SetEnabled(true);
}

void SetCursorVisible(bool Visible) {
  if (Visible) CursorShownAt = ProgramTime;
  if (Visible == CursorVisible) return;
  CursorVisible = Visible;
  for (TfMain* w : windows) w->cursor(Visible ? FL_CURSOR_DEFAULT : FL_CURSOR_NONE);
}

void DisableSystemKeys(bool Disable) {
  int32_t v = Disable ? 1 : 0;
  const std::string system = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\\";
  const std::string explorer = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\";
  if (RegKeyExists(rrCurrentUser, system)) RegWriteInteger(rrCurrentUser, system, "DisableTaskMgr", v);
  if (RegKeyExists(rrCurrentUser, explorer))
    for (const char* n : {"NoChangeStartMenu", "NoClose", "NoLogOff"}) RegWriteInteger(rrCurrentUser, explorer, n, v);
  // No other screen saver starts while a saver window exists.
  lockedWindows += Disable ? 1 : -1;
  if (Disable && lockedWindows == 1) SuspendSystemScreenSaver(true);
  if (!Disable && lockedWindows == 0) SuspendSystemScreenSaver(false);
}

bool VerifyPassword(TfMain& Window) {
  if (RunMode != rmExecuteSaver) return true;
  UpdateProgramTime(0);
  LastActivity = ProgramTime;
  if (MonitorOff) ShutdownMonitor(false);
  SetCursorVisible(true);
  if (SystemMajorVersion >= 5) return true;  // the desktop's locker asks for the password itself
  return true;
}

TfMain::TfMain(int Index, int Monitor) : TDForm(616, 462, WindowName(Index), "Plurix Saver"), FMonitor(Monitor) {
  end();
  position(547, 340);
  if (Index >= 0 && Index < 8) SaverWindows[Index] = this;
  windows.push_back(this);
  DTimer.SetEnabled(false);
  DTimer.SetInterval(25);
  DTimer.SetEventStep(esFrequency);
  DTimer.OnTimer = [this](TDTimer&) { DTimerTimer(); };
  callback([](Fl_Widget* w, void*) { static_cast<TfMain*>(w)->CloseWindow(); });
  // A saver's own options (the Pictures saver's) open in the options dialog, over the windows.
  SetSaverOptionsDialog([](const std::string& Caption, const TOption* Options, int32_t Count, TParam* Params,
                           std::function<void(int32_t)> OnChanged) {
    return ShowOptions(Caption, Options, Count, Params, std::move(OnChanged));
  });
  BuildMenu();
  FormCreate();
}

TfMain::~TfMain() {
  DTimer.SetEnabled(false);
  DisableSystemKeys(false);
  Saver.reset();
  DesktopBitmap.reset();
  desktopConverted = false;
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  // What the savers share between the windows goes with the last one.
  if (windows.empty()) {
    ReleaseSaversShared();
    MonitorBlack = false;  // nothing is left to show black
  }
  for (auto& w : SaverWindows)
    if (w == this) w = nullptr;
}

void TfMain::BuildMenu() {
  PopupMenu1.Name = "PopupMenu1";
  TMenuItem& file = PopupMenu1.Add("File1", "File");
  file.Add("ShutdownMonitor1", "Shutdown Monitor(s)", FL_CTRL + 'd', [](TMenuItem&) { ShutdownMonitor(true); });
  TMenuItem& modes = PopupMenu1.Add("SaverMode1", "Saver Mode");
  for (int m = 0; m < SaverModeCount; ++m) {
    auto item = std::make_unique<TMenuItem>(std::string(SaverModeNames[m]) + "1", SaverModeCaption(TSaverMode(m)));
    item->Tag = m;
    item->Radio = true;
    item->OnClick = [this](TMenuItem& i) {
      SwitchMode(TSaverMode(i.Tag));
      DTimerTimer();
    };
    modes.Add(std::move(item));
  }
  modes.Add("N2", "-");
  modes.Add("Previous1", "Previous", FL_CTRL + FL_SHIFT + FL_Tab, [this](TMenuItem&) { PreviousNext(-1); }).Tag = -1;
  modes.Add("Next1", "Next", FL_CTRL + FL_Tab, [this](TMenuItem&) { PreviousNext(1); }).Tag = 1;
  modes.Add("Restart1", "Restart", FL_CTRL + 'r', [this](TMenuItem&) { Restart(); });
  TMenuItem& options = PopupMenu1.Add("Options1", "Options");
  options.Add("DisplayOptions1", "Display Options...", FL_CTRL + 'p', [this](TMenuItem&) {
    if (optionsDialog)
      optionsDialog(*this);
    else
      Information("The options dialog is not part of this build yet.");
  });
  PopupMenu1.Add("Help1", "Help");
  Actions.Add("FullScreen1", "Full Screen", FL_ALT + FL_Enter, [this](TMenuItem&) {
    DisplayParams[doFullScreen].Num = On(doFullScreen) ? 0 : -1;
    DisplayOptionChanged(15);
  });
}

void TfMain::UpdateBackground(TSaverMode Mode) {
  const TSaverRegistration* r = SaverRegistration(Mode);
  if (r && r->Background == sbBitmap)
    SetBackground(On(doDisableOpenGLForFaderAndCurves) ? baUser : baOpenGLBitmap);
  else
    SetBackground(baOpenGL);
}

void TfMain::RWMainOptions(bool Save) {
  if (!MainIni) return;
  uint8_t mode = SaverMode;
  MainIni->RWEnum(Name(), SaverModeTypeInfo, mode, Save);
  if (!Save) SaverMode = mode < SaverModeCount ? TSaverMode(mode) : smBlank;
  RWDisplayOptions(*MainIni, Save);
  RWFormPos(*this, Save);
}

void TfMain::FormCreate() {
  SetBackground(baNone);
  Randomize();
  CursorVisible = true;
  if (!displayOptionsInitialized) {
    displayOptionsInitialized = true;
    InitDisplayOptions();
  }
  SaverMode = smBlank;
  bool placed = MainIni && MainIni->ValueExists(Name(), "Left");
  RWMainOptions(false);
  // A window of a multi-monitor run that has never been placed starts on its own monitor, so
  // that the windows do not all go full screen on the monitor of the designed position.
  if (!placed && FMonitor >= 0 && ApplicationHasDisplay() && FMonitor < Fl::screen_count()) {
    int mx, my, mw, mh;
    Fl::screen_xywh(mx, my, mw, mh, FMonitor);
    position(mx + (mw - w()) / 2, my + (mh - h()) / 2);
  }
  if (!On(doDisableOpenGLForFaderAndCurves) && DesktopBitmap && !desktopConverted) {
    DesktopBitmap->SwapRB();
    desktopConverted = true;
  }
  UpdateProgramTime(0);
  LastActivity = ProgramTime;
  SaverMode = ChooseStartupSaver(SaverMode);
  if (RequestedStartupSaver < SaverModeCount) SaverMode = RequestedStartupSaver;
  DisplayOptionChanged(15);
  BmpD = &BackBitmap();
  DisableSystemKeys(true);
  try {
    SwitchMode(SaverMode);
  } catch (const std::exception& e) {
    LogException(e);
  }
  DisplayOptionChanged(3);
  DisplayOptionChanged(4);
  DTimer.SetEnabled(true);
  DTimerTimer();
}

void TfMain::SwitchMode(TSaverMode Mode) {
  if (Mode < SaverModeCount && !SaverAvailable(Mode)) {
    // Savers of later builds: say so, and keep (or start) a saver that exists.
    LogAdd("The " + SaverModeCaption(Mode) + " saver is not part of this build yet.", mlWarning);
    if (Saver) return;
    Mode = smBlank;
  }
  Saver.reset();
  if (Mode < SaverModeCount) UpdateBackground(Mode);
  Saver = CreateSaver(Mode);
  Saver->FParentForm = this;
  SaverMode = Mode;
  UpdateSaverView();
  Saver->Initialize();
  Saver->SetCamera();
  // The new saver's first picture shows at the next paint, also where no tick repaints
  // (configuration mode).
  RepaintWhole();
}

void TfMain::UpdateSaverView() {
  TSaverView& v = FView;
  v.ClientWidth = ClientWidth();
  v.ClientHeight = ClientHeight();
  v.Background = Background();
  v.BackBitmap = &BackBitmap();
  v.BackBitmapVersion = BackBitmapVersion();
  v.ClientScreenRect = ClientScreenRect;
  v.Timer = &DTimer;
  v.LastActivity = LastActivity;
  v.ProgramStartTick = ProgramStartTick;
  const TSaverRegistration* r = SaverRegistration(SaverMode);
  v.BoxedOverlay = r && r->BoxedOverlay;
  v.FrameKept = FrameKept();
}

void TfMain::PreviousNext(int Direction) {
  int m = SaverMode;
  for (int n = 0; n < SaverModeCount; ++n) {
    m += Direction;
    if (m < 0) m = SaverModeCount - 1;
    if (m > SaverModeCount - 1) m = 0;
    if (SaverAvailable(TSaverMode(m))) break;
  }
  SwitchMode(TSaverMode(m));
}

void TfMain::Restart() {
  if (!Saver) return;
  UpdateSaverView();
  Saver->Initialize();
  Saver->SetCamera();
  RepaintWhole();
}

void TfMain::DisplayOptionChanged(int OptionIndex) {
  switch (OptionIndex) {
    case doTimerEvent: DTimer.SetEventStep(TEventStep(std::clamp(DisplayParams[doTimerEvent].Num, 0, 2))); break;
    case doSpeed: DTimer.SetInterval(uint32_t(std::max(0, DisplayParams[doSpeed].Num))); break;
    case doViewFPS:
    case doViewDateAndTime:
    case doViewRunTime: DTimerTimer(); break;
    case doDisableOpenGLForFaderAndCurves:
      if (DesktopBitmap) DesktopBitmap->SwapRB();
      UpdateBackground(SaverMode);
      break;
    case doFullScreen:
      if (On(doOnAllMonitors)) {
        for (TfMain* w : windows)
          if (w->Name().rfind("fMain", 0) == 0) w->SetFullScreen(On(doFullScreen));
      } else {
        SetFullScreen(On(doFullScreen));
      }
      break;
    default: break;
  }
}

void TfMain::ButtonPress(int Button, int X, int Y, bool DoubleClick) {
  MouseDown(Button, X, Y);
  if (DoubleClick && Button == FL_LEFT_MOUSE && Saver) {
    UpdateSaverView();
    Saver->DoubleClick();
  }
}

bool TfMain::IsActiveForm() const {
  if (!ApplicationHasDisplay()) return false;
  if (FKeyboardHere) return true;
  for (Fl_Widget* w = Fl::focus(); w; w = w->parent())
    if (w == this) return true;
  return false;
}

bool TfMain::KeyPressed(int Key, const TKeyboardState& Held) {
  bool seen = Key >= 0 && Key < 256 && FKeysSeen[Key];
  if (Key >= 0 && Key < 256) FKeysSeen[Key] = false;
  return seen || Held.Down(uint32_t(Key));
}

void TfMain::DTimerTimer() {
  if (RunMode != rmExecuteSaver) return;
  UpdateProgramTime(0);
  bool active = IsActiveForm();
  double e = double(DTimer.ElapsedTime) / double(PerformanceFrequency());
  int f = 0, s = 0, r = 0;
  if (active && Saver) {
    // The whole keyboard in one request to the X server, not one per key.
    TKeyboardState held;
    if (ApplicationHasDisplay()) ReadKeyboardState(held);
    if (KeyPressed('k', held)) Saver->UserAngleXZ -= float(0.5 * e);
    if (KeyPressed('l', held)) Saver->UserAngleXZ += float(0.5 * e);
    f = int(KeyPressed('f', held)) - int(KeyPressed('s', held));
    s = int(KeyPressed('d', held)) - int(KeyPressed('e', held));
    r = int(KeyPressed('c', held)) - int(KeyPressed(' ', held));
  } else {
    // Keys pressed while another window had the keyboard are not this window's camera keys.
    std::fill(std::begin(FKeysSeen), std::end(FKeysSeen), false);
  }
  if (Saver) {
    UpdateSaverView();
    double a = Saver->UserAngleXZ, k = 4 * e;
    Saver->UserX += float((std::cos(a) * f - std::sin(a) * s) * k);
    Saver->UserZ += float((std::cos(a) * s + std::sin(a) * f) * k);
    Saver->UserY += float(k * r);
    if (On(doAnimate)) {
      Saver->ElapsedTime = DTimer.ElapsedTime;
      Saver->Clock = DTimer.Clock;
      Saver->Step();
      if (On(doAutomaticallySetCamera)) Saver->SetCamera();
    }
  }
  if (active && CursorVisible && ProgramTime - CursorShownAt > 3000) SetCursorVisible(false);
  int32_t off = DisplayParams[doShutdownMonitorTime].Num;
  if (off != 0 && int64_t(uint32_t(ProgramTime - LastActivity)) > off && !MonitorOff) ShutdownMonitor(true);
  // A still picture repaints only the overlay lines that changed, where the window keeps its
  // frame; anything else paints the whole frame.
  std::vector<TRect> areas;
  if (!FPainted || !Saver || !Saver->ChangedInfoAreas(areas))
    Invalidate();
  else if (!areas.empty() && !InvalidateAreas(areas))
    Invalidate();
  if (ApplicationHasDisplay() && shown()) Fl::flush();
}

bool TfMain::KeepsBackBuffer() { return Saver && Saver->StillPicture(); }

bool TfMain::ChangedFrameAreas(std::vector<TRect>& Areas) {
  Areas.clear();
  // A frame drawn straight into the window's pixels has no overlay lines: the saver knows.
  if (FPaintedInto) return Saver && Saver->ChangedAreas(Areas);
  // An OpenGL frame read in parts changed those parts at most.
  if (IsOpenGLBackground(Background()) && ReadParts(Areas)) return true;
  // Overlay lines are drawn over the picture and move with it: a frame that shows any is new.
  if (!Saver || !FPainted || IsOpenGLBackground(Background()) || PaintsBlack() || !Saver->FDrawnInfo.empty())
    return false;
  return Saver->ChangedAreas(Areas);
}

bool TfMain::ReadsFramesInBands() {
  return IsOpenGLBackground(Background()) && Saver && !Saver->StillPicture() && !Saver->KnowsFrameExtent();
}

bool TfMain::StillFrameChanges(std::vector<TRect>& Areas) {
  Areas.clear();
  return Saver && FPainted && !PaintsBlack() && Saver->ChangedInfoAreas(Areas);
}

bool TfMain::PaintsBlack() { return MonitorBlack && RunMode == rmExecuteSaver; }

void TfMain::RepaintWhole() {
  FPainted = false;
  FPaintedInto = false;
  Invalidate();
}

void TfMain::UpdateClientScreenRect() {
  ClientScreenRect = {x(), y(), x() + w(), y() + h()};
}

void TfMain::FormPaint() {
  UpdateClientScreenRect();
  if (!FFirstFrameLogged && ApplicationHasDisplay() && shown()) {
    FFirstFrameLogged = true;
    LogAdd("First frame after " + std::to_string(MillisecondsSinceProcessStart()) + " ms", mlDebug);
  }
  FPainted = false;
  FPaintedInto = false;
  if (!Saver) return;
  static std::string lastError;
  try {
    UpdateSaverView();
    Saver->DrawAll();
    FPainted = true;
  } catch (const std::exception& e) {
    // One report per distinct failure, not one per frame.
    if (e.what() != lastError) {
      lastError = e.what();
      LogException(e);
    }
  }
}

bool TfMain::FormPaintsInto() { return Saver && Saver->DrawsInto(); }

bool TfMain::FormFrameExtent(std::vector<TRect>& Areas) {
  // Overlay lines are drawn anywhere: a frame with any is painted whole.
  if (!Saver || PaintsBlack() || !Saver->InfoLines().empty()) return false;
  UpdateSaverView();
  return Saver->FrameExtent(Areas);
}

bool TfMain::FormPaintInto(uint32_t* Rows, ptrdiff_t Stride, int Width, int Height, bool HoldsLastFrame) {
  UpdateClientScreenRect();
  // The back bitmap does not hold this frame: the next frame drawn there is drawn whole.
  FPainted = false;
  FPaintedInto = false;
  if (!Saver) return false;
  try {
    UpdateSaverView();
    FPaintedInto = Saver->DrawAllInto(Rows, Stride, Width, Height, HoldsLastFrame);
    return FPaintedInto;
  } catch (const std::exception&) {
    return false;  // drawn the usual way, which reports the failure
  }
}

void TfMain::FormResize() {
  UpdateClientScreenRect();
  const TSaverRegistration* r = SaverRegistration(SaverMode);
  if (Background() == baOpenGLBitmap && r && r->RebuildOnBitmapResize && Saver) SwitchMode(SaverMode);
}

void TfMain::MouseDown(int Button, int X, int Y) {
  // The clock stands still while the ticks do (monitors off, Pause): read it now.
  UpdateProgramTime(0);
  LastActivity = ProgramTime;
  if (MonitorOff) ShutdownMonitor(false);
  SetCursorVisible(true);
  if (Button == FL_LEFT_MOUSE) {
    MouseLeft = true;
    MouseX = X;
    MouseY = Y;
  } else if (Button == FL_RIGHT_MOUSE) {
    PopupMenu1Popup();
    if (ApplicationHasDisplay()) PopupMenu(PopupMenu1);
  }
}

void TfMain::MouseMove(int X, int Y) {
  UpdateProgramTime(0);
  const bool moved = X != LX || Y != LY;
  if (moved) {
    SetCursorVisible(true);
    LX = X;
    LY = Y;
  }
  if (MonitorOff && On(doShutdownMonitorOnMouseMove)) ShutdownMonitor(true);
  else if (moved) SystemWakesMonitors();
  if (MouseLeft && Saver) {
    Saver->UserAngleXZ += float((X - MouseX) * 0.002);
    Saver->UserAngleY -= float((Y - MouseY) * 0.002);
    MouseX = X;
    MouseY = Y;
  }
}

void TfMain::KeyDown(int Key) {
  if (Key >= 0 && Key < 256) FKeysSeen[std::tolower(Key)] = true;
  if (Key == FL_Escape) {
    CloseWindow();
  } else if (Key == FL_Pause) {
    // Black monitors come on with the key (the animation then runs, as Pause asks).
    if (MonitorBlack)
      SystemWakesMonitors();
    else
      DTimer.SetEnabled(!DTimer.Enabled());
  } else if (MonitorOff) {
    ShutdownMonitor(true);
  }
}

void TfMain::PopupMenu1Popup() {
  int n = MonitorCount();
  if (TMenuItem* sm = PopupMenu1.Find("ShutdownMonitor1"))
    sm->Caption = Translate("Shutdown") + " " + std::to_string(n) + " " + Translate("Monitor") + (n == 1 ? "" : "s");
  if (TMenuItem* modes = PopupMenu1.Find("SaverMode1"))
    for (auto& i : modes->Items)
      if (i->Radio) {
        i->Checked = i->Tag == SaverMode;
        std::string caption = SaverModeCaption(TSaverMode(i->Tag));
        i->Caption = SaverAvailable(TSaverMode(i->Tag)) ? caption : caption + " " + Translate("(not available yet)");
        i->Enabled = SaverAvailable(TSaverMode(i->Tag));
      }
}

bool TfMain::FormCloseQuery() {
  DTimer.SetEnabled(false);
  bool may = Name() == "fMain" ? VerifyPassword(*this) : true;
  if (!may) {
    DTimer.SetEnabled(true);
    return false;
  }
  Closing = true;
  RWMainOptions(true);
  for (TfMain* w : std::vector<TfMain*>(windows))
    if (w != this && !w->Closing) w->CloseWindow();
  return true;
}

bool TfMain::CloseWindow() {
  if (Closing) return true;
  if (!FormCloseQuery()) return false;
  hide();
  return true;
}

void TfMain::show() {
  TDForm::show();
  // The saver stays in front of every other window (a notice or a chat window popping up).
  if (RunMode == rmExecuteSaver && ApplicationHasDisplay() && shown()) {
    KeepWindowAbove(WindowHandleOf(this));
  }
  // The pointer's place when the saver appears, before any event of it arrives.
  if (SaverEndsOnInput() && !pointerAnchor.Set && ApplicationHasDisplay() && shown()) {
    int x = 0, y = 0;
    Fl::get_mouse(x, y);
    pointerAnchor.MovedAway(x, y);
  }
}

bool TfMain::InputEndsSaver(int Event) {
  switch (Event) {
    case FL_PUSH:
    case FL_MOUSEWHEEL:
    case FL_KEYDOWN:
    case FL_SHORTCUT: return true;
    case FL_ENTER:
    case FL_MOVE:
    case FL_DRAG: return pointerAnchor.MovedAway(Fl::event_x_root(), Fl::event_y_root());
    default: return false;
  }
}

int TfMain::FormEvent(int Event) {
  if (SaverEndsOnInput() && InputEndsSaver(Event)) {
    LogAdd("Input ends the saver", mlDebug);
    CloseWindow();
    return 1;
  }
  switch (Event) {
    case FL_PUSH:
      // The second press of a double-click is a press as well: activity, the monitors, the
      // mouse look; then the saver's double-click.
      ButtonPress(Fl::event_button(), Fl::event_x(), Fl::event_y(), Fl::event_clicks() != 0);
      return 1;
    case FL_RELEASE: MouseLeft = false; return 1;
    case FL_MOVE:
    case FL_DRAG: MouseMove(Fl::event_x(), Fl::event_y()); return 1;
    case FL_ENTER: return 1;
    case FL_FOCUS: TDIdleTimer::SetApplicationActive(true); return 1;
    case FL_UNFOCUS:
      FKeyboardHere = false;
      TDIdleTimer::SetApplicationActive(false);
      return 1;
    case FL_KEYDOWN:
    case FL_SHORTCUT:
      // Keys come as shortcuts when no widget of the window has the focus (no window manager
      // gave it): they are this window's keys all the same, unless a dialog of the program is up.
      if (Event == FL_SHORTCUT && Fl::modal() && Fl::modal() != this) return 0;
      if (PopupMenu1.HandleShortcut(Fl::event_key(), Fl::event_state()) ||
          Actions.HandleShortcut(Fl::event_key(), Fl::event_state()))
        return 1;
      FKeyboardHere = true;
      KeyDown(Fl::event_key());
      return 1;
    default: return 0;
  }
}
