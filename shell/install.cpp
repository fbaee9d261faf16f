// Install, uninstall and the password change of the screen-saver contract.
#include "shell/install.h"

#include <unistd.h>

#include "core/version.h"
#include "options/file.h"
#include "options/paths.h"
#include "platform/platform.h"
#include "services/messages.h"
#include "services/translate.h"
#include "shell/frame.h"
#include "shell/xscreensaver.h"
#include "saverwindow/runmode.h"

namespace {
// Sets the program up as the user's screen saver or removes it again, on one of two paths chosen
// by RunsFromInstalledLayout. In an installed layout only the "SCRNSAVE.EXE" value and the
// XScreenSaver registration change; otherwise files are also copied into SysDir or deleted from
// it. Both directions work out the target with the same function, because ForgetScreenSaver clears
// the value only when it equals that path. The password change is separate and calls into a
// library, if there is one.
constexpr const char* kDesktopKey = "Control Panel\\Desktop\\";
// The folders that come with the program; a build without sounds has no Sounds folder.
constexpr const char* kShippedFolders[] = {"Languages/", "Sounds/", "Graphics/"};

std::string DataSource() { return ShareDir.empty() ? WorkDir : ShareDir; }

void RecordScreenSaver(const std::string& Target) {
  // The value is written only where the key already exists; the key is not created here.
  if (RegKeyExists(rrCurrentUser, kDesktopKey)) RegWriteString(rrCurrentUser, kDesktopKey, "SCRNSAVE.EXE", Target);
}

// The value is taken out only while it still names what is being uninstalled.
void ForgetScreenSaver(const std::string& Target) {
  std::string value;
  if (RegReadString(rrCurrentUser, kDesktopKey, "SCRNSAVE.EXE", value) && value == Target)
    RegDeleteValue(rrCurrentUser, kDesktopKey, "SCRNSAVE.EXE");
}

// Relies on rmdir refusing a folder that still has entries, so nothing of the user's is deleted. A
// refusal is ignored.
void RemoveIfEmpty(const std::string& Dir) {
  std::string d = Dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  if (DirectoryExists(d) && rmdir(d.c_str()) == 0) LogAdd("Remove empty directory " + d, mlDebug);
}

void InstalledMessage() { Information(ApplicationTitle + " " + Translate("successfully installed.")); }
void UninstalledMessage() { Information(ApplicationTitle + " " + Translate("successfully uninstalled.")); }
}  // namespace

std::string InstalledSaverFile() { return SysDir + SaverFileName + ".scr"; }

bool RunsFromInstalledLayout() { return !ShareDir.empty() && ShareDir != WorkDir; }

std::string InstalledHackFile() {
  std::string bin = WorkDir;
  while (bin.size() > 1 && bin.back() == '/') bin.pop_back();
  // For a WorkDir of "/usr/bin/" the loop leaves "/usr/bin" and the prefix becomes "/usr/", so the
  // hack is looked for under "/usr/libexec/xscreensaver/".
  std::string prefix = bin.substr(0, bin.rfind('/') + 1);
  std::string hack = prefix + "libexec/xscreensaver/" + SaverFileName;
  return FileExists(hack) ? hack : ExeFileName;
}

bool InstallSaver() {
  if (RunsFromInstalledLayout()) {
    // The package manager put every file in place: the user only needs the entry.
    std::string hack = InstalledHackFile();
    RecordScreenSaver(hack);
    RegisterInstalledHack(hack);
    InstalledMessage();
    return true;
  }
  std::string target = InstalledSaverFile();
  CreateDirEx(SysDir);
  bool ok = CopyFile(ExeFileName, target, false);
  const std::string source = DataSource();
  // Run from the installed copy itself, its folders are already in place.
  if (source != SysDir)
    for (const char* folder : kShippedFolders)
      if (ok && DirectoryExists(source + folder)) ok = CopyDir(source + folder, SysDir + folder);
  RecordScreenSaver(target);
  // XScreenSaver is told of the target only once the program and its folders are in place.
  if (ok) RegisterWithXScreenSaver(target);
  if (ok) InstalledMessage();
  return ok;
}

bool UninstallSaver() {
  if (RunsFromInstalledLayout()) {
    std::string hack = InstalledHackFile();
    // Installing may have registered either the libexec file or the program itself, depending on
    // which InstalledHackFile found, so both names are passed.
    UnregisterInstalledHack(hack, ExeFileName);
    ForgetScreenSaver(hack);
    UninstalledMessage();
    return true;
  }
  const std::string target = InstalledSaverFile();
  UnregisterFromXScreenSaver(target);
  bool ok = true;
  // A missing file leaves ok true, so uninstalling can be repeated after a partial run.
  if (FileExists(target)) ok = DeleteFileEx(target);
  for (const char* folder : kShippedFolders)
    if (ok && DirectoryExists(SysDir + folder)) ok = RemoveDirsEx(SysDir + folder, true);
  // After a failed deletion "SCRNSAVE.EXE" and the folders stay, and no success message appears.
  if (ok) {
    ForgetScreenSaver(target);
    // SysDir goes first: if it lies inside WinDir, WinDir can only become empty after it.
    RemoveIfEmpty(SysDir);
    RemoveIfEmpty(WinDir);
    UninstalledMessage();
  }
  return ok;
}

void SetSaverPassword() {
  // Both pointers start as null because handle is passed to FreeLibraryHandle even when loading
  // failed.
  void* entry = nullptr;
  void* handle = nullptr;
  if (LoadLibraryEntry(SysDir + "MPR.DLL", "PwdChangePasswordA", &entry, &handle)) {
    using TPwdChange = uint32_t (*)(const char*, uint64_t, uint32_t, uint32_t);
    // The cast is unchecked: the library's entry must have exactly the signature of TPwdChange.
    reinterpret_cast<TPwdChange>(entry)("SCRSAVE", PreviewWindow, 0, 0);
  }
  FreeLibraryHandle(handle);
}
