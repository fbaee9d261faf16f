// sway's IPC socket. sway puts every new window on the focused output and ignores where an X11
// window asks to be, so a full-screen window meant for another monitor is moved there with a
// command list through this socket (SWAYSOCK) once sway has mapped it.
#pragma once
#include <string>

#include "core/types.h"

// The socket named by SWAYSOCK in a Wayland session; empty elsewhere.
std::string SwaySocket();
// Runs a command list; true when sway answered and every command succeeded. Reply holds the
// answer (JSON) or what went wrong.
bool SwayCommand(const std::string& Socket, const std::string& Command, std::string& Reply, int TimeoutMs = 2000);
// The commands that make X11 window Window full screen on the output at Monitor's top left.
std::string SwayFullScreenCommand(unsigned long Window, const TRect& Monitor);
// In a sway session: places the window with that command on a worker thread, together with every
// other window given within moments, once sway has mapped them all (waiting at most about three
// seconds), so that each full-screen window covers its own output.
void SwayPlaceFullScreen(unsigned long Window, const TRect& Monitor);
