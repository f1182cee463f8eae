#pragma once
// HTTP requests without blocking the game: GET of texts and bytes, and POST. Transfers advance
// once per frame (the input phase) and their results are handed over on the main thread then.
//
// Contract:
// - Only well-formed http and https addresses are fetched (checkWebAddress, the same rules as
//   the link opener's); anything else finishes at once with an error naming the address.
// - A GET follows up to 5 redirects to http and https addresses. A POST never follows one: a
//   3xx is its answer (curl would turn a redirected POST into a GET and drop the body).
// - A response larger than `maxBytes` is cut off and finishes with an error, or, with
//   `cutOffIsError` false, finishes with its status and the first `maxBytes` bytes.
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
  std::string error;       // empty when the transfer itself worked
  std::string failure;     // the same in a short text that names no address or time
  bool truncated = false;  // the body was cut off at maxBytes (cutOffIsError false)
  bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

struct HttpOptions {
  long connectTimeoutMs = 5000;
  long timeoutMs = 20000;
  size_t maxBytes = 8u << 20;
  bool cutOffIsError = true;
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
  static constexpr SystemPlace kPlace = SystemPlace::Web;
  using Done = std::function<void(const HttpRequest&)>;

  explicit HttpClient(Engine& engine);
  ~HttpClient() override;

  std::shared_ptr<HttpRequest> get(const std::string& url, Done done = {}, HttpOptions options = {});
  std::shared_ptr<HttpRequest> post(const std::string& url, std::string body, const std::string& contentType,
                                    Done done = {}, HttpOptions options = {});
  // Advances every transfer without blocking and finishes those that ended.
  void poll();
  size_t activeCount() const;
  // Blocks until this request has finished (polling every transfer, whose callbacks run as
  // usual): for results that must be taken at a fixed frame of a deterministic run.
  void finishNow(const std::shared_ptr<HttpRequest>& request);
  void input() override { poll(); }

  // True for an address this client will fetch (checkWebAddress with AddressUse::Fetch).
  static bool allowedAddress(const std::string& url);

 private:
  struct Impl;
  std::shared_ptr<HttpRequest> start(const std::string& url, const std::string* body, const std::string& contentType,
                                     Done done, const HttpOptions& options);
  std::unique_ptr<Impl> impl_;
};

}  // namespace ys
