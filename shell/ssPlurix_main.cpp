// Program entry of ssPlurix.
#include "shell/entry.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
