// The window as a saver sees it: a few requests to the window's OpenGL context and a read-only
// view that the window hosting the saver fills before each Initialize, Step, Draw and
// DoubleClick. No FLTK and nothing of the host reaches a saver through here.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "bitmap/dbitmap.h"
#include "core/types.h"
#include "options/optiontables.h"
#include "saverwindow/formdraw.h"
#include "saverwindow/timer.h"

struct TSaverView {
  int ClientWidth = 0, ClientHeight = 0;
  TBackground Background = baNone;
  // The window's back bitmap (the picture of the bitmap backgrounds); never null once filled.
  TDBitmap* BackBitmap = nullptr;
  // Counts the times the back bitmap was made anew: a saver that leaves the unchanged parts of
  // its last frame in place starts over when it changes.
  uint32_t BackBitmapVersion = 0;
  // Where the client area lies on the screen.
  TRect ClientScreenRect;
  // The window's frame timer, read as it counts (frame rate, lags, ticks); never null once filled.
  const TDTimer* Timer = nullptr;
  // What the overlay shows: the last user activity and the tick count the program started at.
  uint32_t LastActivity = 0;
  uint32_t ProgramStartTick = 0;
  // The overlay's lines stand in black boxes (the saver's registration says so).
  bool BoxedOverlay = false;
  // The OpenGL frame about to be drawn still shows exactly what the saver's last Draw left there
  // (drawn off screen, nothing presented by swapping or drawn over it since, same size): a saver
  // may then undo its last picture instead of clearing the whole frame.
  bool FrameKept = false;
};

// The base form of a saver's FParentForm.
class TSaverForm {
 public:
  const TSaverView& View() const { return FView; }
  // Projection and viewport for the client size in the window's OpenGL context.
  virtual void ResizeScene() = 0;
  // The first of the 256 display lists of the form font's glyphs.
  virtual uint32_t FontBase() const = 0;
  // Makes the window's OpenGL context current; false when it can no longer draw.
  virtual bool MakeCurrent() = 0;

 protected:
  ~TSaverForm() = default;
  TSaverView FView;
};

// A saver's own options dialog, shown by the host: Caption over the table, each change reported
// through OnChanged. The host installs it; ShowSaverOptions is false when nothing was shown.
using TSaverOptionsDialog = std::function<bool(const std::string& Caption, const TOption* Options, int32_t Count,
                                               TParam* Params, std::function<void(int32_t)> OnChanged)>;
void SetSaverOptionsDialog(TSaverOptionsDialog Show);
bool ShowSaverOptions(const std::string& Caption, const TOption* Options, int32_t Count, TParam* Params,
                      std::function<void(int32_t)> OnChanged);
