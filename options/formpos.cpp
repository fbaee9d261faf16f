// Reading and writing a window's stored place, size and state.
#include "options/formpos.h"

#include "options/inifile.h"

// Reads or writes a window's state, size and place along one path, with Save choosing the
// direction. Size comes before place, because the centred default is worked out from the width and
// height just read. RWFormPlacementV wraps this and adds visibility.
void RWFormPlacement(TDIniFile& Ini, const std::string& Section, TFormPlacement& P, const TRect& CenterOver,
                     bool Save) {
  // Kept because reading resets Position on the next line, while the tests below need the declared
  // one.
  const TPosition declared = P.Position;
  if (!Save) P.Position = poDesigned;
  if (P.Resizable) {
    uint8_t state = P.State;
    if (Save && state == wsMinimized) state = wsNormal;
    Ini.RWEnum(Section, WindowStateTypeInfo, state, Save);
    if (!Save) P.State = TWindowState(state);
  }
  if (!Save || P.State != wsMaximized) {
    int32_t width = P.Bounds.Width(), height = P.Bounds.Height();
    if (P.Resizable && declared != poDefault && declared != poDefaultSizeOnly) {
      Ini.RWNum(Section, "Width", width, Save);
      Ini.RWNum(Section, "Height", height, Save);
    }
    int32_t left = P.Bounds.Left, top = P.Bounds.Top;
    if (declared == poDesigned || declared == poDefaultSizeOnly) {
      if (!Save) {
        // C++ division truncates toward zero, as the halving should.
        left = CenterOver.Left + (CenterOver.Width() - width) / 2;
        // A height of 300 over an area with top 0 and height 800 gives 250.
        top = CenterOver.Top + (CenterOver.Height() - height) / 2;
      }
      Ini.RWNum(Section, "Left", left, Save);
      Ini.RWNum(Section, "Top", top, Save);
    }
    if (!Save) P.Bounds = {left, top, left + width, top + height};
  }
}

void RWFormPlacementV(TDIniFile& Ini, const std::string& Section, TFormPlacement& P, const TRect& CenterOver,
                      bool Save) {
  RWFormPlacement(Ini, Section, P, CenterOver, Save);
  // Set first so that a missing key reads as visible.
  if (!Save) P.Visible = true;
  Ini.RWBool(Section, "Visible", P.Visible, Save);
}
