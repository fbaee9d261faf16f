// The Wayland idle client against the stand-in compositor: which protocol it takes, the idle time
// it asks for, "idled" and "resumed", and a compositor that refuses, breaks off, goes away or
// never answers.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/waylandidle.h"
#include "standin.h"
#include "testsupport.h"

namespace {
// Reads the client's events as they come until Done holds (false after Seconds).
bool PumpUntil(TWaylandIdle& W, const std::function<bool()>& Done, double Seconds, std::string* Error = nullptr) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(Seconds * 1000));
  std::string err;
  while (!Done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    pollfd p{W.Fd(), POLLIN, 0};
    // The short wait lets Done be asked again even when no event arrives, as when it looks at the
    // compositor's state instead of the client's. Dispatch runs after a timeout too.
    poll(&p, 1, 20);
    if (!W.Dispatch(err)) {
      if (Error) *Error = err;
      // Events handled before the failure may already have met the condition.
      return Done();
    }
  }
  return true;
}
}  // namespace

// With both protocols on offer the ext one wins; the KDE one is taken only when it stands alone.
// Connecting succeeds even with nothing usable, and only Watch then fails.
TEST(WaylandIdle, TakesTheStandardProtocolFirstAndNeedsASeat) {
  TTempDir dir;
  struct TCase {
    TStandInCompositor::TOffer Offer;
    TWaylandIdleProtocol Expected;
  } cases[] = {
      {{true, true, true}, TWaylandIdleProtocol::ExtIdleNotify},
      {{false, true, true}, TWaylandIdleProtocol::KdeIdle},
      {{true, false, true}, TWaylandIdleProtocol::ExtIdleNotify},
      {{false, false, true}, TWaylandIdleProtocol::None},
      {{true, true, false}, TWaylandIdleProtocol::None},  // nothing to watch without a seat
  };
  for (const TCase& c : cases) {
    // Declared before the client, so the client disconnects first at the end of each round and the
    // same socket path can be used again.
    TStandInCompositor comp(dir.File("wl"), c.Offer);
    TWaylandIdle w;
    std::string err;
    ASSERT_TRUE(w.Connect(comp.Socket(), err)) << err;
    EXPECT_EQ(w.Protocol(), c.Expected) << c.Offer.Ext << c.Offer.Kde << c.Offer.Seat;
    if (c.Expected == TWaylandIdleProtocol::None) {
      EXPECT_FALSE(w.Watch(1000, err));
      EXPECT_NE(err.find("offers no idle notification"), std::string::npos) << err;
    }
  }
}

// The 300 ms timer fires (true), Input sends "resumed" and restarts it (false), and it fires once
// more (true), which gives the three recorded changes. Each round offers just one protocol.
TEST(WaylandIdle, IdledAfterTheTimeResumedOnInputForBothProtocols) {
  TTempDir dir;
  for (bool ext : {true, false}) {
    TStandInCompositor comp(dir.File("wl"), {ext, !ext, true});
    TWaylandIdle w;
    std::vector<bool> changes;
    w.OnChange = [&](bool Idle) { changes.push_back(Idle); };
    std::string err;
    ASSERT_TRUE(w.Connect(comp.Socket(), err)) << err;
    ASSERT_TRUE(w.Watch(300, err)) << err;
    EXPECT_TRUE(PumpUntil(w, [&] { return w.Idle(); }, 10));
    comp.Input();
    EXPECT_TRUE(PumpUntil(w, [&] { return !w.Idle(); }, 10));
    EXPECT_TRUE(PumpUntil(w, [&] { return w.Idle(); }, 10)) << "idle again after the next quiet time";
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
    // A new idle time replaces the request: the compositor holds one, with the new time.
    ASSERT_TRUE(w.Watch(60000, err)) << err;
    // No event is read between Watch and this check, so Watch itself must drop the old idle state.
    EXPECT_FALSE(w.Idle());
    EXPECT_TRUE(PumpUntil(w, [&] { return comp.LiveRequests() == 1; }, 10));
    const std::string name = ext ? "ext" : "kde";
    // The history keeps the replaced 300 ms request, while LiveRequests counts only the new one.
    EXPECT_EQ(comp.Requests(), (std::vector<std::pair<std::string, uint32_t>>{{name, 300}, {name, 60000}}));
  }
}

TEST(WaylandIdle, RefusedBrokenOffAndVanishedConnectionsAreReported) {
  TTempDir dir;
  std::string err;
  {
    TWaylandIdle w;
    EXPECT_FALSE(w.Connect(dir.File("nobody-listens"), err));
    EXPECT_NE(err.find("cannot be reached"), std::string::npos) << err;
    EXPECT_EQ(w.Fd(), -1);
  }
  {
    // The default offer: the ext protocol and a seat, without the KDE one.
    TStandInCompositor comp(dir.File("wl"), {});
    TWaylandIdle w;
    ASSERT_TRUE(w.Connect(comp.Socket(), err)) << err;
    ASSERT_TRUE(w.Watch(60000, err)) << err;
    // ProtocolError reaches only requests the compositor already holds; sent too early, it would
    // hit none and the client would see no error.
    ASSERT_TRUE(PumpUntil(w, [&] { return comp.LiveRequests() == 1; }, 10));
    comp.ProtocolError();
    std::string failure;
    // A condition that never holds makes PumpUntil end only by a failure or the time limit. On the
    // time limit the text stays empty, so the next check tells the two apart.
    EXPECT_FALSE(PumpUntil(w, [] { return false; }, 10, &failure));
    EXPECT_NE(failure.find("protocol error (ext_idle_notification_v1, code 3)"), std::string::npos) << failure;
    // It stays failed, with the same text, and asking again fails too.
    EXPECT_FALSE(w.Dispatch(err));
    EXPECT_EQ(err, failure);
    EXPECT_FALSE(w.Watch(1000, err));
  }
  {
    TStandInCompositor comp(dir.File("wl"), {false, true, true});
    TWaylandIdle w;
    ASSERT_TRUE(w.Connect(comp.Socket(), err)) << err;
    ASSERT_TRUE(w.Watch(60000, err)) << err;
    // Closes the client's connection without a protocol error, so the client must report a
    // different text than above.
    comp.Stop();
    std::string failure;
    EXPECT_FALSE(PumpUntil(w, [] { return false; }, 10, &failure));
    EXPECT_NE(failure.find("closed the connection"), std::string::npos) << failure;
  }
}

TEST(WaylandIdle, ADisplayThatNeverAnswersIsGivenUp) {
  TTempDir dir;
  // A socket that accepts connections but never says a word.
  const std::string path = dir.File("mute");
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strcpy(a.sun_path, path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // The kernel completes connections to a listening socket although nobody calls accept, so
  // Connect gets through and then waits in vain for a reply.
  ASSERT_EQ(listen(fd, 4), 0);
  TWaylandIdle w;
  std::string err;
  // The last argument is the limit in milliseconds, which the message repeats.
  EXPECT_FALSE(w.Connect(path, err, 300));
  EXPECT_NE(err.find("did not answer within 300 ms"), std::string::npos) << err;
  close(fd);
}

// Either variable is enough: a display name without a session type counts as Wayland, and so does
// the type "wayland" without a display name.
TEST(WaylandIdle, SessionKindFromTheEnvironment) {
  struct TCase {
    const char *Display, *Type;
    bool Wayland;
  } cases[] = {
      {nullptr, nullptr, false}, {"wayland-1", nullptr, true}, {"", "x11", false},
      {nullptr, "wayland", true}, {"", "tty", false},
  };
  const char* oldD = getenv("WAYLAND_DISPLAY");
  const char* oldT = getenv("XDG_SESSION_TYPE");
  // Copied because the setenv and unsetenv calls below may invalidate what getenv returned. The
  // old pointers then serve only to tell an unset variable from a set one.
  const std::string savedD = oldD ? oldD : "", savedT = oldT ? oldT : "";
  for (const TCase& c : cases) {
    if (c.Display) setenv("WAYLAND_DISPLAY", c.Display, 1); else unsetenv("WAYLAND_DISPLAY");
    if (c.Type) setenv("XDG_SESSION_TYPE", c.Type, 1); else unsetenv("XDG_SESSION_TYPE");
    EXPECT_EQ(IsWaylandSession(), c.Wayland) << (c.Display ? c.Display : "-") << " " << (c.Type ? c.Type : "-");
  }
  if (oldD) setenv("WAYLAND_DISPLAY", savedD.c_str(), 1); else unsetenv("WAYLAND_DISPLAY");
  if (oldT) setenv("XDG_SESSION_TYPE", savedT.c_str(), 1); else unsetenv("XDG_SESSION_TYPE");
}
