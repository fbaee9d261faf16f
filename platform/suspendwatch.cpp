// The system's suspend notice: logind's PrepareForSleep(true) on the system bus, watched by a
// thread of its own so that a slow, silent or broken bus never holds up a frame. sd-bus
// (libsystemd, with the compression and cryptography libraries it brings) is opened when the
// watch starts instead of being linked: only a full-screen saver watches.
#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace {
// Bytes the thread writes to the notice pipe.
constexpr char kSleep = 'S', kProblem = 'E', kWatching = 'W';

std::thread watcher;
int noticePipe[2] = {-1, -1};
int stopPipe[2] = {-1, -1};
std::mutex problemMutex;
std::string problem;

void Notify(char C) {
  ssize_t r = write(noticePipe[1], &C, 1);
  (void)r;
}

void Problem(const std::string& Text) {
  {
    std::lock_guard<std::mutex> lock(problemMutex);
    if (!problem.empty()) return;  // the first one says it
    problem = Text;
  }
  Notify(kProblem);
}

std::string ErrorText(int R) { return SystemErrorText(R < 0 ? -R : R); }

struct TBusApi {
  decltype(&sd_bus_open_system) OpenSystem = nullptr;
  decltype(&sd_bus_match_signal_async) MatchSignalAsync = nullptr;
  decltype(&sd_bus_process) Process = nullptr;
  decltype(&sd_bus_get_fd) GetFd = nullptr;
  decltype(&sd_bus_get_events) GetEvents = nullptr;
  decltype(&sd_bus_get_timeout) GetTimeout = nullptr;
  decltype(&sd_bus_close_unref) CloseUnref = nullptr;
  decltype(&sd_bus_message_read) MessageRead = nullptr;
  decltype(&sd_bus_message_is_method_error) MessageIsMethodError = nullptr;
  decltype(&sd_bus_message_get_error) MessageGetError = nullptr;
  std::string Error;  // why it cannot be used; empty when it can
};

// Loaded once per process and kept.
const TBusApi& Bus() {
  static const TBusApi api = [] {
    TBusApi a;
    const char* name = "libsystemd.so.0";
    std::string why;
    void* lib = OpenLibrary(name, why);
    if (!lib) {
      a.Error = std::string("the system bus library ") + name + " cannot be loaded (" + why + ")";
      return a;
    }
    if (!BindLibraryEntry(lib, "sd_bus_open_system", a.OpenSystem) ||
        !BindLibraryEntry(lib, "sd_bus_match_signal_async", a.MatchSignalAsync) ||
        !BindLibraryEntry(lib, "sd_bus_process", a.Process) || !BindLibraryEntry(lib, "sd_bus_get_fd", a.GetFd) ||
        !BindLibraryEntry(lib, "sd_bus_get_events", a.GetEvents) ||
        !BindLibraryEntry(lib, "sd_bus_get_timeout", a.GetTimeout) ||
        !BindLibraryEntry(lib, "sd_bus_close_unref", a.CloseUnref) ||
        !BindLibraryEntry(lib, "sd_bus_message_read", a.MessageRead) ||
        !BindLibraryEntry(lib, "sd_bus_message_is_method_error", a.MessageIsMethodError) ||
        !BindLibraryEntry(lib, "sd_bus_message_get_error", a.MessageGetError)) {
      a = TBusApi();
      a.Error = std::string("the system bus library ") + name + " lacks a function this program needs";
    }
    return a;
  }();
  return api;
}

int OnPrepareForSleep(sd_bus_message* M, void*, sd_bus_error*) {
  int sleeping = 0;
  // Only the start of a sleep counts (false comes on waking), and a message without the
  // Boolean is ignored.
  if (Bus().MessageRead(M, "b", &sleeping) > 0 && sleeping) Notify(kSleep);
  return 0;
}

int OnMatchAdded(sd_bus_message* M, void*, sd_bus_error*) {
  if (Bus().MessageIsMethodError(M, nullptr)) {
    const sd_bus_error* e = Bus().MessageGetError(M);
    Problem(std::string("the system bus refused to pass on logind's sleep notice: ") +
            (e && e->message ? e->message : "no reason given"));
  } else {
    Notify(kWatching);
  }
  return 0;
}

int64_t NowUsec() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void Watch() {
  const TBusApi& api = Bus();
  if (!api.Error.empty()) {
    Problem(api.Error + ": a system suspend does not close the saver");
    return;
  }
  sd_bus* bus = nullptr;
  // sd-bus takes DBUS_SYSTEM_BUS_ADDRESS when set; connecting and greeting the bus do not wait
  // for it: the answers come in the loop below.
  int r = api.OpenSystem(&bus);
  if (r < 0) {
    Problem("no system bus (" + ErrorText(r) + "): a system suspend does not close the saver");
    return;
  }
  // The sender must be logind itself (its well-known name), not any program on the bus.
  r = api.MatchSignalAsync(bus, nullptr, "org.freedesktop.login1", "/org/freedesktop/login1",
                           "org.freedesktop.login1.Manager", "PrepareForSleep", OnPrepareForSleep, OnMatchAdded,
                           nullptr);
  if (r < 0) Problem("the sleep notice cannot be watched on the system bus (" + ErrorText(r) + ")");
  while (r >= 0) {
    r = api.Process(bus, nullptr);
    if (r < 0) {
      Problem("the system bus failed (" + ErrorText(r) + "): a system suspend does not close the saver");
      break;
    }
    if (r > 0) continue;
    pollfd fds[2] = {{api.GetFd(bus), short(api.GetEvents(bus)), 0}, {stopPipe[0], POLLIN, 0}};
    uint64_t until = UINT64_MAX;
    int timeout = -1;
    if (api.GetTimeout(bus, &until) >= 0 && until != UINT64_MAX) {
      const int64_t left = int64_t(until) - NowUsec();
      timeout = left <= 0 ? 0 : int(std::min<int64_t>((left + 999) / 1000, INT_MAX));
    }
    if (poll(fds, 2, timeout) < 0 && errno != EINTR) break;
    if (fds[1].revents) break;
  }
  // Not flushed: a bus that never answered would hold the thread (and the program's end) until
  // sd-bus gives up on it.
  api.CloseUnref(bus);
}
}  // namespace

bool StartSuspendWatch() {
  if (watcher.joinable()) return true;
  if (noticePipe[0] < 0 && pipe2(noticePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  if (stopPipe[0] < 0 && pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  {
    std::lock_guard<std::mutex> lock(problemMutex);
    problem.clear();
  }
  watcher = std::thread(Watch);
  return true;
}

int SuspendNoticeFd() { return noticePipe[0]; }

TSuspendNotice ReadSuspendNotice() {
  TSuspendNotice notice;
  char buf[16];
  ssize_t n;
  while (noticePipe[0] >= 0 && (n = read(noticePipe[0], buf, sizeof buf)) > 0)
    for (ssize_t i = 0; i < n; ++i) {
      notice.Sleep = notice.Sleep || buf[i] == kSleep;
      notice.Watching = notice.Watching || buf[i] == kWatching;
    }
  std::lock_guard<std::mutex> lock(problemMutex);
  notice.Problem = problem;
  return notice;
}

void StopSuspendWatch() {
  if (!watcher.joinable()) return;
  char c = 1;
  ssize_t r = write(stopPipe[1], &c, 1);
  (void)r;
  watcher.join();
  char buf[16];
  while (read(stopPipe[0], buf, sizeof buf) > 0) {
  }
}
