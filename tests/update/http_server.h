// A small HTTP/1.1 server on 127.0.0.1 for the update tests: each path answers with a fixed
// behaviour (text, status, redirect, a slow trickle, megabytes, silence). One thread per
// connection; everything stops and is joined when the server is destroyed.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The constructor opens the listening socket and starts the accept thread, which hands each
// connection to a thread running Serve. Serve reads the request head, finds the handler stored for
// its path and lets it write to the socket. FMutex guards the route table and the thread list;
// FStop is polled by the waiting loops and passed to handlers.
class THttpServer {
 public:
  // Writes the answer to a connected socket; Stop tells a long answer to give up.
  using THandler = std::function<void(int Fd, const std::atomic<bool>& Stop)>;

  THttpServer() {
    FListen = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below, so servers side
    // by side do not collide.
    a.sin_port = 0;
    bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(FListen, 16);
    socklen_t len = sizeof a;
    getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
    FPort = ntohs(a.sin_port);
    FAccept = std::thread([this] { AcceptLoop(); });
  }
  ~THttpServer() {
    FStop = true;
    // Wakes an accept thread blocked in accept; with FStop already set, the failed accept ends its
    // loop instead of trying again.
    shutdown(FListen, SHUT_RDWR);
    FAccept.join();
    close(FListen);
    // The accept thread has ended, so the list can no longer grow. Joining happens outside the
    // lock because Serve takes FMutex to find its route and could otherwise never finish.
    std::vector<std::thread> connections;
    {
      std::lock_guard<std::mutex> l(FMutex);
      connections.swap(FConnections);
    }
    for (auto& t : connections) t.join();
  }

  int Port() const { return FPort; }
  std::string Url(const std::string& Path) const { return "http://127.0.0.1:" + std::to_string(FPort) + Path; }
  void Route(const std::string& Path, THandler Handler) {
    std::lock_guard<std::mutex> l(FMutex);
    FRoutes[Path] = std::move(Handler);
  }
  int Requests() const { return FRequests; }

  // Ready-made answers.
  static bool SendAll(int Fd, const std::string& Bytes) {
    size_t done = 0;
    while (done < Bytes.size()) {
      // send may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL makes a
      // closed peer an error return instead of a SIGPIPE that would end the test program.
      ssize_t n = send(Fd, Bytes.data() + done, Bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }
  static THandler Text(const std::string& Body, int Status = 200) {
    return [Body, Status](int Fd, const std::atomic<bool>&) {
      SendAll(Fd, "HTTP/1.1 " + std::to_string(Status) + (Status == 200 ? " OK" : " Not Found") +
                      "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(Body.size()) +
                      "\r\nConnection: close\r\n\r\n" + Body);
    };
  }
  static THandler Redirect(const std::string& Location) {
    return [Location](int Fd, const std::atomic<bool>&) {
      SendAll(Fd, "HTTP/1.1 302 Found\r\nLocation: " + Location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    };
  }
  // Headers at once, then one byte now and then, for as long as the client listens.
  static THandler Trickle() {
    return [](int Fd, const std::atomic<bool>& Stop) {
      if (!SendAll(Fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n")) return;
      for (int i = 0; i < 1000 && !Stop; ++i) {
        if (!SendAll(Fd, "1")) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    };
  }
  // Accepts the request and never answers.
  static THandler Silence() {
    return [](int Fd, const std::atomic<bool>& Stop) {
      while (!Stop) {
        pollfd p{Fd, POLLIN, 0};
        // The 100 ms limit lets the loop notice Stop although the client sends nothing.
        if (poll(&p, 1, 100) > 0) {
          char b[256];
          if (recv(Fd, b, sizeof b, 0) <= 0) return;  // the client gave up
        }
      }
    };
  }
  // Megabytes without a length, counting what actually left the server.
  static THandler Flood(size_t Total, std::atomic<size_t>* Sent) {
    return [Total, Sent](int Fd, const std::atomic<bool>& Stop) {
      if (!SendAll(Fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n")) return;
      std::string block(65536, 'x');
      // Counts in whole blocks, so a Total of 100000 sends 131072 bytes.
      for (size_t done = 0; done < Total && !Stop; done += block.size()) {
        if (!SendAll(Fd, block)) return;
        *Sent += block.size();
      }
    };
  }

 private:
  void AcceptLoop() {
    while (!FStop) {
      int fd = accept(FListen, nullptr, nullptr);
      if (fd < 0) {
        if (FStop) return;
        continue;
      }
      std::lock_guard<std::mutex> l(FMutex);
      FConnections.emplace_back([this, fd] { Serve(fd); });
    }
  }
  void Serve(int Fd) {
    std::string request;
    char buf[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
      pollfd p{Fd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) {
        if (FStop) break;
        continue;
      }
      ssize_t n = recv(Fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, size_t(n));
    }
    // Counted before the handler runs, so a test can tell that a request is pending even on a
    // silent route.
    ++FRequests;
    std::string path;
    size_t sp = request.find(' ');
    // In "GET /a/version.txt HTTP/1.1" the spaces are at 3 and 18, so 18 - 3 - 1 = 14 characters
    // from position 4 are the path.
    if (sp != std::string::npos) path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
    // Copied under the lock but run without it, or a slow handler would block Route and the other
    // connections.
    THandler h;
    {
      std::lock_guard<std::mutex> l(FMutex);
      auto it = FRoutes.find(path);
      if (it != FRoutes.end()) h = it->second;
    }
    if (h)
      h(Fd, FStop);
    else
      Text("missing", 404)(Fd, FStop);
    shutdown(Fd, SHUT_WR);
    close(Fd);
  }

  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FRequests{0};
  std::thread FAccept;
  std::mutex FMutex;
  std::map<std::string, THandler> FRoutes;
  std::vector<std::thread> FConnections;
};
