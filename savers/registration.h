// One descriptor per saver: everything the window that hosts a saver and the renderer need to
// know about it. Each saver unit registers its own with a static object, so a new saver is its
// unit plus its line in the mode list (savers/savermode.h):
//   static TSaverRegistrar reg({.Mode = smClock, .Maker = [] { return std::unique_ptr<TSaver>(new TClockSaver); }});
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "savers/savermode.h"

class TSaver;

using TSaverMaker = std::unique_ptr<TSaver> (*)();

// The background a saver draws on: OpenGL, or the window's back bitmap, which the window shows
// through OpenGL or by a plain copy as doDisableOpenGLForFaderAndCurves chooses.
enum TSaverBackground : uint8_t { sbOpenGL, sbBitmap };

// What the renderer tells a saver before the first frame rendered to files.
struct TRenderSetup {
  int32_t Width = 0, Height = 0;
  // A folder to show (absolute, or empty for the stored one); only for a saver with RenderFolder.
  std::string Folder;
};

struct TSaverRegistration {
  TSaverMode Mode = smBlank;
  TSaverMaker Maker = nullptr;
  TSaverBackground Background = sbOpenGL;
  // The overlay's lines stand in black boxes (savers whose picture is bright or busy).
  bool BoxedOverlay = false;
  // The saver is made again when its window is resized while it draws through the OpenGL bitmap
  // background (it keeps a drawable of the bitmap's size).
  bool RebuildOnBitmapResize = false;
  // Rendering to files: the renderer accepts a folder for this saver.
  bool RenderFolder = false;
  // Rendering to files: called before the window is made, and after it is gone.
  void (*RenderPrepare)(const TRenderSetup& Setup) = nullptr;
  void (*RenderCleanup)() = nullptr;
  // What the saver shares between windows, released when the last saver window goes.
  void (*ReleaseShared)() = nullptr;
};

// Registers a saver's descriptor when the program starts.
struct TSaverRegistrar {
  explicit TSaverRegistrar(const TSaverRegistration& Registration);
};

// The descriptor of a mode; nullptr when the mode is outside 0..13 or not part of this build.
const TSaverRegistration* SaverRegistration(TSaverMode Mode);
// Whether a mode's saver is part of this build.
bool SaverAvailable(TSaverMode Mode);
// The factory: constructs the saver of a mode and nothing else. A mode outside 0..13 raises
// "Invalid screen saver mode."; a mode not part of this build raises its own clear message.
std::unique_ptr<TSaver> CreateSaver(TSaverMode Mode);
// Releases what every registered saver shares between windows (the last window goes).
void ReleaseSaversShared();
