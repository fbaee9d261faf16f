// Keeps argv for the handlers that look at a particular argument.
#include "shell/processargs.h"

#include <vector>

namespace {
std::vector<std::string> args;
}

void SetProcessArguments(int argc, char** argv) {
  args.clear();
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
}

int ProcessArgumentCount() { return int(args.size()); }

std::string ProcessArgument(int Index) {
  return Index >= 0 && size_t(Index) < args.size() ? args[size_t(Index)] : std::string();
}
