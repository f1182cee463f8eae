#pragma once
// HTTP requests without blocking the game: GET of texts and bytes, and POST. Transfers advance
// once per frame (the input phase) and their results are handed over on the main thread then.
//
// Contract:
// - Only http and https addresses are fetched, redirects included; anything else finishes at
//   once with an error naming the address.
// - A response larger than `maxBytes` is cut off and finishes with an error.
// - A request finishes with an error after `timeoutMs`, or when no data moved for 15 s.
// - A request that ended is never retried by the client.
// A routine can wait for a request with waitFor(request). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace ys {

struct HttpResponse {
  long status = 0;  // the HTTP status; 0 when no response came
  std::string body;
  std::string error;  // empty when the transfer itself worked
  bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

struct HttpOptions {
  long connectTimeoutMs = 5000;
  long timeoutMs = 20000;
  size_t maxBytes = 8u << 20;
  std::vector<std::string> headers;  // "Name: value"
};

class HttpRequest : public AsyncOperation {
 public:
  bool isDone() const override { return done_; }
  const std::string& url() const { return url_; }
  const HttpResponse& response() const { return response_; }
  const std::string& text() const { return response_.body; }
  std::vector<uint8_t> bytes() const { return {response_.body.begin(), response_.body.end()}; }

 private:
  friend class HttpClient;
  std::string url_;
  HttpResponse response_;
  bool done_ = false;
};

class HttpClient : public EngineSystem {
 public:
  using Done = std::function<void(const HttpRequest&)>;

  explicit HttpClient(Engine& engine);
  ~HttpClient() override;

  std::shared_ptr<HttpRequest> get(const std::string& url, Done done = {}, HttpOptions options = {});
  std::shared_ptr<HttpRequest> post(const std::string& url, std::string body, const std::string& contentType,
                                    Done done = {}, HttpOptions options = {});
  // Advances every transfer without blocking and finishes those that ended.
  void poll();
  size_t activeCount() const;
  void input() override { poll(); }

  // True for an address this client will fetch: http or https with a host.
  static bool allowedAddress(const std::string& url);

 private:
  struct Impl;
  std::shared_ptr<HttpRequest> start(const std::string& url, const std::string* body, const std::string& contentType,
                                     Done done, const HttpOptions& options);
  std::unique_ptr<Impl> impl_;
};

}  // namespace ys
