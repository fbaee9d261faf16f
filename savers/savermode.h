// The fourteen saver modes, their stored names and their menu captions.
#pragma once
#include <cstdint>
#include <string>

#include "options/enuminfo.h"

enum TSaverMode : uint8_t {
  smBlank, smFader, smCurves, smLines, smCube, smTriangle, smStars, smPlanets, smLabirinth, smBall, smElements,
  smTV, smPictures, smClock
};
inline constexpr int32_t SaverModeCount = 14;
inline constexpr const char* SaverModeNames[SaverModeCount] = {
    "smBlank", "smFader",     "smCurves", "smLines",    "smCube", "smTriangle", "smStars",
    "smPlanets", "smLabirinth", "smBall",   "smElements", "smTV",   "smPictures", "smClock"};
// For the settings file: the key "SaverMode", stored as the value's name.
inline constexpr TEnumTypeInfo SaverModeTypeInfo = {"TSaverMode", SaverModeNames, SaverModeCount};

// The menu caption of a mode: its name without the two-letter prefix, with a space before each
// capital letter that follows a small one.
const std::string& SaverModeCaption(TSaverMode Mode);
// The same rule for any enumeration name ("doViewFPS" gives "View FPS").
std::string CaptionFromEnumName(const std::string& Name);
