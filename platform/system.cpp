// Environment, error texts, clocks and dynamic libraries.
#include <dlfcn.h>
#include <malloc.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

// Wraps Linux and glibc calls for the environment, error texts, clocks, dynamic libraries and heap
// tuning. The performance counter can be given another source, whose frequency also sets the unit
// of ProcessCPUTime, while dates and sleeps keep to the system clocks. A handle from OpenLibrary
// serves LibraryEntry and ends in FreeLibraryHandle.
extern char** environ;

std::vector<std::pair<std::string, std::string>> EnvironmentList() {
  std::vector<std::pair<std::string, std::string>> r;
  for (char** e = environ; e && *e; ++e) {
    std::string s(*e);
    // Only the first "=" splits, so "A=b=c" gives "A" and "b=c".
    size_t eq = s.find('=');
    if (eq == std::string::npos)
      r.emplace_back(s, "");
    else
      r.emplace_back(s.substr(0, eq), s.substr(eq + 1));
  }
  return r;
}

// An unset variable and an empty one both give an empty string.
std::string GetEnv(const std::string& Name) {
  const char* v = getenv(Name.c_str());
  return v ? std::string(v) : std::string();
}

int LastErrorCode() { return errno; }

std::string SystemErrorText(int Code) {
  char buf[256];
  // This is the GNU strerror_r, whose result may point elsewhere than buf, so only the returned
  // pointer is used.
  const char* t = strerror_r(Code, buf, sizeof buf);
  std::string s = t ? t : "";
  for (auto& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

namespace {
std::function<int64_t()> counterSource;
int64_t counterFrequency = 1000000000;
}  // namespace

int64_t PerformanceCounter() {
  if (counterSource) return counterSource();
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t PerformanceFrequency() { return counterSource ? counterFrequency : 1000000000; }

// An empty Source brings back the monotonic clock in nanoseconds.
void SetPerformanceCounterSource(std::function<int64_t()> Source, int64_t Frequency) {
  counterSource = std::move(Source);
  counterFrequency = Frequency > 0 ? Frequency : 1000000000;
}

bool PerformanceCounterSimulated() { return bool(counterSource); }

int64_t ProcessCPUTime() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  int64_t ns = int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  int64_t f = PerformanceFrequency();
  // The product needs 128 bits: 1000 s at a frequency of 10000000 gives 10^19, beyond int64_t,
  // before the division brings it to 10^10.
  return f == 1000000000 ? ns : int64_t((__int128)ns * f / 1000000000);
}

void SleepMs(uint32_t Ms) {
  timespec ts{time_t(Ms / 1000), long(Ms % 1000) * 1000000L};
  // An interrupted nanosleep leaves the remaining time in ts, so the loop sleeps only the rest.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

static double ToDelphiDate(time_t secs, long nsec, bool local) {
  tm t{};
  if (local)
    localtime_r(&secs, &t);
  else
    gmtime_r(&secs, &t);
  // Days since 30 December 1899 of the broken-down date (proleptic Gregorian).
  int y = t.tm_year + 1900, m = t.tm_mon + 1, d = t.tm_mday;
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the year's end. 1 January 1900 thus comes out as day 2.
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  long days = 365L * y + y / 4 - y / 100 + y / 400 + (153L * (m - 3) + 2) / 5 + d;
  const long base = 365L * 1899 + 1899 / 4 - 1899 / 100 + 1899 / 400 + (153L * (12 - 3) + 2) / 5 + 30;
  double frac = (t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec + nsec / 1e9) / 86400.0;
  return double(days - base) + frac;
}

double NowLocalDateTime() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ToDelphiDate(ts.tv_sec, ts.tv_nsec, true);
}

double NowUTCDateTime() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ToDelphiDate(ts.tv_sec, ts.tv_nsec, false);
}

void* OpenLibrary(const std::string& LibraryPath, std::string& Error) {
  void* handle = dlopen(LibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    Error = why ? why : LibraryPath + ": cannot be loaded";
  }
  return handle;
}

void* LibraryEntry(void* Handle, const std::string& EntryName) {
  return Handle ? dlsym(Handle, EntryName.c_str()) : nullptr;
}

bool LoadLibraryEntry(const std::string& LibraryPath, const std::string& EntryName, void** Entry, void** Handle) {
  std::string error;
  *Handle = OpenLibrary(LibraryPath, error);
  *Entry = LibraryEntry(*Handle, EntryName);
  // When the library loads but lacks the entry, Handle is still set and the caller has to free it.
  return *Entry != nullptr;
}

void FreeLibraryHandle(void* Handle) {
  if (Handle) dlclose(Handle);
}

int64_t MillisecondsSinceProcessStart() {
  // Field 22 of /proc/self/stat is the start time in clock ticks after boot.
  FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return -1;
  char buf[1024];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  // The command name in parentheses may itself hold spaces or parentheses, so counting starts
  // after the last one.
  const char* p = std::strrchr(buf, ')');
  if (!p) return -1;
  unsigned long long start = 0;
  int field = 2;
  for (const char* q = p + 1; *q && field < 22; ++q)
    if (*q == ' ') {
      ++field;
      if (field == 22) start = std::strtoull(q + 1, nullptr, 10);
    }
  timespec ts;
  // The start time counts from boot with suspended time included, as CLOCK_BOOTTIME does.
  clock_gettime(CLOCK_BOOTTIME, &ts);
  long tick = sysconf(_SC_CLK_TCK);
  int64_t nowMs = int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  // At 100 ticks a second, a start of 12345 ticks is 123450 ms after boot.
  return nowMs - int64_t(start * 1000 / uint64_t(tick > 0 ? tick : 100));
}

unsigned CurrentUmask() {
  // The kernel shows the mask in the status file; setting and restoring it would race with
  // other threads creating files.
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(f);
    if (found) return mask & 0777;
  }
  // Without a "Umask:" line the mask can be read only by setting another, so it is put back at
  // once.
  mode_t old = umask(022);
  umask(old);
  return unsigned(old) & 0777;
}

void KeepFrameSizedMemory() {
  // Blocks under 32 MiB come from the heap and can be reused after being freed, instead of being
  // mapped and unmapped each time.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

// Hands back free heap memory that the raised trim threshold would otherwise keep.
void ReleaseUnusedFrameMemory() { malloc_trim(0); }

