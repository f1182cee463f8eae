#pragma once
// A real HTTP server (cpp-httplib) on 127.0.0.1, on a port of its own, for tests of the HTTP
// client, the analytics client and the downloads. Some paths answer in hostile ways of their
// own; every other path goes to the test's handler. Every request is recorded.
//
//   /hostile/slow/MS          200 "slow" after MS milliseconds
//   /hostile/huge/BYTES       200 with a body of BYTES bytes (its length announced)
//   /hostile/endless          200 with a chunked body that never ends
//   /hostile/stall            200 headers, then no byte for as long as the server lives
//   /hostile/garbage          200 "image/png" of bytes that are no picture nor text
//   /hostile/status/CODE      that status, a short body
//   /hostile/redirect/CODE    that status with Location: the path given as ?to=PATH
//   /hostile/reset            announces 1000 bytes, sends 10, drops the connection
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ys::test {

class HostileHttpServer {
 public:
  struct Request {
    std::string method, path, body;
  };
  struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;
  };
  using Handler = std::function<Reply(const Request&)>;

  explicit HostileHttpServer(Handler handler = {});
  ~HostileHttpServer();
  HostileHttpServer(const HostileHttpServer&) = delete;
  HostileHttpServer& operator=(const HostileHttpServer&) = delete;

  std::string url(const std::string& path) const;
  int port() const { return port_; }
  std::vector<Request> requests() const;
  size_t requestCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

// Runs frames (with a little real time between them) until done() or about 10 s have passed.
template <class Engine, class Done>
bool framesUntil(Engine& e, Done done) {
  for (int i = 0; i < 2000 && !done(); ++i) {
    e.frame(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

}  // namespace ys::test
