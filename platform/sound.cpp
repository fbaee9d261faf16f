// System event sounds through libcanberra, silent where no sound device answers. libcanberra
// (with the sound file libraries it brings) is opened on the first sound instead of being linked:
// most runs play none, and every start would map it.
#include <canberra.h>
#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/platform.h"

namespace {
std::once_flag initOnce;
ca_context* ctx = nullptr;
decltype(&ca_context_play) play = nullptr;

// ALSA prints to stderr when there is no sound card; a no-op handler keeps it quiet.
extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void Init() {
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
    using Setter = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    if (auto set = reinterpret_cast<Setter>(dlsym(alsa, "snd_lib_error_set_handler"))) set(QuietAlsa);
  }
  std::string why;
  void* lib = OpenLibrary("libcanberra.so.0", why);
  decltype(&ca_context_create) create = nullptr;
  // Without the library the program is silent, as without a sound device.
  if (!lib || !BindLibraryEntry(lib, "ca_context_create", create) || !BindLibraryEntry(lib, "ca_context_play", play))
    return;
  if (create(&ctx) != CA_SUCCESS) ctx = nullptr;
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
  return play(ctx, 0, CA_PROP_EVENT_ID, id, nullptr) == CA_SUCCESS;
}
