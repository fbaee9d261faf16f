// The Wayland client behind the idle watcher: one connection, the registry's seat and idle
// manager, one idle request at a time, events read without blocking.
#include "platform/waylandidle.h"

#include <poll.h>
#include <time.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

// Tracks whether the user is idle by asking the Wayland compositor. Connect opens the display,
// lets the registry callback bind a seat and the idle managers, and picks a protocol; Watch then
// places one request, and Dispatch reads events. libwayland calls the listeners from inside that
// reading, and both protocols end in Changed, which updates the state and calls OnChange.
// Everything shares one TState, whose address is the listeners' user data. Once a connection has
// broken, Watch and Dispatch keep returning the first failure's text.
const char* WaylandIdleProtocolName(TWaylandIdleProtocol Protocol) {
  switch (Protocol) {
    case TWaylandIdleProtocol::ExtIdleNotify: return "ext_idle_notifier_v1";
    case TWaylandIdleProtocol::KdeIdle: return "org_kde_kwin_idle";
    default: return "none";
  }
}

// An empty WAYLAND_DISPLAY counts as unset, so the session type then decides.
bool IsWaylandSession() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (display && *display) || (type && std::strcmp(type, "wayland") == 0);
}

// libwayland keeps this object's address as listener data, so it must stay at one place on the
// heap for as long as the connection lives.
struct TWaylandIdle::TState {
  TWaylandIdle* Owner = nullptr;
  wl_display* Display = nullptr;
  wl_registry* Registry = nullptr;
  wl_seat* Seat = nullptr;
  ext_idle_notifier_v1* Notifier = nullptr;
  org_kde_kwin_idle* KdeIdle = nullptr;
  ext_idle_notification_v1* Notification = nullptr;
  org_kde_kwin_idle_timeout* KdeTimeout = nullptr;
  // Set only while a round trip is unanswered; after a timeout it stays set and the destructor
  // destroys it.
  wl_callback* Sync = nullptr;
  bool SyncDone = false;
  bool Idle = false;
  // Never cleared once set.
  bool Broken = false;
  std::string BrokenText;

  // Events still queued for a destroyed object are discarded by libwayland, so an old request
  // cannot change the state after Watch has reset it.
  void DropRequest() {
    if (Notification) ext_idle_notification_v1_destroy(Notification);
    if (KdeTimeout) org_kde_kwin_idle_timeout_release(KdeTimeout);
    Notification = nullptr;
    KdeTimeout = nullptr;
  }
  ~TState() {
    // Every other object is made from the display, so without one there is nothing to destroy.
    if (!Display) return;
    DropRequest();
    if (Sync) wl_callback_destroy(Sync);
    if (Notifier) ext_idle_notifier_v1_destroy(Notifier);
    if (KdeIdle) org_kde_kwin_idle_destroy(KdeIdle);
    // Bound at version 1, the seat has no release request; this frees only the client's side.
    if (Seat) wl_seat_destroy(Seat);
    if (Registry) wl_registry_destroy(Registry);
    // Disconnecting does not send buffered requests, so the destroy requests above are flushed
    // first.
    wl_display_flush(Display);
    wl_display_disconnect(Display);
  }
};

namespace {
void Changed(TWaylandIdle::TState* S, bool Idle) {
  if (S->Idle == Idle) return;
  // Stored before the callback, so that Idle() called from OnChange already gives the new value.
  S->Idle = Idle;
  if (S->Owner->OnChange) S->Owner->OnChange(Idle);
}

// Runs once per announced global. Only the first of each kind is bound, so with two seats the idle
// time is that of the seat announced first.
void Global(void* Data, wl_registry* Registry, uint32_t Name, const char* Interface, uint32_t Version) {
  auto* s = static_cast<TWaylandIdle::TState*>(Data);
  // Version 1 of each is all the watcher needs.
  if (std::strcmp(Interface, wl_seat_interface.name) == 0 && !s->Seat)
    s->Seat = static_cast<wl_seat*>(wl_registry_bind(Registry, Name, &wl_seat_interface, 1));
  else if (std::strcmp(Interface, ext_idle_notifier_v1_interface.name) == 0 && !s->Notifier)
    s->Notifier = static_cast<ext_idle_notifier_v1*>(wl_registry_bind(Registry, Name, &ext_idle_notifier_v1_interface, 1));
  else if (std::strcmp(Interface, org_kde_kwin_idle_interface.name) == 0 && !s->KdeIdle)
    s->KdeIdle = static_cast<org_kde_kwin_idle*>(wl_registry_bind(Registry, Name, &org_kde_kwin_idle_interface, 1));
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
// libwayland stores the pointer to a listener table, not a copy, so these tables need static
// lifetime, and an entry for each event even where nothing is done.
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

void ExtIdled(void* Data, ext_idle_notification_v1*) { Changed(static_cast<TWaylandIdle::TState*>(Data), true); }
void ExtResumed(void* Data, ext_idle_notification_v1*) { Changed(static_cast<TWaylandIdle::TState*>(Data), false); }
const ext_idle_notification_v1_listener kExtListener = {ExtIdled, ExtResumed};

void KdeIdled(void* Data, org_kde_kwin_idle_timeout*) { Changed(static_cast<TWaylandIdle::TState*>(Data), true); }
void KdeResumed(void* Data, org_kde_kwin_idle_timeout*) { Changed(static_cast<TWaylandIdle::TState*>(Data), false); }
const org_kde_kwin_idle_timeout_listener kKdeListener = {KdeIdled, KdeResumed};

void SyncDone(void* Data, wl_callback* Callback, uint32_t) {
  auto* s = static_cast<TWaylandIdle::TState*>(Data);
  s->SyncDone = true;
  // Cleared because the callback is destroyed here; the destructor would otherwise destroy it a
  // second time.
  s->Sync = nullptr;
  wl_callback_destroy(Callback);
}
const wl_callback_listener kSyncListener = {SyncDone};

// The monotonic clock keeps deadlines unaffected by changes to the system time. 12 s and 345678901
// ns give 12345.
int64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Reads whatever has arrived, waiting up to WaitMs for it; false when the connection failed.
bool ReadAndDispatch(wl_display* D, int WaitMs) {
  // Preparing fails while events are still queued, so those are handled first. Once it succeeds,
  // each path must either read or cancel.
  while (wl_display_prepare_read(D) != 0)
    if (wl_display_dispatch_pending(D) < 0) return false;
  // EAGAIN means the socket is full; the rest stays buffered for a later flush.
  if (wl_display_flush(D) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(D);
    return false;
  }
  pollfd p{wl_display_get_fd(D), POLLIN, 0};
  int r;
  do r = poll(&p, 1, WaitMs);
  while (r < 0 && errno == EINTR);
  // A hang-up or socket error also makes poll return a positive number, so a closed connection
  // surfaces as a failed read.
  if (r > 0) {
    if (wl_display_read_events(D) < 0) return false;
  } else {
    wl_display_cancel_read(D);
  }
  // Reading only queues the events; the listeners run here.
  return wl_display_dispatch_pending(D) >= 0 && wl_display_get_error(D) == 0;
}

// A round trip that gives up after TimeoutMs (a compositor that stopped answering).
bool RoundTrip(TWaylandIdle::TState& S, int TimeoutMs, bool& TimedOut) {
  TimedOut = false;
  S.SyncDone = false;
  S.Sync = wl_display_sync(S.Display);
  wl_callback_add_listener(S.Sync, &kSyncListener, &S);
  // The deadline is fixed once, so unrelated events cannot extend it: with 5000 ms allowed and
  // 1200 gone, the next wait is at most 3800.
  const int64_t end = NowMs() + TimeoutMs;
  while (!S.SyncDone) {
    const int64_t left = end - NowMs();
    if (left <= 0) {
      TimedOut = true;
      return false;
    }
    if (!ReadAndDispatch(S.Display, int(left))) return false;
  }
  return true;
}
}  // namespace

TWaylandIdle::TWaylandIdle() : FState(std::make_unique<TState>()) { FState->Owner = this; }
// Defined here because unique_ptr needs the complete TState to delete it.
TWaylandIdle::~TWaylandIdle() = default;

bool TWaylandIdle::Idle() const { return FState->Idle; }

int TWaylandIdle::Fd() const { return FState->Display ? wl_display_get_fd(FState->Display) : -1; }

// Records the first failure only and always returns false, so callers can return its result
// directly.
bool TWaylandIdle::Failed(std::string& Error, const std::string& Doing) {
  TState& s = *FState;
  if (!s.Broken) {
    s.Broken = true;
    // The display's own error is preferred; errno serves only when it has none, and must still be
    // the failed call's.
    int code = s.Display ? wl_display_get_error(s.Display) : 0;
    if (code == 0) code = errno;
    if (code == EPROTO) {
      const wl_interface* iface = nullptr;
      uint32_t id = 0;
      const uint32_t c = wl_display_get_protocol_error(s.Display, &iface, &id);
      s.BrokenText = "the compositor ended the connection with a protocol error (" +
                     std::string(iface ? iface->name : "unknown interface") + ", code " + std::to_string(c) +
                     ") while " + Doing;
    } else if (code == EPIPE || code == ECONNRESET) {
      s.BrokenText = "the compositor closed the connection while " + Doing;
    } else {
      s.BrokenText = std::string(std::strerror(code)) + " while " + Doing;
    }
  }
  Error = s.BrokenText;
  return false;
}

bool TWaylandIdle::Connect(const std::string& Name, std::string& Error, int TimeoutMs) {
  TState& s = *FState;
  if (s.Display) {
    Error = "already connected";
    return false;
  }
  const char* env = std::getenv("WAYLAND_DISPLAY");
  const std::string shown = !Name.empty() ? Name : env && *env ? env : "wayland-0";
  s.Display = wl_display_connect(Name.empty() ? nullptr : Name.c_str());
  if (!s.Display) {
    // Saved before building the message, which could change errno.
    const int code = errno;
    Error = "the Wayland display \"" + shown + "\" cannot be reached: " + std::strerror(code);
    return false;
  }
  s.Registry = wl_display_get_registry(s.Display);
  wl_registry_add_listener(s.Registry, &kRegistryListener, &s);
  bool timedOut = false;
  // The first round trip lists the globals; the second completes the bindings.
  for (int i = 0; i < 2; ++i)
    if (!RoundTrip(s, TimeoutMs, timedOut)) {
      if (timedOut) {
        // Set here rather than through Failed, since a timeout leaves no error code to describe.
        s.Broken = true;
        s.BrokenText = Error = "the Wayland display \"" + shown + "\" did not answer within " +
                               std::to_string(TimeoutMs) + " ms";
        return false;
      }
      return Failed(Error, "listing what the compositor offers");
    }
  // Both protocols' requests take a seat, so a manager without one leaves the protocol at None,
  // and Connect still succeeds.
  if (s.Seat && s.Notifier)
    FProtocol = TWaylandIdleProtocol::ExtIdleNotify;
  else if (s.Seat && s.KdeIdle)
    FProtocol = TWaylandIdleProtocol::KdeIdle;
  return true;
}

bool TWaylandIdle::Watch(uint32_t TimeoutMs, std::string& Error) {
  TState& s = *FState;
  if (s.Broken) {
    Error = s.BrokenText;
    return false;
  }
  if (!s.Display || FProtocol == TWaylandIdleProtocol::None) {
    Error = "the compositor offers no idle notification";
    return false;
  }
  s.DropRequest();
  // Reset without Changed, so OnChange is not called for it.
  s.Idle = false;
  if (FProtocol == TWaylandIdleProtocol::ExtIdleNotify) {
    s.Notification = ext_idle_notifier_v1_get_idle_notification(s.Notifier, TimeoutMs, s.Seat);
    ext_idle_notification_v1_add_listener(s.Notification, &kExtListener, &s);
  } else {
    s.KdeTimeout = org_kde_kwin_idle_get_idle_timeout(s.KdeIdle, s.Seat, TimeoutMs);
    org_kde_kwin_idle_timeout_add_listener(s.KdeTimeout, &kKdeListener, &s);
  }
  // Sent now because the caller may next wait on Fd(), and the compositor cannot answer a request
  // still in the buffer.
  if (wl_display_flush(s.Display) < 0 && errno != EAGAIN) return Failed(Error, "asking for idle notifications");
  return true;
}

bool TWaylandIdle::Dispatch(std::string& Error) {
  TState& s = *FState;
  if (s.Broken) {
    Error = s.BrokenText;
    return false;
  }
  if (!s.Display) {
    Error = "not connected";
    return false;
  }
  // A wait of 0 makes poll return at once; OnChange may run inside this call.
  if (!ReadAndDispatch(s.Display, 0)) return Failed(Error, "waiting for idle notifications");
  return true;
}
