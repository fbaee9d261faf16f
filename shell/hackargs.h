// The XScreenSaver hack contract on the command line: "-root", "-window-id <id>" (one or two
// dashes, decimal or 0x hexadecimal), the XSCREENSAVER_WINDOW variable, and the settings that
// XScreenSaver's dialog passes ("--saver", "--speed", "--fps", "--date-time", "--run-time").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct THackRequest {
  bool Active = false;           // the program runs as a hack
  bool Root = false;             // "-root": draw on the root window unless a window is named
  TWindowHandle Window = 0;      // the window to draw into (0 = the root window)
  std::string WindowText;        // as given, for messages
  std::string Error;             // a malformed hack argument (Active stays true)
  int32_t Saver = -1;            // a saver mode, or -1 for the startup rule
  int32_t Speed = -1;            // frames per second, or -1 for the stored display option
  int32_t ViewFPS = -1, ViewDateAndTime = -1, ViewRunTime = -1;  // 1 on, 0 off, -1 stored
  std::vector<std::string> Rest;  // the other arguments, for the program's own parameters
};

// Reads a window id: decimal or hexadecimal with "0x"; false for anything else or 0.
bool ParseWindowId(const std::string& Text, TWindowHandle& Window);
// Splits the hack arguments off Args (without the program name). EnvWindow is the value of
// XSCREENSAVER_WINDOW or empty; it makes a hack only when no switch of the program ("/s", …) is
// given. An explicit window id wins over the variable and over "-root".
THackRequest ScanHackArguments(const std::vector<std::string>& Args, const std::string& EnvWindow);
// "--speed" counts frames per second, where the stored Speed option is, by default, the time
// between ticks in ms: the frame rate of such a tick, the nearest whole number, at least 1.
int32_t FrameRateOfTickInterval(int32_t Milliseconds);
