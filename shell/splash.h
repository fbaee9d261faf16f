// The splash window: the program's logo while it starts.
#pragma once
#include <cstdint>

// Shows the logo ("Logo.png" in the graphics folder) centred on the screen; nothing without a
// display or without the picture.
void ShowSplash();
void CloseSplash();
bool SplashVisible();
// Closes the splash once it has been visible for 2000 ms (at once when it already has).
void CloseSplashWhenShownLongEnough();
