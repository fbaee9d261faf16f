// The self-pipe behind the stop signals.
#include "shell/stopsignals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

namespace {
int stopPipe[2] = {-1, -1};

// Only write is used, as it may be called in a signal handler. The pipe does not block, so a full
// one just drops the byte and stays readable.
extern "C" void OnStopSignal(int) {
  char c = 1;
  ssize_t r = write(stopPipe[1], &c, 1);
  (void)r;
}
}  // namespace

bool InstallStopSignals() {
  if (stopPipe[0] < 0 && pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
  return true;
}

bool WaitForStop(int Ms) {
  if (stopPipe[0] < 0) return false;
  pollfd p{stopPipe[0], POLLIN, 0};
  // A negative Ms would make poll wait for ever, hence the 0.
  return poll(&p, 1, std::max(0, Ms)) > 0;
}

int WaitForStopOr(int Fd, int Ms) {
  // poll skips a descriptor of -1. The stop signal wins when both are ready.
  pollfd p[2] = {{stopPipe[0], POLLIN, 0}, {Fd, POLLIN, 0}};
  if (poll(p, 2, std::max(0, Ms)) <= 0) return 0;
  if (p[0].revents) return 1;
  return p[1].revents ? 2 : 0;
}

int StopSignalFd() { return stopPipe[0]; }

void DrainStopSignals() {
  char buf[16];
  while (stopPipe[0] >= 0 && read(stopPipe[0], buf, sizeof buf) > 0) {
  }
}
