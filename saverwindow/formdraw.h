// What a form offers to code that must not see FLTK (the savers): the background kinds, text
// and fills in the form's OpenGL context, and where the desktop's panel is.
#pragma once
#include <cstdint>
#include <string>

#include "core/types.h"

enum TBackground : uint8_t { baNone, baUser, baStandard, baGradient, baOpenGL, baOpenGLBitmap };
inline constexpr const char* BackgroundNames[] = {"baNone", "baUser", "baStandard", "baGradient", "baOpenGL",
                                                  "baOpenGLBitmap"};
inline bool IsOpenGLBackground(TBackground B) { return B == baOpenGL || B == baOpenGLBitmap; }

// OpenGL text at pixel X, Y (top left of the viewport is 0, 0) with the form font's lists
// (the caller sets glListBase to FontBase), an optional box behind it.
void DrawGLText(int X, int Y, const std::string& Text, TColor TextColor, TColor BackColor);
// Fills the window pixels X0..X1-1, Y0..Y1-1 (top left origin) with Color in the current OpenGL
// context, whatever the scene's matrices and switches; they are left as they were.
void FillGLRect(int X0, int Y0, int X1, int Y1, TColor Color);
// Where the taskbar (the desktop's panel) is: 0 left, 1 right, 2 top, 3 bottom, -1 none of these.
int TaskbarPosition();
// The same from a screen and its work area (what TaskbarPosition uses).
int TaskbarPositionOf(const TRect& Screen, const TRect& WorkArea);
