// The options dialog as the frame calls it; false when no dialog can be shown.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "options/optiontables.h"

bool RunOptionsDialog(const std::string& Caption, TOption* Options, int32_t Count, TParam* Params,
                      std::function<void(int32_t)> OnChanged, const std::string& Note = "");
