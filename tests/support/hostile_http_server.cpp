/*
 * Serves scripted bad answers and the test's own replies over real sockets. A background thread
 * runs the listener, and each GET or POST goes through one function that records the request, then
 * picks the answer by path, with the test's handler last and a 404 when there is none. The request
 * list is shared with the test's thread under a mutex, and an atomic flag lets long answers end
 * early at shutdown.
 */
#include "support/hostile_http_server.h"

#include <httplib.h>

#include <stdexcept>

namespace ys::test {

struct HostileHttpServer::Impl {
  httplib::Server server;
  std::thread thread;
  Handler handler;
  std::atomic<bool> stopping{false};
  mutable std::mutex mutex;
  std::vector<Request> requests;

  // Sleeps in 5 ms steps so that shutdown cuts a long wait short; false means the server is
  // stopping.
  bool sleepUnlessStopping(std::chrono::milliseconds ms) {
    const auto until = std::chrono::steady_clock::now() + ms;
    while (!stopping && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !stopping;
  }

  void answer(const httplib::Request& in, httplib::Response& out) {
    Request r{in.method, in.path, in.body};
    {
      // The lock ends before any answer is made, so a slow answer does not block the test's reads
      // of the list, and a handler may itself call requests().
      std::lock_guard lock(mutex);
      requests.push_back(r);
    }
    const std::string p = in.path;
    auto tail = [&](const char* prefix) { return p.substr(std::char_traits<char>::length(prefix)); };
    if (p.rfind("/hostile/slow/", 0) == 0) {
      sleepUnlessStopping(std::chrono::milliseconds(std::stoi(tail("/hostile/slow/"))));
      out.set_content("slow", "text/plain");
    } else if (p.rfind("/hostile/huge/", 0) == 0) {
      out.set_content(std::string(std::stoul(tail("/hostile/huge/")), 'x'), "text/plain");
    } else if (p == "/hostile/endless") {
      out.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        const std::string chunk(16 * 1024, 'e');
        if (stopping || !sink.write(chunk.data(), chunk.size())) return false;
        return true;
      });
    } else if (p == "/hostile/stall") {
      out.set_content_provider(100, "text/plain", [this](size_t, size_t, httplib::DataSink&) {
        sleepUnlessStopping(std::chrono::seconds(60));
        return false;
      });
    } else if (p == "/hostile/garbage") {
      std::string junk;
      // Multiplying by an odd number modulo 256 puts every byte value once in each run of 256, in
      // the same order each time: 13, 252, 235 and so on.
      for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 7919 + 13) & 0xFF));
      out.set_content(junk, "image/png");
    } else if (p.rfind("/hostile/status/", 0) == 0) {
      out.status = std::stoi(tail("/hostile/status/"));
      out.set_content("status " + std::to_string(out.status), "text/plain");
    } else if (p.rfind("/hostile/redirect/", 0) == 0) {
      out.status = std::stoi(tail("/hostile/redirect/"));
      out.set_header("Location", in.has_param("to") ? in.get_param_value("to") : "/");
      out.set_content("moved", "text/plain");
    } else if (p == "/hostile/reset") {
      // The library calls again with offset 10 after the first ten bytes; returning false there
      // gives up the other 990 announced.
      out.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;
        sink.write("0123456789", 10);
        return true;
      });
    } else if (handler) {
      Reply reply = handler(r);
      out.status = reply.status;
      for (auto& [k, v] : reply.headers) out.set_header(k, v);
      out.set_content(reply.body, reply.contentType);
    } else {
      out.status = 404;
      out.set_content("no such path", "text/plain");
    }
  }
};

HostileHttpServer::HostileHttpServer(Handler handler) : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  auto route = [this](const httplib::Request& in, httplib::Response& out) { impl_->answer(in, out); };
  impl_->server.Get(".*", route);
  impl_->server.Post(".*", route);
  impl_->server.set_keep_alive_max_count(1);
  impl_->server.set_payload_max_length(64u << 20);
  port_ = impl_->server.bind_to_any_port("127.0.0.1");
  // Thrown before the thread starts, since unwinding past a joinable std::thread would end the
  // process.
  if (port_ <= 0) throw std::runtime_error("hostile server: cannot listen on 127.0.0.1");
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  for (int i = 0; i < 500 && !impl_->server.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

HostileHttpServer::~HostileHttpServer() {
  // Set before the join, which waits for answers in progress: a stalled one would otherwise hold
  // it for up to 60 s.
  impl_->stopping = true;
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string HostileHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<HostileHttpServer::Request> HostileHttpServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

size_t HostileHttpServer::requestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests.size();
}

}  // namespace ys::test
