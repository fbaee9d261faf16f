// Environment, error texts, clocks and dynamic libraries.
#include <dlfcn.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

extern char** environ;

std::vector<std::pair<std::string, std::string>> EnvironmentList() {
  std::vector<std::pair<std::string, std::string>> r;
  for (char** e = environ; e && *e; ++e) {
    std::string s(*e);
    size_t eq = s.find('=');
    if (eq == std::string::npos)
      r.emplace_back(s, "");
    else
      r.emplace_back(s.substr(0, eq), s.substr(eq + 1));
  }
  return r;
}

std::string GetEnv(const std::string& Name) {
  const char* v = getenv(Name.c_str());
  return v ? std::string(v) : std::string();
}

int LastErrorCode() { return errno; }

std::string SystemErrorText(int Code) {
  char buf[256];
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
  return f == 1000000000 ? ns : int64_t((__int128)ns * f / 1000000000);
}

void SleepMs(uint32_t Ms) {
  timespec ts{time_t(Ms / 1000), long(Ms % 1000) * 1000000L};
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
  clock_gettime(CLOCK_BOOTTIME, &ts);
  long tick = sysconf(_SC_CLK_TCK);
  int64_t nowMs = int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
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
  mode_t old = umask(022);
  umask(old);
  return unsigned(old) & 0777;
}

void KeepFrameSizedMemory() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

void ReleaseUnusedFrameMemory() { malloc_trim(0); }

void PrepareFrameMemory(size_t Bytes) {
  // Blocks under the mapping threshold come from the heap, and freed together they stay there as
  // its top, below the trimming threshold.
  constexpr size_t block = size_t(8) << 20, most = size_t(48) << 20;
  const size_t page = size_t(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
  void* blocks[most / block];
  size_t n = 0;
  for (size_t done = 0; done < std::min(Bytes, most); done += block)
    if (void* p = std::malloc(block)) blocks[n++] = p;
  constexpr uintptr_t huge = uintptr_t(2) << 20;
  for (size_t i = 0; i < n; ++i) {
    uintptr_t from = (reinterpret_cast<uintptr_t>(blocks[i]) + page - 1) & ~(page - 1);
    uintptr_t to = (reinterpret_cast<uintptr_t>(blocks[i]) + block) & ~(page - 1);
    // Where the system offers huge pages on request, the whole 2 MB pieces of the block take them:
    // one fault for 2 MB instead of 512. A frame's buffers are only ever used whole.
    uintptr_t hugeFrom = (from + huge - 1) & ~(huge - 1), hugeTo = to & ~(huge - 1);
    if (hugeFrom < hugeTo) madvise(reinterpret_cast<void*>(hugeFrom), hugeTo - hugeFrom, MADV_HUGEPAGE);
    // The pages are made present in one call (a kernel before 5.14 refuses the advice, and they
    // then fault in one by one below). Some hypervisors still trap the first access of each
    // present page: the write to each page takes that here too.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    for (uintptr_t a = from; a < to; a += page) *reinterpret_cast<volatile char*>(a) = 0;
  }
  for (size_t i = n; i > 0; --i) std::free(blocks[i - 1]);
}
