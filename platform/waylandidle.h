// Idle notifications from a Wayland compositor. In a Wayland session the X server (XWayland)
// sees only the input that goes to X11 programs, so the user's idle time comes from the
// compositor: through ext_idle_notifier_v1 where it is offered, else org_kde_kwin_idle. The
// compositor says "idled" once the seat has had no input for the requested time and "resumed"
// at the next input; it also holds "idled" back while a program inhibits idling (a video).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

enum class TWaylandIdleProtocol : uint8_t { None, ExtIdleNotify, KdeIdle };
// The protocol's own name ("ext_idle_notifier_v1", "org_kde_kwin_idle"; "none").
const char* WaylandIdleProtocolName(TWaylandIdleProtocol Protocol);

// A Wayland session: WAYLAND_DISPLAY is set, or XDG_SESSION_TYPE is "wayland".
bool IsWaylandSession();

class TWaylandIdle {
 public:
  TWaylandIdle();
  ~TWaylandIdle();
  TWaylandIdle(const TWaylandIdle&) = delete;
  TWaylandIdle& operator=(const TWaylandIdle&) = delete;

  // Connects to the display Name (empty: WAYLAND_DISPLAY, else "wayland-0") and learns which
  // idle protocol and seat the compositor offers. False with Error when the display refuses
  // the connection or does not answer within TimeoutMs; no protocol offered is not an error
  // (Protocol() is None then).
  bool Connect(const std::string& Name, std::string& Error, int TimeoutMs = 5000);
  TWaylandIdleProtocol Protocol() const { return FProtocol; }
  // Asks to be told after TimeoutMs milliseconds without input, in place of an earlier request
  // (the state starts again as not idle). False with Error when there is no protocol or the
  // connection failed.
  bool Watch(uint32_t TimeoutMs, std::string& Error);
  // The connection's descriptor: readable when the compositor sent something (-1 unconnected).
  int Fd() const;
  // Reads and handles what has arrived, without waiting. False with Error once the connection is
  // gone: the compositor closed it or ended it with a protocol error. It stays failed.
  bool Dispatch(std::string& Error);
  // Between "idled" and "resumed".
  bool Idle() const;
  // Called on every change, true for "idled", false for "resumed".
  std::function<void(bool)> OnChange;

  struct TState;

 private:
  bool Failed(std::string& Error, const std::string& Doing);
  std::unique_ptr<TState> FState;
  TWaylandIdleProtocol FProtocol = TWaylandIdleProtocol::None;
};
