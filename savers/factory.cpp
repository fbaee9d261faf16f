// The mode factory: each saver unit registers its descriptor for its mode; the factory only
// constructs.
#include "core/exceptions.h"
#include "savers/saver.h"

namespace {
// A static inside the function is built on the first call, so registrars that run before main, in
// whatever order their units start, find the table ready and zeroed.
TSaverRegistration* Registrations() {
  static TSaverRegistration registrations[SaverModeCount] = {};
  return registrations;
}
}  // namespace

TSaverRegistrar::TSaverRegistrar(const TSaverRegistration& Registration) {
  // A mode out of range or an empty Maker is dropped silently; a second registration for a mode
  // replaces the first.
  if (Registration.Mode < SaverModeCount && Registration.Maker) Registrations()[Registration.Mode] = Registration;
}

const TSaverRegistration* SaverRegistration(TSaverMode Mode) {
  if (Mode >= SaverModeCount || !Registrations()[Mode].Maker) return nullptr;
  return &Registrations()[Mode];
}

bool SaverAvailable(TSaverMode Mode) { return SaverRegistration(Mode) != nullptr; }

std::unique_ptr<TSaver> CreateSaver(TSaverMode Mode) {
  if (Mode >= SaverModeCount) throw Exception("Invalid screen saver mode.");
  const TSaverRegistration* r = SaverRegistration(Mode);
  // A registered Maker may itself return null, which raises the same exception as a mode nobody
  // registered.
  std::unique_ptr<TSaver> s = r ? r->Maker() : nullptr;
  if (!s) throw Exception("The " + SaverModeCaption(Mode) + " saver is not part of this build yet.");
  return s;
}

void ReleaseSaversShared() {
  for (int32_t m = 0; m < SaverModeCount; ++m)
    if (const TSaverRegistration* r = SaverRegistration(TSaverMode(m)); r && r->ReleaseShared) r->ReleaseShared();
}
