// Small helpers of the run-mode tests on a private X server.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>

// Lets a test drive programs from outside: start them, send input through xdotool, and poll files
// or the window list until a condition holds or time runs out. Failures mostly come back as plain
// values, so a missing file reads as empty text and a failed window query counts as 0.
inline std::string ReadAll(const std::string& Name) {
  std::ifstream f(Name);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Checks 20 times a second, so 30 seconds give 600 tries; time spent inside Done comes on top. The
// last call catches a change during the final sleep.
inline bool WaitFor(const std::function<bool()>& Done, double Seconds) {
  for (int i = 0; i < int(Seconds * 20); ++i) {
    if (Done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return Done();
}

inline void SleepSeconds(double S) { std::this_thread::sleep_for(std::chrono::milliseconds(int(S * 1000))); }

inline void XdoTool(const std::string& Commands) {
  if (std::system(("xdotool " + Commands + " >/dev/null 2>&1").c_str()) != 0) std::fprintf(stderr, "xdotool failed\n");
}

// Top-level windows of the given geometry ("1280x720+0+0"), from the server's own list.
inline int CountWindows(const std::string& Geometry) {
  std::string cmd = "xwininfo -root -children 2>/dev/null | grep -c '" + Geometry + "'";
  FILE* f = popen(cmd.c_str(), "r");
  int n = 0;
  if (f) {
    if (std::fscanf(f, "%d", &n) != 1) n = 0;
    pclose(f);
  }
  return n;
}

// Starts another program found on PATH, its output discarded; its pid, or -1.
inline int SpawnProgramPath(const std::string& Program, const std::vector<std::string>& Args) {
  std::vector<std::string> all{Program};
  all.insert(all.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of all, which must not change or go away before the
  // spawn.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  extern char** environ;
  pid_t pid = -1;
  // posix_spawnp returns an error number and may leave pid unspecified on failure, hence the
  // reset.
  if (posix_spawnp(&pid, Program.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}
