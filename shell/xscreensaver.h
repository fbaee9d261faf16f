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

// Install and uninstall. Both are quiet when XScreenSaver is not there; a file they cannot read
// or write gives a warning and stays as it was.
void RegisterWithXScreenSaver(const std::string& InstalledProgram);
void UnregisterFromXScreenSaver(const std::string& InstalledProgram);
// Where the user's preferences and the settings descriptions are (the environment variable
// PLURIX_XSCREENSAVER_CONFIG names another folder for the descriptions).
std::string XScreenSaverPreferencesFile();
std::string XScreenSaverConfigDir();
