// Loading the OpenGL driver ahead of the first context.
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/platform.h"

#ifndef PLURIX_DRI_DRIVER_DIR
#define PLURIX_DRI_DRIVER_DIR "/usr/lib/dri"
#endif

namespace {
// The driver file Mesa's loader would open for the software renderer.
std::string DriverFile() {
  std::string dir = PLURIX_DRI_DRIVER_DIR;
  if (const char* path = std::getenv("LIBGL_DRIVERS_PATH"); path && *path) {
    dir = path;
    dir = dir.substr(0, dir.find(':'));
  }
  std::string name = "swrast";
  if (const char* forced = std::getenv("MESA_LOADER_DRIVER_OVERRIDE"); forced && *forced) name = forced;
  // A name is one file in the folder, never a path of its own.
  if (name.find('/') != std::string::npos) return std::string();
  return dir + "/" + name + "_dri.so";
}

// A process that ends while the driver still loads waits for it: library constructors must not
// run beside the process's own teardown.
struct TPreloader {
  std::thread Thread;
  ~TPreloader() {
    if (Thread.joinable()) Thread.join();
  }
} preloader;
}  // namespace

void PreloadOpenGLDriver(bool Headless) {
  static std::atomic<bool> started{false};
  if (started.exchange(true)) return;
  const std::string driver = DriverFile();
  // The handles are kept for the life of the process: the OpenGL library opens the same files
  // and gets these loaded copies.
  preloader.Thread = std::thread([driver, Headless] {
    dlopen(Headless ? "libEGL_mesa.so.0" : "libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!driver.empty()) dlopen(driver.c_str(), RTLD_NOW | RTLD_LOCAL);
  });
}
