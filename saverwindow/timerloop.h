// Drives the frame timers from FLTK's idle processing: the idle pass decides how long the
// event loop may wait; with no enabled timer the idle callback is removed and the program
// sleeps until an event arrives.
#pragma once

void InstallTimerLoop();
