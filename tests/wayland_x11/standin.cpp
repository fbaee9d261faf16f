// The stand-in compositor, built on libwayland-server with the protocol code the build generates.
#include "standin.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server.h>

#include <cstring>
#include <future>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "ext-idle-notify-v1-server-protocol.h"
#include "kde-idle-server-protocol.h"

namespace {
// One idle request of a client. Its address is the user data of both the timer and the protocol
// resource, so a note must not move while it lives; the std::list that holds it keeps addresses
// stable when other notes come and go.
struct TNote {
  TStandInCompositor::TImpl* Impl = nullptr;
  wl_resource* Resource = nullptr;
  wl_event_source* Timer = nullptr;
  uint32_t Timeout = 0;
  bool Ext = true;
  bool Idle = false;
};
}  // namespace

// The compositor's state. Once the thread runs, Notes, Requests and Running are touched only by
// work on that thread, which is why they need no lock. Lock guards Queue alone, the one member
// that calling threads fill directly.
struct TStandInCompositor::TImpl {
  wl_display* Display = nullptr;
  wl_event_loop* Loop = nullptr;
  // Pipe that wakes the event loop: Run writes a byte to end 1, Woken reads end 0.
  int Wake[2] = {-1, -1};
  wl_event_source* WakeSource = nullptr;
  std::mutex Lock;
  std::vector<std::function<void()>> Queue;
  bool Running = true;
  std::list<TNote> Notes;
  std::vector<std::pair<std::string, uint32_t>> Requests;
  std::thread Thread;
};

namespace {
using TImpl = TStandInCompositor::TImpl;

TNote* NoteOf(wl_resource* R) { return static_cast<TNote*>(wl_resource_get_user_data(R)); }

int TimerFired(void* Data) {
  TNote* n = static_cast<TNote*>(Data);
  // A note says "idled" once and then stays quiet until Input clears the flag.
  if (!n->Idle) {
    n->Idle = true;
    if (n->Ext)
      ext_idle_notification_v1_send_idled(n->Resource);
    else
      org_kde_kwin_idle_timeout_send_idle(n->Resource);
  }
  return 0;
}

// Destructor of a note's resource. It runs after the client's own destroy request and also when
// the whole client goes, so neither path leaves a note behind. The timer is removed first because
// it still points at the note.
void NoteGone(wl_resource* R) {
  TNote* n = NoteOf(R);
  wl_event_source_remove(n->Timer);
  n->Impl->Notes.remove_if([n](const TNote& x) { return &x == n; });
}

void DestroyRequest(wl_client*, wl_resource* R) { wl_resource_destroy(R); }
void SimulateActivity(wl_client*, wl_resource*) {}

const struct ext_idle_notification_v1_interface kExtNoteImpl = {DestroyRequest};
const struct org_kde_kwin_idle_timeout_interface kKdeNoteImpl = {DestroyRequest, SimulateActivity};

void AddNote(TImpl* Impl, wl_client* Client, uint32_t Id, uint32_t Timeout, bool Ext) {
  wl_resource* r = wl_resource_create(Client, Ext ? &ext_idle_notification_v1_interface : &org_kde_kwin_idle_timeout_interface,
                                      1, Id);
  // The note must be in the list before the timer and the resource are set up, because both keep
  // its final address.
  Impl->Notes.push_back({});
  TNote& n = Impl->Notes.back();
  n.Impl = Impl;
  n.Resource = r;
  n.Timeout = Timeout;
  n.Ext = Ext;
  n.Timer = wl_event_loop_add_timer(Impl->Loop, TimerFired, &n);
  wl_event_source_timer_update(n.Timer, int(Timeout));
  // A history: NoteGone shrinks Notes but leaves this entry, so a replaced request still shows up
  // in Requests().
  Impl->Requests.push_back({Ext ? "ext" : "kde", Timeout});
  if (Ext)
    wl_resource_set_implementation(r, &kExtNoteImpl, &n, NoteGone);
  else
    wl_resource_set_implementation(r, &kKdeNoteImpl, &n, NoteGone);
}

void ExtGetNotification(wl_client* Client, wl_resource* R, uint32_t Id, uint32_t Timeout, wl_resource*) {
  AddNote(static_cast<TImpl*>(wl_resource_get_user_data(R)), Client, Id, Timeout, true);
}
// This protocol passes the seat before the timeout, the ext one after it. Both handlers ignore the
// seat and differ only in the flag they give AddNote.
void KdeGetTimeout(wl_client* Client, wl_resource* R, uint32_t Id, wl_resource*, uint32_t Timeout) {
  AddNote(static_cast<TImpl*>(wl_resource_get_user_data(R)), Client, Id, Timeout, false);
}
const struct ext_idle_notifier_v1_interface kExtImpl = {DestroyRequest, ExtGetNotification};
const struct org_kde_kwin_idle_interface kKdeImpl = {KdeGetTimeout};

void BindExt(wl_client* Client, void* Data, uint32_t Version, uint32_t Id) {
  wl_resource* r = wl_resource_create(Client, &ext_idle_notifier_v1_interface, int(Version), Id);
  // Data is the TImpl given to wl_global_create; ExtGetNotification reads it back from this
  // resource. A manager owns nothing, so it needs no destructor, and its notes outlive it.
  wl_resource_set_implementation(r, &kExtImpl, Data, nullptr);
}
void BindKde(wl_client* Client, void* Data, uint32_t Version, uint32_t Id) {
  wl_resource* r = wl_resource_create(Client, &org_kde_kwin_idle_interface, int(Version), Id);
  wl_resource_set_implementation(r, &kKdeImpl, Data, nullptr);
}
// A seat with neither pointer nor keyboard: the idle requests only name it.
void BindSeat(wl_client* Client, void*, uint32_t Version, uint32_t Id) {
  wl_resource* r = wl_resource_create(Client, &wl_seat_interface, int(Version), Id);
  wl_resource_set_implementation(r, nullptr, nullptr, nullptr);
  wl_seat_send_capabilities(r, 0);
}

int Woken(int Fd, uint32_t, void* Data) {
  auto* impl = static_cast<TImpl*>(Data);
  char buf[64];
  // The read end does not block, so this empties the pipe and stops. It must come before the swap:
  // Run queues its work before it writes, so a drained byte's work is already in Queue. With the
  // swap first, a byte could be eaten while its work stayed behind and its caller kept waiting.
  while (read(Fd, buf, sizeof buf) > 0) {
  }
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> l(impl->Lock);
    work.swap(impl->Queue);
  }
  // Run outside the lock, so other threads can queue work meanwhile.
  for (auto& w : work) w();
  return 0;
}
}  // namespace

TStandInCompositor::TStandInCompositor(const std::string& Socket, TOffer Offer)
    : FSocket(Socket), FImpl(std::make_unique<TImpl>()) {
  TImpl& s = *FImpl;
  s.Display = wl_display_create();
  s.Loop = wl_display_get_event_loop(s.Display);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // Equal length is refused too, since the terminating zero needs a byte.
  if (Socket.size() >= sizeof a.sun_path) throw std::runtime_error("socket path too long");
  std::strcpy(a.sun_path, Socket.c_str());
  // A socket file left by an earlier run would make bind fail.
  unlink(Socket.c_str());
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0 ||
      wl_display_add_socket_fd(s.Display, fd) != 0)
    throw std::runtime_error("the stand-in compositor cannot listen on " + Socket);
  if (Offer.Seat) wl_global_create(s.Display, &wl_seat_interface, 1, &s, BindSeat);
  if (Offer.Ext) wl_global_create(s.Display, &ext_idle_notifier_v1_interface, 1, &s, BindExt);
  if (Offer.Kde) wl_global_create(s.Display, &org_kde_kwin_idle_interface, 1, &s, BindKde);
  if (pipe2(s.Wake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe");
  s.WakeSource = wl_event_loop_add_fd(s.Loop, s.Wake[0], WL_EVENT_READABLE, Woken, &s);
  // Started last: all the setup above happens before a second thread exists and so needs no lock.
  s.Thread = std::thread([&s] {
    while (s.Running) {
      wl_event_loop_dispatch(s.Loop, -1);
      // Events sent by the handlers and by queued work sit in the clients' buffers until this
      // flush, before the loop blocks again.
      if (s.Display) wl_display_flush_clients(s.Display);
    }
  });
}

TStandInCompositor::~TStandInCompositor() {
  Stop();
  // Only after Stop, which still sends its last work through this pipe.
  close(FImpl->Wake[0]);
  close(FImpl->Wake[1]);
}

// Hands Work to the compositor thread and blocks until it has run there, so callers may capture
// their locals by reference. Never call it from that thread, which would wait for itself. After
// Stop there is no thread, and Work runs right here.
void TStandInCompositor::Run(std::function<void()> Work) {
  TImpl& s = *FImpl;
  if (!s.Thread.joinable()) {
    Work();
    return;
  }
  std::promise<void> done;
  {
    std::lock_guard<std::mutex> l(s.Lock);
    s.Queue.push_back([&] {
      Work();
      done.set_value();
    });
  }
  char c = 1;
  if (write(s.Wake[1], &c, 1) != 1) return;
  done.get_future().wait();
}

std::vector<std::pair<std::string, uint32_t>> TStandInCompositor::Requests() {
  std::vector<std::pair<std::string, uint32_t>> r;
  Run([&] { r = FImpl->Requests; });
  return r;
}

int TStandInCompositor::LiveRequests() {
  int n = 0;
  Run([&] { n = int(FImpl->Notes.size()); });
  return n;
}

int TStandInCompositor::IdleRequests() {
  int n = 0;
  Run([&] {
    for (const TNote& x : FImpl->Notes) n += x.Idle;
  });
  return n;
}

void TStandInCompositor::Input() {
  Run([&] {
    for (TNote& n : FImpl->Notes) {
      if (n.Idle) {
        if (n.Ext)
          ext_idle_notification_v1_send_resumed(n.Resource);
        else
          org_kde_kwin_idle_timeout_send_resumed(n.Resource);
      }
      // Clearing the flag lets TimerFired report again. The timer restarts for notes that were not
      // idle too: 200 ms into a 300 ms wait, input makes it the full 300 ms again.
      n.Idle = false;
      wl_event_source_timer_update(n.Timer, int(n.Timeout));
    }
  });
}

void TStandInCompositor::ProtocolError() {
  Run([&] {
    // The resources are collected first, so posting the errors does not walk Notes.
    std::vector<wl_resource*> all;
    for (TNote& n : FImpl->Notes) all.push_back(n.Resource);
    for (wl_resource* r : all) wl_resource_post_error(r, 3, "the stand-in compositor refuses this request");
  });
}

void TStandInCompositor::Stop() {
  TImpl& s = *FImpl;
  // A second call does nothing, so the destructor may follow an explicit Stop.
  if (!s.Display) return;
  // Set on the loop's own thread, so the loop sees it as soon as this dispatch returns, and the
  // join can finish.
  Run([&] { s.Running = false; });
  s.Thread.join();
  // With the thread gone this is done here. Clients go first, because NoteGone removes their
  // timers from a loop that must still exist; the display takes the loop with it.
  wl_display_destroy_clients(s.Display);
  wl_event_source_remove(s.WakeSource);
  wl_display_destroy(s.Display);
  s.Display = nullptr;
  unlink(FSocket.c_str());
}
