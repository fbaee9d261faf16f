// Installing the program as the user's screen saver, uninstalling it, and the password change.
#pragma once
#include <string>

// From a build tree or a portable copy: copies the program and its Languages, Sounds and Graphics
// folders (those that exist) into SysDir, records the installed file under
// "Control Panel\Desktop" as "SCRNSAVE.EXE" and registers it with XScreenSaver. From an installed
// layout (data under ../share/): registers the installed hack with XScreenSaver, copying nothing.
// True when everything worked; the success message is shown then.
bool InstallSaver();
// Undoes InstallSaver: removes what it put into SysDir (and SysDir and WinDir when they are left
// empty), the XScreenSaver entry, and "SCRNSAVE.EXE" while it names the removed file. What was
// never installed is passed over.
bool UninstallSaver();
// Calls the password change entry of "MPR.DLL" in SysDir when it exists.
void SetSaverPassword();
// SysDir + "ssPlurix" + ".scr".
std::string InstalledSaverFile();
// True when the program runs from an installed layout: its data came from ../share/, not from
// beside it.
bool RunsFromInstalledLayout();
// The hack of an installed layout: ../libexec/xscreensaver/ssPlurix beside the program's bin
// folder, or the program itself when that link is missing.
std::string InstalledHackFile();
