// The Render parameter: runs a saver without a window into a headless OpenGL context for a
// number of frames at a size and frame rate, with a simulated clock, and writes PNG frames or
// one animated GIF.
#pragma once
#include <cstdint>
#include <string>

#include "savers/savermode.h"

struct TRenderRequest {
  TSaverMode Mode = smClock;
  int32_t Frames = 50;
  int32_t Width = 640, Height = 480;
  int32_t Fps = 25;
  std::string Out;  // .png: numbered frames; .gif: one animated file
  uint64_t Seed = 1;
  // The date and time of the first frame (the savers and the overlay see them advance with the
  // simulated clock): 1 January 2000, 12:00:00 unless given.
  int32_t Year = 2000, Month = 1, Day = 1;
  int32_t Hour = 12, Minute = 0, Second = 0;
  bool Overlay = true;
  std::string Folder;  // the Pictures saver's picture folder (empty: the stored one)
};

// "Clock,frames=50,size=640x480,fps=25,out=frames/clock.gif,seed=1,date=2024-02-29,time=12:30:45,overlay=0";
// "Pictures,folder=holiday" shows that folder;
// the saver by caption, stored name or number. False with Error for bad text.
bool ParseRenderRequest(const std::string& Value, TRenderRequest& Request, std::string& Error);
// The parameter's description for Help.
const char* RenderParamDescription();
// Renders; returns the process exit code (0 when every frame was written).
int RunRender(const TRenderRequest& Request);
// The file name of frame Index for a PNG output ("a/b.png" → "a/b_00001.png").
std::string RenderFrameFileName(const std::string& Out, int32_t Index);
