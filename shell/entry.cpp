// Program entry and run modes.
#include "shell/entry.h"

#include <cstdio>

#include "core/version.h"

int RunProgram(int argc, char** argv) {
  std::printf("%s %s\n", ProductName, ProductVersion);
  return 0;
}
