// Opening documents with the desktop's handler: xdg-open with an argument vector, never a shell.
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/platform.h"

extern char** environ;

void ShellOpen(const std::string& Target) {
  // A name that begins with "-" must not be taken for an option of xdg-open.
  std::string target = (!Target.empty() && Target[0] == '-') ? "./" + Target : Target;
  std::thread([target] {
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0) {
      int status;
      waitpid(pid, &status, 0);
    }
  }).detach();
}
