// Number, byte-size and duration texts in the input/output (0), display (1) and system (2) formats.
#pragma once
#include <cstdint>
#include <string>

std::string SizeToText(int64_t Bytes, int Format);
