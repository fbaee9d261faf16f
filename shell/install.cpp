// Install, uninstall and the password change of the screen-saver contract.
#include "shell/install.h"

#include "core/version.h"
#include "options/file.h"
#include "options/paths.h"
#include "platform/platform.h"
#include "services/messages.h"
#include "services/translate.h"
#include "shell/frame.h"
#include "shell/xscreensaver.h"
#include "saverwindow/runmode.h"

std::string InstalledSaverFile() { return SysDir + SaverFileName + ".scr"; }

bool InstallSaver() {
  std::string target = InstalledSaverFile();
  CreateDirEx(SysDir);
  bool ok = CopyFile(ExeFileName, target, false);
  // The folders that come with the program; a build without sounds has no Sounds folder.
  for (const char* folder : {"Languages/", "Sounds/", "Graphics/"})
    if (ok && DirectoryExists(WorkDir + folder)) ok = CopyDir(WorkDir + folder, SysDir + folder);
  if (RegKeyExists(rrCurrentUser, "Control Panel\\Desktop\\"))
    RegWriteString(rrCurrentUser, "Control Panel\\Desktop\\", "SCRNSAVE.EXE", target);
  if (ok) RegisterWithXScreenSaver(target);
  if (ok) Information(ApplicationTitle + " " + Translate("successfully installed."));
  return ok;
}

bool UninstallSaver() {
  UnregisterFromXScreenSaver(InstalledSaverFile());
  bool ok = DeleteFileEx(InstalledSaverFile());
  ok = ok && RemoveDirsEx(SysDir + "Sounds/", true);
  ok = ok && RemoveDirsEx(SysDir + "Graphics/", true);
  if (ok) Information(ApplicationTitle + " " + Translate("successfully uninstalled."));
  return ok;
}

void SetSaverPassword() {
  void* entry = nullptr;
  void* handle = nullptr;
  if (LoadLibraryEntry(SysDir + "MPR.DLL", "PwdChangePasswordA", &entry, &handle)) {
    using TPwdChange = uint32_t (*)(const char*, uint64_t, uint32_t, uint32_t);
    reinterpret_cast<TPwdChange>(entry)("SCRSAVE", PreviewWindow, 0, 0);
  }
  FreeLibraryHandle(handle);
}
