// The program's main routine: names the application, reads the command line, runs one run mode.
#pragma once

int RunProgram(int argc, char** argv);
