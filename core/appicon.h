// The application's icon, drawn by code: a hue-gradient disc with a bright sparkle.
#pragma once
#include <cstdint>
#include <vector>

// Size × Size pixels, rows top-down, each 0xAARRGGBB (straight alpha).
std::vector<uint32_t> DrawApplicationIcon(int Size = 32);
