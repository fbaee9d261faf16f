// System event sounds through libcanberra, silent where no sound device answers.
#include <canberra.h>
#include <dlfcn.h>

#include <mutex>

#include "platform/platform.h"

namespace {
std::once_flag initOnce;
ca_context* ctx = nullptr;

// ALSA prints to stderr when there is no sound card; a no-op handler keeps it quiet.
extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void Init() {
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
    using Setter = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    if (auto set = reinterpret_cast<Setter>(dlsym(alsa, "snd_lib_error_set_handler"))) set(QuietAlsa);
  }
  if (ca_context_create(&ctx) != CA_SUCCESS) ctx = nullptr;
}
}  // namespace

bool PlaySystemSound(const std::string& EventName) {
  const char* id = EventName == "SystemQuestion"       ? "dialog-question"
                   : EventName == "SystemExclamation" ? "dialog-warning"
                   : EventName == "SystemHand"        ? "dialog-error"
                   : EventName == "SystemAsterisk"    ? "dialog-information"
                                                      : nullptr;
  if (!id) return false;
  std::call_once(initOnce, Init);
  if (!ctx) return false;
  return ca_context_play(ctx, 0, CA_PROP_EVENT_ID, id, nullptr) == CA_SUCCESS;
}
