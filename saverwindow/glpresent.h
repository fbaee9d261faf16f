// Presenting part of an OpenGL window: a rectangle of the back buffer copied to the window,
// leaving the back buffer as it was, so that a picture that stays can be repainted in parts.
#pragma once

class Fl_Window;

// Whether the display's OpenGL can do so (GLX_MESA_copy_sub_buffer). Asked once, with the display
// open.
bool CanCopyBackBufferPart();
// Copies the rectangle X, Y, Width, Height (OpenGL window coordinates, from the bottom left) of
// the current context's back buffer to the shown window W. Does nothing where it cannot.
void CopyBackBufferPart(Fl_Window* W, int X, int Y, int Width, int Height);
