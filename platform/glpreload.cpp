// Loading the OpenGL driver ahead of the first context, on a thread of its own, while the
// program does other start-up work.
#include <cstdlib>
#include <mutex>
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

// The main routine joins the thread on every way out; this is the last resort when the process
// is ended from somewhere else, where a still joinable thread would abort it.
struct TPreloader {
  std::thread Thread;
  ~TPreloader() {
    if (Thread.joinable()) Thread.join();
  }
};

std::mutex preloadLock;
TPreloader preloader;
bool preloadStarted = false;
}  // namespace

void StartOpenGLDriverPreload(bool Headless) {
  std::lock_guard<std::mutex> lock(preloadLock);
  if (preloadStarted) return;
  preloadStarted = true;
  const std::string driver = DriverFile();
  // The handles are kept for the life of the process: the OpenGL library opens the same files
  // and gets these loaded copies.
  preloader.Thread = std::thread([driver, Headless] {
    std::string ignored;  // a missing file only means the OpenGL library loads it later itself
    OpenLibrary(Headless ? "libEGL_mesa.so.0" : "libGLX_mesa.so.0", ignored);
    if (!driver.empty()) OpenLibrary(driver, ignored);
  });
}

void FinishOpenGLDriverPreload() {
  std::lock_guard<std::mutex> lock(preloadLock);
  if (preloader.Thread.joinable()) preloader.Thread.join();
}

bool OpenGLDriverPreloadStarted() {
  std::lock_guard<std::mutex> lock(preloadLock);
  return preloadStarted;
}
