// The options dialog is not part of this build yet: callers show that instead.
#include "shell/optionsdialog_hook.h"

bool RunOptionsDialog(const std::string&, TOption*, int32_t, TParam*, std::function<void(int32_t)>) { return false; }
