// The mode factory: which saver class each mode constructs in this build.
#include <functional>

#include "savers/saver.h"
#include "savers/savers.h"

namespace {
using TMaker = std::unique_ptr<TSaver> (*)();
template <class T>
std::unique_ptr<TSaver> Make() {
  return std::make_unique<T>();
}

// Modes whose savers this build does not have yet stay empty.
const TMaker kMakers[SaverModeCount] = {
    Make<TBlankSaver>,  // smBlank
    nullptr,            // smFader
    nullptr,            // smCurves
    nullptr,            // smLines
    nullptr,            // smCube
    nullptr,            // smTriangle
    nullptr,            // smStars
    nullptr,            // smPlanets
    nullptr,            // smLabirinth
    nullptr,            // smBall
    nullptr,            // smElements
    nullptr,            // smTV
    nullptr,            // smPictures
    Make<TClockSaver>,  // smClock
};
}  // namespace

bool SaverAvailable(TSaverMode Mode) { return Mode < SaverModeCount && kMakers[Mode] != nullptr; }

std::unique_ptr<TSaver> NewSaver(TSaverMode Mode) {
  if (!SaverAvailable(Mode)) return nullptr;
  return kMakers[Mode]();
}
