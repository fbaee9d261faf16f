// What /proc tells of another process, for benchmarks that run the program (or a peer) as a
// process of its own.
#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// utime + stime of a whole process (every thread), in seconds; 0 when it cannot be read.
inline double CpuSeconds(pid_t Pid) {
  std::ifstream f("/proc/" + std::to_string(Pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), {});
  // The command name in parentheses may hold spaces: the fields are counted after it.
  size_t p = s.rfind(')');
  if (p == std::string::npos) return 0;
  std::istringstream in(s.substr(p + 2));
  std::string field;
  unsigned long long ut = 0, st = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) ut = std::stoull(field);
    if (i == 15) st = std::stoull(field);
  }
  return double(ut + st) / double(sysconf(_SC_CLK_TCK));
}

// VmRSS in MB; 0 when it cannot be read.
inline double RssMb(pid_t Pid) {
  std::ifstream f("/proc/" + std::to_string(Pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}
