// ExecuteDialog: the file chooser started where a stored name points, the choice stored short.
#include <sys/stat.h>

#include "options/file.h"
#include "platform/platform.h"
#include "services/messages.h"

void FileDialogStart(const std::string& FileName, TFileChooserKind Kind, std::string& Folder, std::string& Name) {
  const std::string full = FullDir(FileName);
  const size_t slash = full.rfind('/');
  Folder = slash == std::string::npos ? std::string("/") : full.substr(0, slash + 1);
  Name = slash == std::string::npos ? full : full.substr(slash + 1);
  // A folder chooser opens the folder itself when it exists.
  if (Kind == fckFolder && !Name.empty() && DirectoryExists(full)) {
    Folder = full + "/";
    Name.clear();
  }
  // Up to the nearest folder that exists; the name part stays what was asked for.
  while (Folder.size() > 1 && !DirectoryExists(Folder)) {
    const size_t up = Folder.rfind('/', Folder.size() - 2);
    Folder = up == std::string::npos ? std::string("/") : Folder.substr(0, up + 1);
  }
}

bool ExecuteDialog(const TFileDialog& Dialog, std::string& FileName) {
  std::string folder, name, chosen;
  FileDialogStart(FileName, Dialog.Kind, folder, name);
  for (;;) {
    if (!ChooseFileName(Dialog.Kind, Dialog.Title, Dialog.Filter, folder, name, chosen)) return false;
    if (Dialog.Kind != fckSave || !FileExists(chosen)) break;
    if (Confirmation("%1 already exists. Do you want to replace it?", {chosen}, DlgButtonBit(mbYes) | DlgButtonBit(mbNo)) ==
        mbYes)
      break;
    const size_t slash = chosen.rfind('/');
    folder = chosen.substr(0, slash + 1);
    name = chosen.substr(slash + 1);
  }
  if (Dialog.Kind == fckFolder && !chosen.empty() && chosen.back() != '/') chosen += '/';
  FileName = ShortDir(chosen);
  return true;
}
