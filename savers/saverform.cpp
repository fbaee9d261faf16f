// The options dialog a saver asks its host for.
#include "savers/saverform.h"

#include "services/messages.h"

namespace {
// Built on first use, so a dialog can be installed even while other files' statics are still being
// constructed.
TSaverOptionsDialog& OptionsDialog() {
  static TSaverOptionsDialog dialog;
  return dialog;
}
}  // namespace

void SetSaverOptionsDialog(TSaverOptionsDialog Show) { OptionsDialog() = std::move(Show); }

bool ShowSaverOptions(const std::string& Caption, const TOption* Options, int32_t Count, TParam* Params,
                      std::function<void(int32_t)> OnChanged) {
  // Calling an empty std::function would throw std::bad_function_call, so without a dialog the
  // request ends here and OnChanged is never called.
  if (!OptionsDialog()) {
    LogAdd("The options dialog \"" + Caption + "\" needs the saver window; no option was changed.", mlWarning);
    return false;
  }
  return OptionsDialog()(Caption, Options, Count, Params, std::move(OnChanged));
}
