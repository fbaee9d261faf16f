// XScreenSaver's preferences file is an X resource file: "programs:" holds one hack per line,
// lines joined by a trailing backslash and entries ended by "\n". The edits here touch only the
// lines of our own entry, so the user's entries, comments and layout stay as they were.
#include "shell/xscreensaver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <vector>

#include "core/version.h"
#include "options/file.h"
#include "platform/platform.h"
#include "savers/displayoptions.h"
#include "savers/savermode.h"
#include "services/messages.h"
#include "shell/hackargs.h"

namespace {
constexpr size_t kMaxPreferencesSize = 4 * 1024 * 1024;

struct TLine {
  std::string Text;  // without the line end
  std::string End;   // "\n", "\r\n" or "" at the end of the file
};

std::vector<TLine> SplitLines(const std::string& File) {
  std::vector<TLine> lines;
  size_t p = 0;
  while (p < File.size()) {
    size_t n = File.find('\n', p);
    TLine l;
    if (n == std::string::npos) {
      l.Text = File.substr(p);
      p = File.size();
    } else {
      l.Text = File.substr(p, n - p);
      l.End = "\n";
      p = n + 1;
    }
    if (!l.Text.empty() && l.Text.back() == '\r') {
      l.Text.pop_back();
      l.End = "\r" + l.End;
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

std::string JoinLines(const std::vector<TLine>& Lines) {
  std::string r;
  for (const TLine& l : Lines) r += l.Text + l.End;
  return r;
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && IsSpace(s[a])) ++a;
  while (b > a && IsSpace(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// A line goes on when it ends with an odd number of backslashes.
bool Continues(const std::string& Text) {
  size_t n = 0;
  for (size_t i = Text.size(); i > 0 && Text[i - 1] == '\\'; --i) ++n;
  return n % 2 == 1;
}

// "programs:", "*programs:" or "xscreensaver.programs:" opens the list; the value starts after
// the colon.
bool IsListHeader(const std::string& Text, size_t& ValueStart) {
  std::string t = Trim(Text);
  if (t.empty() || t[0] == '!' || t[0] == '#') return false;
  size_t colon = Text.find(':');
  if (colon == std::string::npos) return false;
  std::string name = Trim(Text.substr(0, colon));
  size_t cut = name.find_last_of(".*");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  if (name != "programs") return false;
  ValueStart = colon + 1;
  return true;
}

struct TList {
  size_t First = 0, Last = 0;  // lines of the resource
  size_t ValueStart = 0;       // in the first line
};

// Finds the one program list; false with Error when there is none, more than one, or it never
// ends.
bool FindList(const std::vector<TLine>& Lines, const std::string& File, TList& List, std::string& Error,
              bool* NoList = nullptr) {
  if (File.size() > kMaxPreferencesSize) {
    Error = "the file is larger than 4 MB";
    return false;
  }
  if (File.find('\0') != std::string::npos) {
    Error = "the file is not text";
    return false;
  }
  int found = 0;
  for (size_t i = 0; i < Lines.size(); ++i) {
    size_t start = i, value = 0;
    bool header = IsListHeader(Lines[i].Text, value);
    while (Continues(Lines[i].Text)) {
      if (i + 1 >= Lines.size()) {
        if (header) {
          Error = "its program list does not end (the last line ends with a backslash)";
          return false;
        }
        break;
      }
      ++i;
    }
    if (header) {
      ++found;
      List = {start, i, value};
    }
  }
  if (found == 0) Error = "it has no program list";
  if (NoList) *NoList = found == 0;
  if (found > 1) Error = "it has more than one program list";
  return found == 1;
}

// The entry part of one line: without the continuation backslash and the "\n" that ends it.
std::string EntryBody(const std::string& Text) {
  std::string t = Text;
  if (Continues(t)) t.pop_back();
  t = Trim(t);
  if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\\n") == 0) t = Trim(t.substr(0, t.size() - 2));
  return t;
}

// One shell word from the front of S (quotes and backslashes as /bin/sh reads them).
std::string FirstShellWord(const std::string& S) {
  std::string w;
  size_t i = 0;
  while (i < S.size() && !IsSpace(S[i])) {
    char c = S[i];
    if (c == '\'') {
      size_t e = S.find('\'', i + 1);
      if (e == std::string::npos) e = S.size();
      w += S.substr(i + 1, e - i - 1);
      i = e + 1;
    } else if (c == '"') {
      ++i;
      while (i < S.size() && S[i] != '"') {
        if (S[i] == '\\' && i + 1 < S.size()) ++i;
        w += S[i++];
      }
      ++i;
    } else if (c == '\\' && i + 1 < S.size()) {
      w += S[i + 1];
      i += 2;
    } else {
      w += c;
      ++i;
    }
  }
  return w;
}

std::string XmlEscape(const std::string& S) {
  std::string r;
  for (char c : S) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      default: r += c;
    }
  }
  return r;
}

bool ProgramOnPath(const std::string& Name) {
  std::string path = GetEnv("PATH");
  size_t p = 0;
  while (p <= path.size()) {
    size_t e = path.find(':', p);
    if (e == std::string::npos) e = path.size();
    std::string dir = path.substr(p, e - p);
    if (!dir.empty() && access((IncludeTrailingSlash(dir) + Name).c_str(), X_OK) == 0) return true;
    p = e + 1;
  }
  return false;
}

std::string BaseName(const std::string& Path) {
  size_t s = Path.rfind('/');
  return s == std::string::npos ? Path : Path.substr(s + 1);
}

bool ReadSmallFile(const std::string& Name, std::string& Text, std::string& Error) {
  struct stat st;
  if (stat(Name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    Error = "it is not a readable file";
    return false;
  }
  if (size_t(st.st_size) > kMaxPreferencesSize) {
    Error = "the file is larger than 4 MB";
    return false;
  }
  if (!ReadFileToBytes(Name, Text)) {
    Error = "it could not be read";
    return false;
  }
  return true;
}
}  // namespace

std::string ProgramListEntryProgram(const std::string& Line) {
  std::string t = EntryBody(Line);
  if (!t.empty() && t[0] == '-') t = Trim(t.substr(1));
  // A visual ("GL:", "default:") comes before the command.
  size_t sp = 0;
  while (sp < t.size() && !IsSpace(t[sp])) ++sp;
  std::string first = t.substr(0, sp);
  if (first.size() > 1 && first.back() == ':' && first.find_first_of("/\"'") == std::string::npos)
    t = Trim(t.substr(sp));
  if (!t.empty() && t[0] == '"') {
    size_t e = t.find('"', 1);
    t = e == std::string::npos ? std::string() : Trim(t.substr(e + 1));
  }
  return FirstShellWord(t);
}

std::string ShellWord(const std::string& Word) {
  bool plain = !Word.empty();
  for (char c : Word) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::string("_./+,:@%=-").find(c) != std::string::npos;
    if (!ok) plain = false;
  }
  if (plain) return Word;
  std::string r = "'";
  for (char c : Word) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

TProgramListEdit AddProgramListEntry(const std::string& File, const std::string& Label, const std::string& Command) {
  TProgramListEdit r;
  std::vector<TLine> lines = SplitLines(File);
  TList list;
  if (!FindList(lines, File, list, r.Error, &r.NoList)) {
    r.Result = plMalformed;
    return r;
  }
  std::string program = FirstShellWord(Command);
  for (size_t i = list.First; i <= list.Last; ++i) {
    std::string text = i == list.First ? lines[i].Text.substr(list.ValueStart) : lines[i].Text;
    if (ProgramListEntryProgram(text) == program) return r;  // already there
  }
  std::string end = lines[list.Last].End;
  if (end.empty() || end == "\r") end = (end + "\n");
  std::string entry = "\t\t\t\t\"" + Label + "\"  " + Command;
  TLine& last = lines[list.Last];
  if (list.Last > list.First && Trim(last.Text).empty()) {
    // The list ends with a blank line: the entry goes before it and goes on to it.
    lines.insert(lines.begin() + std::ptrdiff_t(list.Last), TLine{entry + "\t\\n\\", end});
  } else {
    // The last line goes on to the new entry, which ends the list.
    std::string body = list.Last == list.First ? last.Text.substr(list.ValueStart) : last.Text;
    std::string trimmed = Trim(body);
    if (trimmed.size() >= 2 && trimmed.compare(trimmed.size() - 2, 2, "\\n") == 0)
      last.Text += "\\";
    else if (trimmed.empty())
      last.Text += "\t\\";
    else
      last.Text += " \\n\\";
    if (last.End.empty()) last.End = end;
    lines.insert(lines.begin() + std::ptrdiff_t(list.Last) + 1, TLine{entry + "\t\\n", end});
  }
  r.Text = JoinLines(lines);
  r.Result = plChanged;
  return r;
}

TProgramListEdit RemoveProgramListEntries(const std::string& File, const std::string& Program) {
  TProgramListEdit r;
  std::vector<TLine> lines = SplitLines(File);
  TList list;
  if (!FindList(lines, File, list, r.Error, &r.NoList)) {
    r.Result = plMalformed;
    return r;
  }
  bool removed = false;
  for (size_t i = list.Last; i > list.First; --i) {
    if (ProgramListEntryProgram(lines[i].Text) != Program) continue;
    removed = true;
    if (i == list.Last && !Continues(lines[i].Text))
      lines[i].Text.clear();  // the line before goes on to it: a blank line still ends the list
    else
      lines.erase(lines.begin() + std::ptrdiff_t(i));
  }
  if (!removed) return r;
  r.Text = JoinLines(lines);
  r.Result = plChanged;
  return r;
}

std::string NewProgramListFile(const std::string& AppDefaults, const std::string& Label, const std::string& Command) {
  std::string head = "# XScreenSaver Preferences File\n# Written by " + std::string(ProductName) + "\n\n";
  std::vector<TLine> lines = SplitLines(AppDefaults);
  TList list;
  std::string error;
  std::string body;
  if (!AppDefaults.empty() && FindList(lines, AppDefaults, list, error)) {
    body = "programs:" + lines[list.First].Text.substr(list.ValueStart) + "\n";
    for (size_t i = list.First + 1; i <= list.Last; ++i) body += lines[i].Text + "\n";
  } else {
    body = "programs:\t\\\n\n";
  }
  TProgramListEdit e = AddProgramListEntry(head + body + "\n", Label, Command);
  return e.Result == plChanged ? e.Text : head + body;
}

std::string HackConfigurationXml(const std::string& Name) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<screensaver name=\"" + XmlEscape(Name) +
                  "\" _label=\"" + XmlEscape(ProductName) + "\">\n\n  <command arg=\"--root\"/>\n\n";
  x += "  <select id=\"saver\">\n    <option id=\"startup\" _label=\"Saver chosen by the startup rule\"/>\n";
  for (int m = 0; m < SaverModeCount; ++m) {
    std::string stored = SaverModeNames[m] + 2;
    std::string id;
    for (char c : stored) id += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    x += "    <option id=\"" + id + "\" _label=\"" + XmlEscape(SaverModeCaption(TSaverMode(m))) +
         "\" arg-set=\"--saver " + stored + "\"/>\n";
  }
  x += "  </select>\n\n";
  x += "  <number id=\"speed\" type=\"slider\" arg=\"--speed %\" _label=\"Frames per second\"\n"
       "          _low-label=\"1\" _high-label=\"100\" low=\"1\" high=\"100\" default=\"" +
       std::to_string(FrameRateOfTickInterval(DisplayOptions[doSpeed].Default)) + "\"/>\n\n";
  x += "  <boolean id=\"fps\" _label=\"Show the frame rate\" arg-unset=\"--no-fps\"/>\n";
  x += "  <boolean id=\"datetime\" _label=\"Show the date and time\" arg-unset=\"--no-date-time\"/>\n";
  x += "  <boolean id=\"runtime\" _label=\"Show the run time\" arg-unset=\"--no-run-time\"/>\n\n";
  x += "  <_description>\n" + XmlEscape(std::string(ProductName)) +
       ": fourteen savers (blank, fading, curves, lines, cube, triangle, stars, planets, labyrinth, ball, "
       "elements, TV noise, pictures and a clock). Other settings are in the program's own Display Options "
       "(run it with /c).\n  </_description>\n</screensaver>\n";
  return x;
}

std::string XScreenSaverPreferencesFile() { return IncludeTrailingSlash(GetEnv("HOME")) + ".xscreensaver"; }

std::string XScreenSaverConfigDir() {
  std::string dir = GetEnv("PLURIX_XSCREENSAVER_CONFIG");
  return IncludeTrailingSlash(dir.empty() ? std::string("/usr/share/xscreensaver/config") : dir);
}

namespace {
constexpr const char* kAppDefaults = "/etc/X11/app-defaults/XScreenSaver";
// XScreenSaver's own hack folders (Debian 12, and older releases); it adds them to PATH.
constexpr const char* kHackDirs[] = {"/usr/libexec/xscreensaver/", "/usr/lib/xscreensaver/"};

std::string SystemDefaults() {
  std::string defaults, error;
  if (!ReadSmallFile(kAppDefaults, defaults, error)) defaults.clear();
  return defaults;
}

// What a preferences file written by Install holds once our entry is out again: the system's
// default list alone (the entry's command does not matter once it is removed).
std::string NewFileWithoutEntry() {
  const std::string word = "plurix-saver-entry";
  return RemoveProgramListEntries(NewProgramListFile(SystemDefaults(), ProductName, word + " --root"), word).Text;
}

std::string RealPath(const std::string& Path) {
  char* r = realpath(Path.c_str(), nullptr);
  if (!r) return std::string();
  std::string p = r;
  free(r);
  return p;
}

// Reads the preferences file, applies Edit and writes the result when it changed; a file that
// cannot be read with certainty is reported (unless AllowNoList and it merely has no list). With
// RemoveWhenNew, a result that is just what Install writes into a new file, less our entry, is
// removed instead: the file was ours and holds nothing of the user's.
void EditPreferences(const std::string& Prefs, const std::function<TProgramListEdit(const std::string&)>& Edit,
                     bool AllowNoList, const std::string& Done, bool RemoveWhenNew = false) {
  std::string text, error;
  TProgramListEdit e;
  if (!ReadSmallFile(Prefs, text, error)) {
    e.Result = plMalformed;
    e.Error = error;
  } else {
    e = Edit(text);
  }
  if (e.Result == plMalformed && !(AllowNoList && e.NoList)) {
    Warning("XScreenSaver's settings file %1 was left as it was: %2.", {Prefs, e.Error});
  } else if (e.Result == plChanged) {
    if (RemoveWhenNew && e.Text == NewFileWithoutEntry()) {
      if (DeleteFileEx(Prefs))
        LogAdd("XScreenSaver: " + Prefs + " removed (it held the system's default list and the program)", mlInformation);
    } else if (WriteStringToFile(Prefs, e.Text, false, fcAnsi, fsOwnerWritesOnly)) {
      LogAdd("XScreenSaver: " + Done + " " + Prefs, mlInformation);
    }
  }
}

// Adds the entry; false when XScreenSaver is not there.
bool AddEntry(const std::string& Command) {
  std::string prefs = XScreenSaverPreferencesFile();
  if (!FileExists(prefs) && !ProgramOnPath("xscreensaver")) {
    LogAdd("XScreenSaver is not installed: nothing to register with it", mlInformation);
    return false;
  }
  if (!FileExists(prefs)) {
    if (WriteStringToFile(prefs, NewProgramListFile(SystemDefaults(), ProductName, Command), false, fcAnsi,
                          fsOwnerWritesOnly))
      LogAdd("XScreenSaver: " + prefs + " written with the program in its list", mlInformation);
  } else {
    EditPreferences(
        prefs, [&](const std::string& Text) { return AddProgramListEntry(Text, ProductName, Command); }, false,
        "the program was added to the list in");
  }
  return true;
}

// Takes out every entry that runs one of Programs.
void RemoveEntries(const std::vector<std::string>& Programs) {
  std::string prefs = XScreenSaverPreferencesFile();
  // A file without a list has nothing of ours to take out.
  if (!FileExists(prefs)) return;
  EditPreferences(
      prefs,
      [&](const std::string& Text) {
        TProgramListEdit all;
        all.Text = Text;
        for (const std::string& p : Programs) {
          TProgramListEdit e = RemoveProgramListEntries(all.Text, p);
          if (e.Result == plMalformed) return e;
          if (e.Result == plChanged) {
            all.Result = plChanged;
            all.Text = e.Text;
          }
        }
        return all;
      },
      true, "the program was taken out of the list in", true);
}
}  // namespace

void RegisterWithXScreenSaver(const std::string& InstalledProgram) {
  if (!AddEntry(ShellWord(InstalledProgram) + " --root")) return;
  std::string dir = XScreenSaverConfigDir();
  std::string xml = dir + BaseName(InstalledProgram) + ".xml";
  if (DirectoryExists(dir) && access(dir.c_str(), W_OK) == 0 &&
      WriteStringToFile(xml, HackConfigurationXml(BaseName(InstalledProgram)), false, fcAnsi))
    LogAdd("XScreenSaver: settings description written to " + xml, mlInformation);
  else
    LogAdd("XScreenSaver: the settings description cannot be written to " + dir +
               " (install as the administrator for XScreenSaver's dialog to show the program's settings)",
           mlWarning);
}

void UnregisterFromXScreenSaver(const std::string& InstalledProgram) {
  RemoveEntries({InstalledProgram});
  std::string xml = XScreenSaverConfigDir() + BaseName(InstalledProgram) + ".xml";
  if (FileExists(xml) && access(XScreenSaverConfigDir().c_str(), W_OK) == 0) DeleteFileEx(xml);
}

std::string InstalledHackCommandWord(const std::string& Hack) {
  const std::string name = BaseName(Hack), target = RealPath(Hack);
  std::string found;
  std::string path = GetEnv("PATH");
  for (size_t p = 0; p <= path.size() && found.empty();) {
    size_t e = path.find(':', p);
    if (e == std::string::npos) e = path.size();
    std::string dir = path.substr(p, e - p);
    if (!dir.empty() && access((IncludeTrailingSlash(dir) + name).c_str(), X_OK) == 0)
      found = IncludeTrailingSlash(dir) + name;
    p = e + 1;
  }
  for (const char* dir : kHackDirs)
    if (found.empty() && access((std::string(dir) + name).c_str(), X_OK) == 0) found = dir + name;
  return !target.empty() && !found.empty() && RealPath(found) == target ? name : ShellWord(Hack);
}

void RegisterInstalledHack(const std::string& Hack) {
  if (!AddEntry(InstalledHackCommandWord(Hack) + " --root")) return;
  std::string xml = XScreenSaverConfigDir() + BaseName(Hack) + ".xml";
  if (FileExists(xml))
    LogAdd("XScreenSaver: the settings description is " + xml, mlInformation);
  else
    LogAdd("XScreenSaver: there is no settings description " + xml +
               " (the program was installed under another prefix than XScreenSaver's): its dialog shows no settings",
           mlWarning);
}

void UnregisterInstalledHack(const std::string& Hack, const std::string& Program) {
  std::vector<std::string> programs{BaseName(Hack), Hack};
  if (Program != Hack) programs.push_back(Program);
  RemoveEntries(programs);
}
