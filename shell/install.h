// Installing the program as the user's screen saver, uninstalling it, and the password change.
#pragma once
#include <string>

// Copies the program and its Languages, Sounds and Graphics folders into SysDir and records
// the installed file under "Control Panel\Desktop" as "SCRNSAVE.EXE". True when all copies worked.
bool InstallSaver();
// Removes the installed file and its Sounds and Graphics copies (Languages stays).
bool UninstallSaver();
// Calls the password change entry of "MPR.DLL" in SysDir when it exists.
void SetSaverPassword();
// SysDir + "ssPlurix" + ".scr".
std::string InstalledSaverFile();
