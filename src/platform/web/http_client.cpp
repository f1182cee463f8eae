/*
 * Runs web requests on libcurl's multi interface, with no thread of its own. A request gets its
 * curl handle when it is started, but is carried forward only by poll, which must be called again
 * and again until it ends. poll then moves the result into the shared HttpRequest and calls done,
 * on the thread that polls. A refused address also ends in poll, by way of the refused list, so
 * start itself does not call back.
 */
#include "platform/web/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "platform/core/web_address.h"

namespace ys {

namespace {
// curl keeps bare pointers into this object (the object itself, errorText, the data of body), so
// it lives behind a unique_ptr and must neither move nor have body changed while the handle lives.
struct Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::shared_ptr<HttpRequest> request;
  HttpClient::Done done;
  std::string body;  // kept alive for the POST
  std::string received;
  size_t maxBytes = 0;
  bool tooLarge = false;
  bool cutOffIsError = true;
  char errorText[CURL_ERROR_SIZE] = {};
};

// Returning fewer bytes than given makes curl abort the transfer. With a limit of 1000 and 900
// received, a chunk of 300 adds 100 and returns 0; a body of exactly 1000 passes.
size_t onData(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // The size limit of curl acts only when the length is known up front: cap here too.
  if (t->received.size() + n > t->maxBytes) {
    t->received.append(data, t->maxBytes - t->received.size());
    t->tooLarge = true;
    return 0;
  }
  t->received.append(data, n);
  return n;
}
}  // namespace

struct HttpClient::Impl {
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers;
  std::vector<std::unique_ptr<Transfer>> refused;  // finished at the next poll
};

HttpClient::HttpClient(Engine&) : impl_(std::make_unique<Impl>()) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  impl_->multi = curl_multi_init();
}

// Requests still under way are dropped without calling done. Each easy handle leaves the multi
// handle before either is freed.
HttpClient::~HttpClient() {
  for (auto& t : impl_->transfers) {
    curl_multi_remove_handle(impl_->multi, t->easy);
    curl_easy_cleanup(t->easy);
    curl_slist_free_all(t->headers);
  }
  curl_multi_cleanup(impl_->multi);
}

bool HttpClient::allowedAddress(const std::string& url) { return isWebAddress(url, AddressUse::Fetch); }

std::shared_ptr<HttpRequest> HttpClient::get(const std::string& url, Done done, HttpOptions options) {
  return start(url, nullptr, {}, std::move(done), options);
}

std::shared_ptr<HttpRequest> HttpClient::post(const std::string& url, std::string body, const std::string& contentType,
                                              Done done, HttpOptions options) {
  return start(url, &body, contentType, std::move(done), options);
}

std::shared_ptr<HttpRequest> HttpClient::start(const std::string& url, const std::string* body,
                                               const std::string& contentType, Done done, const HttpOptions& options) {
  auto t = std::make_unique<Transfer>();
  t->request = std::make_shared<HttpRequest>();
  t->request->url_ = url;
  t->done = std::move(done);
  t->maxBytes = options.maxBytes;
  t->cutOffIsError = options.cutOffIsError;
  auto request = t->request;
  // A refused request has no curl handle, and its address is cut to 200 characters for the
  // messages.
  if (std::string why = checkWebAddress(url, AddressUse::Fetch); !why.empty()) {
    t->request->url_ = url.size() > 200 ? url.substr(0, 200) + "..." : url;
    t->request->response_.error = "refused address '" + t->request->url_ + "': " + why;
    t->request->response_.failure = "refused address: " + why;
    impl_->refused.push_back(std::move(t));
    return request;
  }
  CURL* e = curl_easy_init();
  t->easy = e;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // A post does not follow redirects: a 302 comes back as its response, with that status and no
  // error.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, body ? 0L : 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options.timeoutMs);
  // Gives up after 15 seconds below 1 byte a second, even when the whole timeout is longer.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 15L);
  // A body announced as too large is refused before it comes, unless it is to be cut off.
  if (options.cutOffIsError) curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
  if (body) {
    // curl does not copy POSTFIELDS, and the string behind body is gone once post returns.
    t->body = *body;
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
    if (!contentType.empty()) t->headers = curl_slist_append(t->headers, ("Content-Type: " + contentType).c_str());
  }
  for (auto& h : options.headers) t->headers = curl_slist_append(t->headers, h.c_str());
  if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  curl_multi_add_handle(impl_->multi, e);
  impl_->transfers.push_back(std::move(t));
  return request;
}

void HttpClient::poll() {
  std::vector<std::unique_ptr<Transfer>> finished = std::move(impl_->refused);
  impl_->refused.clear();
  if (!impl_->transfers.empty()) {
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = std::find_if(impl_->transfers.begin(), impl_->transfers.end(),
                             [&](auto& t) { return t->easy == msg->easy_handle; });
      if (it == impl_->transfers.end()) continue;
      Transfer& t = **it;
      // Copy the result before the handle goes.
      HttpResponse& r = t.request->response_;
      // An HTTP status such as 404 is not an error here; only a failed or oversized transfer is.
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
      r.body = std::move(t.received);
      if (msg->data.result == CURLE_FILESIZE_EXCEEDED) t.tooLarge = true;
      // Tested before the result code: a body cut off by onData ends in a curl write error, which
      // must not count as a failure here.
      if (t.tooLarge && !t.cutOffIsError)
        r.truncated = true;
      else if (t.tooLarge)
        r.error = "response from '" + t.request->url_ + "' larger than " + std::to_string(t.maxBytes) + " bytes";
      else if (msg->data.result != CURLE_OK)
        r.error = std::string(t.errorText[0] ? t.errorText : curl_easy_strerror(msg->data.result)) + " (" +
                  t.request->url_ + ")";
      if (!r.error.empty())
        r.failure = t.tooLarge ? "response larger than " + std::to_string(t.maxBytes) + " bytes"
                               : curl_easy_strerror(msg->data.result);
      // msg is not valid after this call, so its result is read above.
      curl_multi_remove_handle(impl_->multi, t.easy);
      curl_easy_cleanup(t.easy);
      curl_slist_free_all(t.headers);
      t.easy = nullptr;
      t.headers = nullptr;
      finished.push_back(std::move(*it));
      impl_->transfers.erase(it);
    }
  }
  // Callbacks come last, when the lists are settled and finished is local, so done may start
  // requests or poll again.
  for (auto& t : finished) {
    t->request->done_ = true;
    if (t->done) Engine::guarded(nullptr, "web request " + t->request->url_, [&] { t->done(*t->request); });
  }
}

// Blocks the caller, and done of other requests may run meanwhile. Each round waits at most 20 ms
// for network activity.
void HttpClient::finishNow(const std::shared_ptr<HttpRequest>& request) {
  while (request && !request->isDone()) {
    poll();
    if (request->isDone() || impl_->transfers.empty()) break;
    curl_multi_poll(impl_->multi, nullptr, 0, 20, nullptr);
  }
  if (request && !request->isDone()) poll();  // a refused address finishes at the next poll
}

// Refused ones count too, as they still have to pass through poll.
size_t HttpClient::activeCount() const { return impl_->transfers.size() + impl_->refused.size(); }

}  // namespace ys
