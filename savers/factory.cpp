// The mode factory: each saver unit registers the class it builds for its mode.
#include <mutex>

#include "savers/saver.h"

namespace {
TSaverMaker* Makers() {
  static TSaverMaker makers[SaverModeCount] = {};
  return makers;
}
}  // namespace

TSaverRegistration::TSaverRegistration(TSaverMode Mode, TSaverMaker Maker) {
  if (Mode < SaverModeCount) Makers()[Mode] = Maker;
}

bool SaverAvailable(TSaverMode Mode) { return Mode < SaverModeCount && Makers()[Mode] != nullptr; }

std::unique_ptr<TSaver> NewSaver(TSaverMode Mode) {
  if (!SaverAvailable(Mode)) return nullptr;
  return Makers()[Mode]();
}
