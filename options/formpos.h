// The stored position, size and state of a window, kept apart from any toolkit: the form
// helpers fill a TFormPlacement from their window, read or write it, and apply the result.
#pragma once
#include <cstdint>
#include <string>

#include "core/types.h"
#include "options/enuminfo.h"

class TDIniFile;

enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
inline constexpr const char* WindowStateNames[] = {"wsNormal", "wsMinimized", "wsMaximized"};
inline constexpr TEnumTypeInfo WindowStateTypeInfo = {"TWindowState", WindowStateNames, 3};

// How a window's place is chosen when it opens.
enum TPosition : uint8_t {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
  poOwnerFormCenter
};

struct TFormPlacement {
  TWindowState State = wsNormal;
  TRect Bounds;            // the window's outer rectangle
  bool Resizable = false;  // a sizeable border (window or tool window)
  TPosition Position = poDesigned;
  bool Visible = true;
};

// Keys "WindowState" (resizable windows only; a minimised window is saved as wsNormal), "Width"
// and "Height" (resizable windows not placed by default sizes), "Left" and "Top" (windows placed
// as designed or by default size only). Sizes and places are handled when reading and when the
// window is not maximised. CenterOver is the rectangle a window with no stored place is centred
// over when reading (the main window, or the work area for the main window itself); halves are
// taken toward zero. Reading leaves the placement in poDesigned.
void RWFormPlacement(TDIniFile& Ini, const std::string& Section, TFormPlacement& Placement, const TRect& CenterOver,
                     bool Save);
// The same plus "Visible" (default true).
void RWFormPlacementV(TDIniFile& Ini, const std::string& Section, TFormPlacement& Placement,
                      const TRect& CenterOver, bool Save);
