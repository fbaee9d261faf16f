// Captions of the saver modes, derived from their names once.
#include "savers/savermode.h"

#include <array>

std::string CaptionFromEnumName(const std::string& Name) {
  const std::string bare = Name.size() > 2 ? Name.substr(2) : std::string();
  std::string caption;
  for (size_t i = 0; i < bare.size(); ++i) {
    if (i > 0 && bare[i] >= 'A' && bare[i] <= 'Z' && bare[i - 1] >= 'a' && bare[i - 1] <= 'z') caption += ' ';
    caption += bare[i];
  }
  return caption;
}

const std::string& SaverModeCaption(TSaverMode Mode) {
  static const std::array<std::string, SaverModeCount> captions = [] {
    std::array<std::string, SaverModeCount> c;
    for (int32_t i = 0; i < SaverModeCount; ++i) c[size_t(i)] = CaptionFromEnumName(SaverModeNames[i]);
    return c;
  }();
  static const std::string none;
  return Mode < SaverModeCount ? captions[Mode] : none;
}
