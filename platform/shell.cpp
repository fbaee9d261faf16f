// Opening documents with the desktop's handler: xdg-open with an argument vector, never a shell.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <thread>

#include "platform/platform.h"

extern char** environ;

bool ShellOpenerAvailable() {
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string file = dir + "/xdg-open";
    struct stat st;
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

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
