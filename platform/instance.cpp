// Single instance over flock and a UNIX stream socket with peer credentials.
#include "platform/instance.h"

#include <FL/Fl.H>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/strings.h"

namespace {
// Decides through an exclusive file lock whether this process is the first for its key, and
// carries a later process's command line to the first over a UNIX socket. ClaimSingleInstance
// takes one of two roads: the first process listens and has FLTK call AcceptAll, a later one
// retries SendTo. ServeConnection checks the sender, collects bytes until the sender closes, and
// passes them to the handler. The variables here are shared without any locking, so the calls
// belong on one thread.
int lockFd = -1;
int listenFd = -1;
std::string socketPath;
std::function<void(const std::string&)> handler;

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The path must fit together with its closing zero, which the copy below takes along: on Linux
  // sun_path has 108 bytes, so 107 characters at most.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Reads one command line from an accepted connection: only from this user, at most the limit.
void ServeConnection(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
    close(fd);
    return;
  }
  std::string data;
  char buf[4096];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  bool tooLong = false;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The two seconds cover the whole connection, not each read, so a sender that trickles bytes
    // cannot hold up the event loop for longer.
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0 || poll(&p, 1, left) <= 0) break;
    ssize_t r = read(fd, buf, sizeof buf);
    if (r <= 0) break;
    data.append(buf, size_t(r));
    if (data.size() > MaxHandedCommandLine) {
      tooLong = true;
      break;
    }
  }
  close(fd);
  if (!tooLong && !data.empty() && handler) handler(data);
}

void AcceptAll() {
  if (listenFd < 0) return;
  for (;;) {
    // The listening socket is non-blocking, so this fails once the queue is empty, and that ends
    // the loop.
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    ServeConnection(fd);
  }
}

void FdCallback(int, void*) { AcceptAll(); }

// True means that the whole line was written, not that the handler has run. Closing the socket
// marks the end of the line for the reader.
bool SendTo(const std::string& path, const std::string& line) {
  sockaddr_un addr;
  if (!MakeAddress(path, addr)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  size_t done = 0;
  while (ok && done < line.size()) {
    ssize_t w = write(fd, line.data() + done, line.size() - done);
    if (w <= 0) ok = false;
    else done += size_t(w);
  }
  close(fd);
  return ok;
}
}  // namespace

std::string InstanceKeyForPath(const std::string& ProgramPath) {
  std::string s;
  for (char c : UpperCaseAscii(ProgramPath))
    if (c != '/') s += c;
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  // The product wraps modulo 2^64, as this hash expects. For "/opt/a" the bytes hashed are "OPTA".
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

TInstanceClaim ClaimSingleInstance(const std::string& Folder, const std::string& Key, const std::string& CommandLine,
                                   std::string& Error) {
  std::string base = Folder + "instance-" + Key;
  socketPath = base + ".sock";
  lockFd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0) {
    Error = std::strerror(errno);
    return icFailed;
  }
  // The kernel drops the lock when its holder dies, so a leftover lock file does no harm. LOCK_NB
  // makes a later instance fail here at once instead of waiting.
  if (flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
    // We are first. A socket file left by a killed instance is stale: the lock proves it.
    unlink(socketPath.c_str());
    sockaddr_un addr;
    listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd < 0 || !MakeAddress(socketPath, addr) ||
        bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd, 128) != 0) {
      Error = std::strerror(errno);
      if (listenFd >= 0) close(listenFd);
      listenFd = -1;
      return icFirst;  // still the only instance, just deaf to others
    }
    chmod(socketPath.c_str(), 0600);
    Fl::add_fd(listenFd, FL_READ, FdCallback);
    return icFirst;
  }
  close(lockFd);
  lockFd = -1;
  if (CommandLine.size() > MaxHandedCommandLine) {
    Error = "command line too long to hand over";
    return icNoAnswer;
  }
  // The first instance may still be setting up its socket: try for a while.
  for (int i = 0; i < 100; ++i) {
    if (SendTo(socketPath, CommandLine)) return icHandedOver;
    // 100 tries with 20 ms between them give the first instance about 2 s to start listening.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Error = "the running instance does not answer";
  return icNoAnswer;
}

void SetHandedCommandLineHandler(std::function<void(const std::string&)> Handler) { handler = std::move(Handler); }

void PollHandedCommandLines() { AcceptAll(); }

void ReleaseSingleInstance() {
  // The socket file goes while the lock is still held; after the unlock a new first instance could
  // already have bound its own socket at this path, and the unlink would remove that one.
  if (listenFd >= 0) {
    Fl::remove_fd(listenFd);
    close(listenFd);
    unlink(socketPath.c_str());
    listenFd = -1;
  }
  if (lockFd >= 0) {
    close(lockFd);
    lockFd = -1;
  }
}
