// The screen-saver switches registered with the parameter registry.
#pragma once
#include <string>

#include "saverwindow/runmode.h"

// Registers "c", "a", "p", "--number", "s" in that order.
void RegisterSaverSwitches();
// Reads a window handle (0 … 2147483647); raises the conversion error for a text that is not a number.
void ReadWindowHandle(const std::string& Text, TWindowHandle& Handle);
