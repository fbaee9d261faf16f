// The frame's options dialogs go through ShowOptions (nothing is shown without a display).
#include "shell/optionsdialog_hook.h"

#include "saverwindow/app.h"
#include "saverwindow/optionsdlg.h"

bool RunOptionsDialog(const std::string& Caption, TOption* Options, int32_t Count, TParam* Params,
                      std::function<void(int32_t)> OnChanged, const std::string& Note) {
  if (!ApplicationHasDisplay()) return false;
  ShowOptions(Caption, Options, Count, Params, std::move(OnChanged), nullptr, 0, Note);
  return true;
}
