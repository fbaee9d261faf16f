// A small Wayland compositor for the tests: no outputs, no surfaces, only a seat and the idle
// managers it is told to offer. Each idle request gets a timer of its own; Input() is the user
// touching the seat. It runs on a thread of its own; every call waits until it is done there.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TStandInCompositor {
 public:
  struct TOffer {
    bool Ext = true;   // ext_idle_notifier_v1
    bool Kde = false;  // org_kde_kwin_idle
    bool Seat = true;
  };
  // Listens on a socket named Socket (an absolute path, usable as WAYLAND_DISPLAY).
  TStandInCompositor(const std::string& Socket, TOffer Offer);
  ~TStandInCompositor();
  TStandInCompositor(const TStandInCompositor&) = delete;
  TStandInCompositor& operator=(const TStandInCompositor&) = delete;

  const std::string& Socket() const { return FSocket; }
  // The idle times asked for so far, each with its protocol ("ext" or "kde").
  std::vector<std::pair<std::string, uint32_t>> Requests();
  // Idle requests alive now and how many have said "idled" without "resumed" yet.
  int LiveRequests();
  int IdleRequests();
  // User input on the seat: "resumed" to every idled request, each timer starts again.
  void Input();
  // Every idle request is answered with a protocol error: the client's connection ends.
  void ProtocolError();
  // The compositor goes away: every connection closes and the socket is removed.
  void Stop();

  struct TImpl;

 private:
  void Run(std::function<void()> Work);
  std::string FSocket;
  std::unique_ptr<TImpl> FImpl;
};
