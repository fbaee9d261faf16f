// The idle watcher's two idle sources and the choice between them.
#include "shell/idlesource.h"

#include <algorithm>

#include "platform/platform.h"
#include "platform/waylandidle.h"

// Tells the idle watcher how long the user has been idle, either by asking the X server at each
// call or by remembering when a Wayland seat went quiet. The Wayland source must be opened and
// then given a time through SetIdleTime before IdleMs succeeds. From then on Pump takes in the
// compositor's news, and the OnChange callback moves FQuietSince or calls OnResumed.
// OpenIdleSource chooses between the two, and IdleSourceNote repeats its checks on a connection of
// its own to describe the choice.
const char* const X11FallbackWarning =
    "The idle watcher uses the X server's idle time instead, which only sees input to X11 programs.";

namespace {
class TX11IdleSource : public TIdleSource {
 public:
  bool IdleMs(uint32_t& Ms) override { return UserIdleTime(Ms); }
  std::string Name() const override { return "the X server's idle time"; }
};

class TWaylandIdleSource : public TIdleSource {
 public:
  TWaylandIdleSource(std::function<void()> OnResumed, std::function<int64_t()> NowMs)
      : FOnResumed(std::move(OnResumed)), FNowMs(std::move(NowMs)) {
    // The callback holds this, so the object must not be copied or moved once built;
    // NewWaylandIdleSource keeps it behind a pointer.
    FIdle.OnChange = [this](bool Idle) {
      if (Idle) {
        // The compositor says so once the seat has been quiet for the time asked for.
        FQuietSince = Now() - FIdleTime;
      } else if (FOnResumed) {
        FOnResumed();
      }
    };
  }
  bool Open(std::string& Error) {
    if (!FIdle.Connect("", Error)) return false;
    if (FIdle.Protocol() == TWaylandIdleProtocol::None) {
      // Written without a capital or full stop because OpenIdleSource sets it into a longer
      // sentence.
      Error = "the Wayland compositor offers no idle notification (neither ext_idle_notifier_v1 nor "
              "org_kde_kwin_idle)";
      return false;
    }
    return true;
  }
  bool IdleMs(uint32_t& Ms) override {
    if (!FWatching) return false;
    // With 60000 ms asked for and the notice arriving at 100000, FQuietSince is 40000, and at
    // 105000 the result is 65000. The lower bound of 0 keeps a negative difference from wrapping
    // to a huge unsigned value.
    Ms = FIdle.Idle() ? uint32_t(std::max<int64_t>(0, Now() - FQuietSince)) : 0;
    return true;
  }
  bool SetIdleTime(uint32_t Ms, std::string& Error) override {
    // Asking again for the same time leaves a running watch alone. After a failure FWatching is
    // false, so the same time does start a new one.
    if (FWatching && Ms == FIdleTime) return true;
    // OnChange subtracts this value, so it has to match the time handed to Watch.
    FIdleTime = Ms;
    FWatching = FIdle.Watch(Ms, Error);
    return FWatching;
  }
  int Fd() const override { return FIdle.Fd(); }
  bool Pump(std::string& Error) override {
    if (FIdle.Dispatch(Error)) return true;
    // From here IdleMs reports failure instead of an idle time that no longer gets updates.
    FWatching = false;
    return false;
  }
  std::string Name() const override {
    return std::string("the Wayland compositor's idle notifications (") + WaylandIdleProtocolName(FIdle.Protocol()) +
           ")";
  }

 private:
  int64_t Now() const { return FNowMs ? FNowMs() : PerformanceCounter() / 1000000; }
  TWaylandIdle FIdle;
  std::function<void()> FOnResumed;
  std::function<int64_t()> FNowMs;
  uint32_t FIdleTime = 0;
  bool FWatching = false;
  int64_t FQuietSince = 0;
};
}  // namespace

std::unique_ptr<TIdleSource> NewX11IdleSource() { return std::make_unique<TX11IdleSource>(); }

std::unique_ptr<TIdleSource> NewWaylandIdleSource(std::function<void()> OnResumed, std::string& Error,
                                                  std::function<int64_t()> NowMs) {
  auto s = std::make_unique<TWaylandIdleSource>(std::move(OnResumed), std::move(NowMs));
  if (!s->Open(Error)) return nullptr;
  return s;
}

std::unique_ptr<TIdleSource> OpenIdleSource(std::function<void()> OnResumed,
                                            const std::function<void(const std::string&)>& Report) {
  if (IsWaylandSession()) {
    std::string error;
    if (auto s = NewWaylandIdleSource(std::move(OnResumed), error)) return s;
    Report("Idle watcher: " + error + ". " + X11FallbackWarning);
  }
  // This source takes no OnResumed and leaves Fd at -1, so the user's return shows only when
  // IdleMs is polled.
  return NewX11IdleSource();
}

std::string IdleSourceNote() {
  if (!IsWaylandSession()) return "";
  TWaylandIdle probe;
  std::string error;
  if (!probe.Connect("", error, 2000)) return "Wayland session: " + error + ". " + X11FallbackWarning;
  if (probe.Protocol() == TWaylandIdleProtocol::None)
    return "This Wayland compositor offers no idle notification (neither ext_idle_notifier_v1 nor "
           "org_kde_kwin_idle). " +
           std::string(X11FallbackWarning);
  return std::string("Wayland session: the idle watcher learns the idle time from the compositor (") +
         WaylandIdleProtocolName(probe.Protocol()) + ").";
}
