// The preview: the program's icon bouncing inside a window the system gives (a sign that the
// saver is there, not a picture of a saver).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/platform.h"

// The bounce arithmetic: the icon starts centred and turns at the edges of a W × H picture
// (W and H are the window's width and height plus one).
struct TPreviewBounce {
  int32_t W = 0, H = 0, X = 0, Y = 0, DX = 1, DY = 1;
  TPreviewBounce(int32_t WindowWidth, int32_t WindowHeight);
  void Step();
};

// Draws the W × H picture of one step: black with the icon at (X, Y). Rows top-down, 0x00RRGGBB.
void DrawPreviewFrame(const TPreviewBounce& B, const std::vector<uint32_t>& Icon, std::vector<uint32_t>& Pixels);

// Runs the preview in Window until it disappears; returns at once for window 0. A window that
// is not visible yet is waited for up to WaitMs; then a warning is logged and it returns.
void RunPreview(TWindowHandle Window, uint32_t WaitMs = 10000);
