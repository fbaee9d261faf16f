// The desktop as it was before the saver windows opened: the picture the Fader shows. The
// program copies it at start; the renderer provides one of its own.
#pragma once
#include <memory>

#include "bitmap/dbitmap.h"
#include "core/types.h"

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
