/*
 * The constructor opens the port and starts a thread that runs serve(), which accepts a connection
 * and lets handle() read one request, ask the handler and write the reply. The test's thread
 * meanwhile uses url() and requests(); the request list is shared between the two under a mutex.
 * framesUntil() is the other half of such a test, running the engine while the server answers.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests: one connection at a time, replies from a
// handler, closes every connection. It stops by itself after `lifetime` so a test never hangs.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ys::test {

class LoopbackHttpServer {
 public:
  struct Request {
    std::string method, path, body;
  };
  struct Reply {
    int status = 200;
    std::string body;
  };
  using Handler = std::function<Reply(const Request&)>;

  // Throws if the port cannot be opened. The handler is called on the server's thread, so whatever
  // it captures must outlive the server.
  explicit LoopbackHttpServer(Handler handler, std::chrono::seconds lifetime = std::chrono::seconds(20))
      : handler_(std::move(handler)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, which getsockname() reads back below for url().
    addr.sin_port = 0;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0)
      throw std::runtime_error("loopback server: cannot listen");
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    const auto until = std::chrono::steady_clock::now() + lifetime;
    // Started last, when the socket and all members are ready for serve() to use.
    thread_ = std::thread([this, until] { serve(until); });
  }
  ~LoopbackHttpServer() {
    // The order matters: the thread must have ended before its socket is closed.
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void serve(std::chrono::steady_clock::time_point until) {
    while (!stop_ && std::chrono::steady_clock::now() < until) {
      // Waiting at most 20 ms at a time lets the loop notice stop_ and the deadline while no one
      // connects.
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      handle(c, until);
      ::close(c);
    }
  }
  void handle(int c, std::chrono::steady_clock::time_point until) {
    std::string in;
    size_t headerEnd = std::string::npos, need = 0;
    char buf[4096];
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      in.append(buf, static_cast<size_t>(n));
      // Done once, when the blank line after the headers first shows up; it may take several reads
      // to arrive.
      if (headerEnd == std::string::npos && (headerEnd = in.find("\r\n\r\n")) != std::string::npos) {
        auto at = in.find("Content-Length:");
        if (at == std::string::npos) at = in.find("content-length:");
        // The name and its colon are 15 characters, and stoul skips the space after them and stops
        // at the line end. A match beyond the headers is body text and does not count.
        need = at != std::string::npos && at < headerEnd ? std::stoul(in.substr(at + 15)) : 0;
      }
      // The 4 is the blank line's own length: with headers ending at 60 and a body of 7, reading
      // stops at 71 bytes.
      if (headerEnd != std::string::npos && in.size() >= headerEnd + 4 + need) break;
    }
    if (headerEnd == std::string::npos) return;
    Request r;
    r.method = in.substr(0, in.find(' '));
    // In "GET /x HTTP/1.1" the path starts at 4 and runs to the next space, at 6.
    const size_t p1 = in.find(' ') + 1;
    r.path = in.substr(p1, in.find(' ', p1) - p1);
    r.body = in.substr(headerEnd + 4, need);
    Reply reply = handler_(r);
    {
      // Stored before the reply is sent, so a client that has its answer will find its request in
      // the list. The handler has already run outside the lock and may call requests() itself.
      std::lock_guard lock(mutex_);
      requests_.push_back(r);
    }
    // MSG_NOSIGNAL keeps a client that has hung up from ending the test process with SIGPIPE.
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) +
                      " X\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" +
                      reply.body;
    ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
  }

  Handler handler_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
};

// Runs frames (with a little real time between them) until done() or about 10 s have passed.
template <class Engine, class Done>
bool framesUntil(Engine& e, Done done) {
  // done() is called before each frame and once more for the result, so it must be repeatable.
  for (int i = 0; i < 2000 && !done(); ++i) {
    e.frame(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

}  // namespace ys::test
