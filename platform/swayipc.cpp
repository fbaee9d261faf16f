// The i3-compatible IPC of sway: "i3-ipc", the payload length and the message type (native byte
// order, 32 bits each), then the payload; the answer has the same header.
#include "platform/swayipc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/waylandidle.h"

namespace {
constexpr char kMagic[] = "i3-ipc";
constexpr size_t kMagicSize = 6;
constexpr uint32_t kRunCommand = 0;
constexpr uint32_t kMaxReply = 1 << 20;

bool WaitFd(int Fd, short Events, int TimeoutMs) {
  pollfd p{Fd, Events, 0};
  return poll(&p, 1, TimeoutMs) > 0 && (p.revents & Events);
}

bool SendAll(int Fd, const char* Data, size_t Size, int TimeoutMs) {
  while (Size > 0) {
    if (!WaitFd(Fd, POLLOUT, TimeoutMs)) return false;
    ssize_t n = send(Fd, Data, Size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    Data += n;
    Size -= size_t(n);
  }
  return true;
}

bool ReadAll(int Fd, char* Data, size_t Size, int TimeoutMs) {
  while (Size > 0) {
    if (!WaitFd(Fd, POLLIN, TimeoutMs)) return false;
    ssize_t n = read(Fd, Data, Size);
    if (n <= 0) return false;
    Data += n;
    Size -= size_t(n);
  }
  return true;
}
}  // namespace

std::string SwaySocket() {
  const char* s = std::getenv("SWAYSOCK");
  return s && *s && IsWaylandSession() ? s : "";
}

bool SwayCommand(const std::string& Socket, const std::string& Command, std::string& Reply, int TimeoutMs) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  if (Socket.empty() || Socket.size() >= sizeof a.sun_path) {
    Reply = "no usable sway socket";
    return false;
  }
  std::memcpy(a.sun_path, Socket.data(), Socket.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    Reply = "cannot reach sway at " + Socket + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  char header[kMagicSize + 8];
  std::memcpy(header, kMagic, kMagicSize);
  const uint32_t length = uint32_t(Command.size()), type = kRunCommand;
  std::memcpy(header + kMagicSize, &length, 4);
  std::memcpy(header + kMagicSize + 4, &type, 4);
  bool ok = SendAll(fd, header, sizeof header, TimeoutMs) && SendAll(fd, Command.data(), Command.size(), TimeoutMs) &&
            ReadAll(fd, header, sizeof header, TimeoutMs) && std::memcmp(header, kMagic, kMagicSize) == 0;
  uint32_t size = 0;
  if (ok) std::memcpy(&size, header + kMagicSize, 4);
  if (ok && size <= kMaxReply) {
    Reply.assign(size, '\0');
    ok = ReadAll(fd, Reply.data(), size, TimeoutMs);
  } else {
    ok = false;
  }
  close(fd);
  if (!ok) {
    Reply = "sway gave no valid answer";
    return false;
  }
  // Every command answers {"success": true} or false with an error text.
  return Reply.find("\"success\": false") == std::string::npos && Reply.find("\"success\":false") == std::string::npos &&
         Reply.find("\"success\"") != std::string::npos;
}

std::string SwayFullScreenCommand(unsigned long Window, const TRect& Monitor) {
  const std::string target = "[id=" + std::to_string(Window) + "] ";
  // Only a floating window can be moved to a position; sway then hands it to the output there.
  return target + "fullscreen disable, floating enable, move absolute position " + std::to_string(Monitor.Left) +
         " " + std::to_string(Monitor.Top) + ", fullscreen enable";
}

namespace {
// The windows waiting to be placed. One worker places them together once sway has mapped every
// one: a window that sway maps full screen takes full screen from any other on the focused
// output, so a window placed before the last one is mapped could lose its place again.
std::mutex placeLock;
std::vector<std::pair<unsigned long, TRect>> pending;
bool placing = false;

void PlaceAll(std::string Socket) {
  std::vector<std::pair<unsigned long, TRect>> windows;
  std::string reply;
  // The windows of one start come within moments of each other.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  for (int i = 0; i < 30; ++i) {
    {
      std::lock_guard<std::mutex> l(placeLock);
      windows = pending;
    }
    std::string probe;
    for (const auto& w : windows) probe += "[id=" + std::to_string(w.first) + "] nop;";
    if (SwayCommand(Socket, probe, reply)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  {
    std::lock_guard<std::mutex> l(placeLock);
    windows.swap(pending);
    pending.clear();
    placing = false;
  }
  std::string commands;
  for (const auto& w : windows) commands += SwayFullScreenCommand(w.first, w.second) + ";";
  if (!commands.empty() && !SwayCommand(Socket, commands, reply))
    std::fprintf(stderr, "sway did not place every full-screen window: %s\n", reply.c_str());
}
}  // namespace

void SwayPlaceFullScreen(unsigned long Window, const TRect& Monitor) {
  const std::string socket = SwaySocket();
  if (socket.empty() || Window == 0) return;
  std::lock_guard<std::mutex> l(placeLock);
  pending.emplace_back(Window, Monitor);
  if (placing) return;
  placing = true;
  std::thread(PlaceAll, socket).detach();
}
