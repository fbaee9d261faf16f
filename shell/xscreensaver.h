// Registering the program with XScreenSaver: an entry in the user's program list
// (~/.xscreensaver) and a settings description for XScreenSaver's settings dialog.
#pragma once
#include <string>

enum TProgramListResult { plChanged, plUnchanged, plMalformed };

struct TProgramListEdit {
  TProgramListResult Result = plUnchanged;
  std::string Text;   // the new file when changed
  std::string Error;  // why the file was left alone
  bool NoList = false;  // malformed only in that it has no program list
};

// The first word of an entry's command, unquoted ("" for a line that holds no entry).
std::string ProgramListEntryProgram(const std::string& Line);
// Adds "Label" Command at the end of the program list of a preferences file, unless an entry
// already runs the same program. Every other line stays as it is; a file whose list cannot be
// read with certainty (no list, two lists, a list that never ends, bytes that are not text) is
// reported, not changed.
TProgramListEdit AddProgramListEntry(const std::string& File, const std::string& Label, const std::string& Command);
// Removes the lines whose entry runs Program.
TProgramListEdit RemoveProgramListEntries(const std::string& File, const std::string& Program);
// A new preferences file: the system's default program list (from its application defaults
// text, may be empty) with the entry added at the end.
std::string NewProgramListFile(const std::string& AppDefaults, const std::string& Label, const std::string& Command);
// A word for /bin/sh: as it is when it is plain, else in single quotes.
std::string ShellWord(const std::string& Word);

// The settings description in XScreenSaver's hack-configuration format: the saver choice and
// the main display options, as arguments the hack understands.
std::string HackConfigurationXml(const std::string& Name);

// Install and uninstall of a copy in the user's folder. Both are quiet when XScreenSaver is not
// there; a file they cannot read or write gives a warning and stays as it was. A preferences file
// that Install wrote and that still holds only the system's default list beside our entry is
// removed again with the entry.
void RegisterWithXScreenSaver(const std::string& InstalledProgram);
void UnregisterFromXScreenSaver(const std::string& InstalledProgram);
// The same for a program installed with its hack in XScreenSaver's way: the entry runs the hack
// by name where XScreenSaver finds this very program by that name (on PATH or in its hack
// folder), else by its path. The settings description belongs to the installation and is
// neither written nor removed. Uninstall takes out entries that run the hack by name, by its
// path or by the program's path.
void RegisterInstalledHack(const std::string& Hack);
void UnregisterInstalledHack(const std::string& Hack, const std::string& Program);
// The word the entry runs the installed hack by (see above).
std::string InstalledHackCommandWord(const std::string& Hack);
// Where the user's preferences and the settings descriptions are (the environment variable
// PLURIX_XSCREENSAVER_CONFIG names another folder for the descriptions).
std::string XScreenSaverPreferencesFile();
std::string XScreenSaverConfigDir();
