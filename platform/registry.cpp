// The registry stand-in: a small text file of keys and typed values under the config folder.
// Seeded with the keys a Windows desktop always has; values under the Run key are mirrored to
// XDG autostart entries.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "core/strings.h"
#include "platform/platform.h"

namespace {

// Keeps Windows-style registry data in one text file that is read whole and written whole. Each
// read or change starts by filling a fresh TRegistry through Load, so no registry state stays in
// memory between calls, and a change lasts only once Save has replaced the file. Lookups pass
// through FullKey and UpperCaseAscii, which makes keys and value names case-insensitive while a
// readable spelling is kept for the file. After a saved change under the current user's Run key,
// MirrorRun writes or removes the matching autostart entry.
struct TRegValue {
  bool IsInteger = false;
  std::string Text;
  int32_t Number = 0;
};
struct TRegKey {
  std::string Name;  // as first written
  // A rewrite replaces the whole pair, so a value name takes the spelling last written, while the
  // key keeps its first one.
  std::map<std::string, std::pair<std::string, TRegValue>> Values;  // upper-cased name → (name, value)
};
using TRegistry = std::map<std::string, TRegKey>;  // upper-cased "HKCU\Key" → key

std::string ConfigHome() {
  const char* x = getenv("XDG_CONFIG_HOME");
  if (x && *x) return IncludeTrailingSlash(x);
  const char* h = getenv("HOME");
  return IncludeTrailingSlash(h && *h ? h : "/tmp") + ".config/";
}

// Keeps every key and value on one line, because Load reads line by line; a backslash is doubled
// so that Unescape can tell it from an escape.
std::string Escape(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '\\')
      r += "\\\\";
    else if (c == '\n')
      r += "\\n";
    else if (c == '\r')
      r += "\\r";
    else
      r += c;
  }
  return r;
}

std::string Unescape(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      // Any other escaped character stands for itself, which covers both the doubled backslash and
      // the "\=" of EscapeName. A lone backslash at the end of the text is kept as it is.
      r += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      r += s[i];
    }
  }
  return r;
}

// Strips backslashes at both ends, so "\Software\X\" under rrCurrentUser becomes "HKCU\Software\X"
// and finds the same key as "Software\X".
std::string FullKey(TRegRoot Root, const std::string& Key) {
  std::string k = Key;
  while (!k.empty() && k.back() == '\\') k.pop_back();
  while (!k.empty() && k.front() == '\\') k.erase(0, 1);
  return std::string(Root == rrCurrentUser ? "HKCU\\" : "HKLM\\") + k;
}

// The folder values follow the desktop's folders as they are now, also in a stored registry.
void SetDesktopFolders(TRegistry& r) {
  auto str = [&](const std::string& full, const std::string& name, const std::string& value) {
    auto k = r.find(UpperCaseAscii(full));
    // A missing key is left missing, so a stored registry without the folder key does not gain one
    // here.
    if (k == r.end()) return;
    TRegValue v;
    v.Text = value;
    k->second.Values[UpperCaseAscii(name)] = {name, v};
  };
  std::string sf = std::string("HKCU\\") + RegShellFoldersKey;
  str(sf, "My Pictures", XdgUserDir("PICTURES"));
  str(sf, "Desktop", XdgUserDir("DESKTOP"));
  str(std::string("HKLM\\") + RegShellFoldersKey, "Common Desktop", XdgUserDir("DESKTOP"));
}

void Seed(TRegistry& r) {
  auto add = [&](const std::string& full) {
    // Replaces the whole key, so add must come before str for the same key; str alone would leave
    // Name empty, which RegCreateKey takes as the mark of a new key.
    TRegKey k;
    k.Name = full;
    r[UpperCaseAscii(full)] = k;
  };
  auto str = [&](const std::string& full, const std::string& name, const std::string& value) {
    TRegValue v;
    v.Text = value;
    r[UpperCaseAscii(full)].Values[UpperCaseAscii(name)] = {name, v};
  };
  const char* data = getenv("XDG_DATA_HOME");
  const char* home = getenv("HOME");
  std::string dataHome = data && *data ? IncludeTrailingSlash(data)
                                       : IncludeTrailingSlash(home && *home ? home : "/tmp") + ".local/share/";
  add("HKCU\\Control Panel\\Desktop");
  add(std::string("HKCU\\") + RegRunKey);
  std::string sf = std::string("HKCU\\") + RegShellFoldersKey;
  add(sf);
  str(sf, "Start Menu", dataHome + "applications");
  str(sf, "Programs", dataHome + "applications");
  str(sf, "AppData", ConfigHome());
  add(std::string("HKLM\\") + RegShellFoldersKey);
  SetDesktopFolders(r);
}

bool Load(TRegistry& r) {
  std::ifstream f(RegistryFileName(), std::ios::binary);
  // Without a file the seeded keys exist only in memory; the first successful Save writes them out
  // together with the change.
  if (!f) {
    Seed(r);
    return true;
  }
  std::string line;
  TRegKey* cur = nullptr;
  while (std::getline(f, line)) {
    // Save writes a carriage return inside a text as "\r", so a raw one at the end can only belong
    // to the line ending.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      std::string name = Unescape(line.substr(1, line.size() - 2));
      // The pointer stays valid while further keys are added, since std::map does not move its
      // elements. A repeated header continues the same key, and later values win.
      cur = &r[UpperCaseAscii(name)];
      if (cur->Name.empty()) cur->Name = name;
    } else if (cur && line.size() > 2 && (line[0] == 'S' || line[0] == 'I') && line[1] == ':') {
      // Finds the first "=" that is not escaped: in "S:a\=b=text" the backslash skips the "="
      // after it, so the name is "a=b" and the value "text".
      size_t eq = std::string::npos;
      for (size_t i = 2; i < line.size(); ++i) {
        if (line[i] == '\\') {
          ++i;
        } else if (line[i] == '=') {
          eq = i;
          break;
        }
      }
      if (eq == std::string::npos) continue;
      std::string name = Unescape(line.substr(2, eq - 2));
      TRegValue v;
      v.IsInteger = line[0] == 'I';
      std::string text = Unescape(line.substr(eq + 1));
      if (v.IsInteger)
        v.Number = int32_t(strtol(text.c_str(), nullptr, 10));
      else
        v.Text = text;
      cur->Values[UpperCaseAscii(name)] = {name, v};
    }
  }
  // Runs after parsing so that the current folders override the stored ones; a value written under
  // one of these names is replaced at the next load.
  SetDesktopFolders(r);
  return true;
}

// Names are escaped so that a "=" inside a value name cannot end it early.
std::string EscapeName(const std::string& s) { return ReplaceAll(Escape(s), "=", "\\="); }

bool Save(const TRegistry& r) {
  std::string file = RegistryFileName();
  std::string dir = file.substr(0, file.rfind('/'));
  std::string parent = dir.substr(0, dir.rfind('/'));
  // mkdir makes one level at a time, so the parent comes first. An existing folder makes it fail
  // harmlessly, and a real failure shows up when the temporary file is opened.
  mkdir(parent.c_str(), 0700);
  mkdir(dir.c_str(), 0700);
  std::ostringstream out;
  for (auto& [_, k] : r) {
    out << '[' << Escape(k.Name) << "]\n";
    for (auto& [__, nv] : k.Values) {
      if (nv.second.IsInteger)
        out << "I:" << EscapeName(nv.first) << '=' << nv.second.Number << '\n';
      else
        out << "S:" << EscapeName(nv.first) << '=' << Escape(nv.second.Text) << '\n';
    }
  }
  // The temporary file lies in the same folder, so rename swaps it in as one step and a reader
  // sees either the old file or the new one. The process id keeps two processes from sharing a
  // temporary file.
  std::string tmp = file + ".tmp" + std::to_string(getpid());
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::string data = out.str();
  // The data must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  bool ok = write(fd, data.data(), data.size()) == ssize_t(data.size()) && fsync(fd) == 0;
  // close stands first so that it runs even after a failed write.
  ok = close(fd) == 0 && ok;
  if (!ok || rename(tmp.c_str(), file.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

// Replaces every character outside the allowed set, the slash included, so the name stays a single
// file in the autostart folder: "My App" gives "My_App.desktop".
std::string AutostartFile(const std::string& Name) {
  std::string safe;
  for (char c : Name) safe += (isalnum((unsigned char)c) || c == '-' || c == '_' || c == '.') ? c : '_';
  return ConfigHome() + "autostart/" + safe + ".desktop";
}

// A desktop-entry string escapes its backslashes.
void MirrorRun(const std::string& Name, const std::string* Command) {
  std::string file = AutostartFile(Name);
  if (!Command) {
    unlink(file.c_str());
    return;
  }
  std::string dir = ConfigHome() + "autostart";
  mkdir(ConfigHome().c_str(), 0700);
  mkdir(dir.c_str(), 0700);
  std::string data = "[Desktop Entry]\nType=Application\nName=" + Name + "\nExec=" +
                     ReplaceAll(*Command, "\\", "\\\\") + "\nX-GNOME-Autostart-enabled=true\n";
  // The session runs this entry's command: nobody but the owner may write it, and a link planted
  // at its place is replaced, never followed.
  mode_t mode = 0666 & ~mode_t(CurrentUmask());
  struct stat st;
  // lstat looks at the link itself, so only a regular file passes on its mode. A file with 0664
  // keeps its bits except group write and ends as 0644.
  if (lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
  mode &= ~mode_t(S_IWGRP | S_IWOTH);
  std::string tmp = file + ".tmp" + std::to_string(getpid());
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // The file is created with 0600 and gets its final mode through fchmod, which the umask does not
  // affect.
  bool ok = fchmod(fd, mode) == 0 && write(fd, data.data(), data.size()) == ssize_t(data.size());
  ok = close(fd) == 0 && ok;
  if (!ok || rename(tmp.c_str(), file.c_str()) != 0) unlink(tmp.c_str());
}

bool IsRunKey(TRegRoot Root, const std::string& Key) {
  return Root == rrCurrentUser && SameTextAscii(FullKey(Root, Key), FullKey(rrCurrentUser, RegRunKey));
}

// The result points into r, so it is valid only while that registry lives and the value is not
// erased.
const TRegValue* Find(const TRegistry& r, TRegRoot Root, const std::string& Key, const std::string& Name) {
  auto k = r.find(UpperCaseAscii(FullKey(Root, Key)));
  if (k == r.end()) return nullptr;
  auto v = k->second.Values.find(UpperCaseAscii(Name));
  return v == k->second.Values.end() ? nullptr : &v->second.second;
}

bool Write(TRegRoot Root, const std::string& Key, const std::string& Name, const TRegValue& v) {
  TRegistry r;
  Load(r);
  auto k = r.find(UpperCaseAscii(FullKey(Root, Key)));
  // Writing does not create a key; a caller must use RegCreateKey first unless the key is seeded
  // or stored.
  if (k == r.end()) return false;
  k->second.Values[UpperCaseAscii(Name)] = {Name, v};
  if (!Save(r)) return false;
  // The mirror follows only a successful Save, so an autostart entry is not changed for a value
  // that was not stored.
  if (IsRunKey(Root, Key)) {
    std::string cmd = v.IsInteger ? std::to_string(v.Number) : v.Text;
    MirrorRun(Name, &cmd);
  }
  return true;
}

}  // namespace

std::string RegistryFileName() { return ConfigHome() + "PlurixSaver/Registry.txt"; }

bool RegKeyExists(TRegRoot Root, const std::string& Key) {
  TRegistry r;
  Load(r);
  return r.count(UpperCaseAscii(FullKey(Root, Key))) != 0;
}

bool RegCreateKey(TRegRoot Root, const std::string& Key) {
  TRegistry r;
  Load(r);
  std::string full = FullKey(Root, Key);
  // The lookup inserts an empty key when none is there, and the empty Name then tells new from
  // existing. An existing key returns true without writing the file.
  auto& k = r[UpperCaseAscii(full)];
  if (!k.Name.empty()) return true;
  k.Name = full;
  return Save(r);
}

bool RegValueExists(TRegRoot Root, const std::string& Key, const std::string& Name) {
  TRegistry r;
  Load(r);
  return Find(r, Root, Key, Name) != nullptr;
}

bool RegReadString(TRegRoot Root, const std::string& Key, const std::string& Name, std::string& Value) {
  TRegistry r;
  Load(r);
  const TRegValue* v = Find(r, Root, Key, Name);
  if (!v) return false;
  // An integer is given as decimal text, so either type can be read as a string; Value is
  // untouched when the value is missing.
  Value = v->IsInteger ? std::to_string(v->Number) : v->Text;
  return true;
}

bool RegReadInteger(TRegRoot Root, const std::string& Key, const std::string& Name, int32_t& Value) {
  TRegistry r;
  Load(r);
  const TRegValue* v = Find(r, Root, Key, Name);
  // There is no conversion the other way: a stored string "5" gives false.
  if (!v || !v->IsInteger) return false;
  Value = v->Number;
  return true;
}

bool RegWriteString(TRegRoot Root, const std::string& Key, const std::string& Name, const std::string& Value) {
  TRegValue v;
  v.Text = Value;
  return Write(Root, Key, Name, v);
}

bool RegWriteInteger(TRegRoot Root, const std::string& Key, const std::string& Name, int32_t Value) {
  TRegValue v;
  v.IsInteger = true;
  v.Number = Value;
  return Write(Root, Key, Name, v);
}

bool RegDeleteValue(TRegRoot Root, const std::string& Key, const std::string& Name) {
  TRegistry r;
  Load(r);
  auto k = r.find(UpperCaseAscii(FullKey(Root, Key)));
  // A missing key or value returns false before anything is saved or unlinked.
  if (k == r.end() || k->second.Values.erase(UpperCaseAscii(Name)) == 0) return false;
  if (!Save(r)) return false;
  if (IsRunKey(Root, Key)) MirrorRun(Name, nullptr);
  return true;
}
