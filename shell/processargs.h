// The process's arguments as the system gave them (argv without the program path).
#pragma once
#include <string>

void SetProcessArguments(int argc, char** argv);
int ProcessArgumentCount();                 // arguments after the program path
std::string ProcessArgument(int Index);     // 0-based among them; empty when absent
