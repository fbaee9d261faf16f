// Writes XScreenSaver's settings description of the installed hack (the text Install writes for
// a copy in the user's folder). Run at build time: gen_hackconfig <file> <hack name>.
#include <cstdio>
#include <fstream>

#include "shell/xscreensaver.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_hackconfig <file> <hack name>\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << HackConfigurationXml(argv[2]);
  out.close();
  if (!out) {
    std::fprintf(stderr, "gen_hackconfig: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
