// Captions of the saver modes, derived from their names once.
#include "savers/savermode.h"

#include <array>

#include "options/optionsdlgmodel.h"

// The prefix is cut by length alone, so "smBlank" passes on "Blank"; the size check keeps
// substr(2) from throwing on a shorter name.
std::string CaptionFromEnumName(const std::string& Name) {
  return SpacedName(Name.size() > 2 ? Name.substr(2) : std::string());
}

const std::string& SaverModeCaption(TSaverMode Mode) {
  static const std::array<std::string, SaverModeCount> captions = [] {
    std::array<std::string, SaverModeCount> c;
    for (int32_t i = 0; i < SaverModeCount; ++i) c[size_t(i)] = CaptionFromEnumName(SaverModeNames[i]);
    return c;
  }();
  static const std::string none;
  // A value past smClock gets the empty string, static like the captions so the returned reference
  // stays valid.
  return Mode < SaverModeCount ? captions[Mode] : none;
}
