// Where the idle watcher learns how long the user has been idle: the X server's idle time, or in
// a Wayland session the compositor's idle notifications (XWayland sees only the input that goes
// to X11 programs). OpenIdleSource picks one and falls back to the X server, saying why.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TIdleSource {
 public:
  virtual ~TIdleSource() = default;
  // The user's idle time; false when it cannot be read.
  virtual bool IdleMs(uint32_t& Ms) = 0;
  // The idle time the watcher waits for (a notifying source asks to be told after it).
  virtual bool SetIdleTime(uint32_t Ms, std::string& Error) { return true; }
  // A descriptor that becomes readable when the source has news, or -1 (then it is polled).
  virtual int Fd() const { return -1; }
  // Takes in what arrived; false with Error when the source failed for good.
  virtual bool Pump(std::string& Error) { return true; }
  virtual std::string Name() const = 0;
};

// The X server's idle time (the screen-saver extension).
std::unique_ptr<TIdleSource> NewX11IdleSource();

// Idle notifications from a Wayland compositor, turned into an idle time: none while the user is
// active, the idle time asked for plus the time since "idled" after it. OnResumed is called at
// "resumed" (the user is back). Null with Error when the display cannot be reached or offers
// neither protocol.
std::unique_ptr<TIdleSource> NewWaylandIdleSource(std::function<void()> OnResumed, std::string& Error,
                                                  std::function<int64_t()> NowMs = {});

// The source for this session: the compositor's in a Wayland session when it offers one, else
// the X server's. Every reason for falling back is passed to Report (once, when it happens),
// with the warning that the X server's idle time only sees input to X11 programs.
std::unique_ptr<TIdleSource> OpenIdleSource(std::function<void()> OnResumed,
                                            const std::function<void(const std::string&)>& Report);
// The sentence that says the X server's idle time is used instead.
extern const char* const X11FallbackWarning;

// For the idle watcher's options dialog: what the watcher listens to in this session (probing
// the compositor), or an empty text outside Wayland sessions.
std::string IdleSourceNote();
