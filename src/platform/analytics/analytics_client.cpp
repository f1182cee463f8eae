#include "platform/analytics/analytics_client.h"

#include <system_error>

#include "platform/core/run_options.h"
#include "platform/web/http_client.h"

namespace ys {

using Json = nlohmann::json;

namespace {
[[maybe_unused]] const bool described = [] {
  RunOptions::describe("analytics.collector", "http(s) address that queued analytics events are POSTed to (none)");
  RunOptions::describe("analytics.batch", "most analytics events sent in one request (20)");
  RunOptions::describe("analytics.interval", "seconds between analytics sends, and before a retry (5)");
  return true;
}();

const char* statusName(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Start:
      return "Start";
    case ProgressionStatus::Complete:
      return "Complete";
    case ProgressionStatus::Fail:
      return "Fail";
  }
  return "Undefined";
}

const char* actionName(AdAction a) {
  switch (a) {
    case AdAction::Clicked:
      return "Clicked";
    case AdAction::Show:
      return "Show";
    case AdAction::FailedShow:
      return "FailedShow";
    case AdAction::RewardReceived:
      return "RewardReceived";
  }
  return "Undefined";
}

const char* typeName(AdType t) {
  switch (t) {
    case AdType::Video:
      return "Video";
    case AdType::RewardedVideo:
      return "RewardedVideo";
    case AdType::Interstitial:
      return "Interstitial";
    case AdType::Banner:
      return "Banner";
  }
  return "Undefined";
}
}  // namespace

AnalyticsClient::AnalyticsClient(Engine& engine) : engine_(engine) {
  collector_ = RunOptions::getString("analytics.collector", "");
  batch_ = static_cast<size_t>(std::max(1.0, RunOptions::getNumber("analytics.batch", 20)));
  interval_ = std::max(0.0, RunOptions::getNumber("analytics.interval", 5.0));
  if (!collector_.empty() && !HttpClient::allowedAddress(collector_)) {
    log::error("analytics.collector '{}' is not an http or https address; events stay queued", collector_);
    collector_.clear();
  }
  if (!collector_.empty()) http_ = &engine.system<HttpClient>();
  const std::string dir = RunOptions::getString("data-dir", "");
  if (dir.empty()) {
    log::info("analytics: no data directory; events are kept in memory only");
    return;
  }
  file_ = std::filesystem::path(dir) / "analytics-queue.jsonl";
  loadQueue();
  if (!out_.is_open()) out_.open(file_, std::ios::app);  // a rewrite while loading opened it already
  if (!out_) log::error("analytics: cannot append to '{}'; events are kept in memory only", file_.string());
}

AnalyticsClient& AnalyticsClient::get() { return Engine::current().system<AnalyticsClient>(); }

void AnalyticsClient::loadQueue() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  std::vector<std::string> rejected;
  std::string line;
  size_t number = 0;
  bool cleanEnd = true;
  while (std::getline(in, line)) {
    ++number;
    cleanEnd = !in.eof();  // the last line of a killed write has no newline
    if (line.empty()) continue;
    Json event = Json::parse(line, nullptr, false);
    if (event.is_discarded() || !event.is_object()) {
      log::error("analytics: {}:{}: not an event, skipped and kept in analytics-queue.rejected", file_.string(),
                 number);
      rejected.push_back(line);
      continue;
    }
    queue_.push_back(std::move(event));
  }
  in.close();
  if (!rejected.empty()) {
    std::ofstream side(file_.parent_path() / "analytics-queue.rejected", std::ios::app);
    for (auto& r : rejected) side << r << '\n';
    side.flush();
    if (!side) {
      log::error("analytics: cannot keep the rejected lines of '{}'; the queue file stays as it is", file_.string());
      return;
    }
  }
  if (!rejected.empty() || !cleanEnd) rewriteQueue();
}

void AnalyticsClient::rewriteQueue() {
  if (file_.empty()) return;
  // A new file renamed over the old: a kill leaves one or the other, never half of one.
  const std::filesystem::path tmp = file_.string() + ".tmp";
  {
    std::ofstream o(tmp, std::ios::trunc);
    for (auto& e : queue_) o << e.dump() << '\n';
    o.flush();
    if (!o) {
      log::error("analytics: cannot write '{}'; the queue file stays as it is", tmp.string());
      return;
    }
  }
  if (out_.is_open()) out_.close();
  std::error_code ec;
  std::filesystem::rename(tmp, file_, ec);
  if (ec) log::error("analytics: cannot replace '{}': {}", file_.string(), ec.message());
  out_.clear();  // closing a stream that was never open leaves it failed
  out_.open(file_, std::ios::app);
}

void AnalyticsClient::add(Json event) {
  engine_.transcript().record("analytics", event);
  if (out_.is_open()) {
    out_ << event.dump() << '\n';
    out_.flush();
    if (!out_) log::error("analytics: cannot append to '{}'", file_.string());
  }
  queue_.push_back(std::move(event));
}

void AnalyticsClient::initialize() {
  if (initialized_) return;
  initialized_ = true;
  add({{"category", "user"}});
}

void AnalyticsClient::addDesignEvent(const std::string& eventId) {
  add({{"category", "design"}, {"event_id", eventId}});
}

void AnalyticsClient::addProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                          const std::string& progression02, int score) {
  add({{"category", "progression"},
       {"event_status", statusName(status)},
       {"progression01", progression01},
       {"progression02", progression02},
       {"score", score}});
}

void AnalyticsClient::addAdEvent(AdAction action, AdType type, const std::string& network,
                                 const std::string& placement) {
  add({{"category", "ad"},
       {"action", actionName(action)},
       {"ad_type", typeName(type)},
       {"ad_sdk_name", network},
       {"ad_placement", placement}});
}

void AnalyticsClient::endSession() { add({{"category", "session_end"}}); }

void AnalyticsClient::input() {
  if (!initialized_ || !http_ || inFlight_ || queue_.empty()) return;
  if (engine_.unscaledTime() + 1e-9 < nextSendAt_) return;
  sendBatch();
}

void AnalyticsClient::sendBatch() {
  const size_t n = std::min(batch_, queue_.size());
  Json body = {{"events", Json::array()}};
  for (size_t i = 0; i < n; ++i) body["events"].push_back(queue_[i]);
  inFlight_ = n;
  http_->post(collector_, body.dump(), "application/json", [this](const HttpRequest& r) {
    const size_t sent = inFlight_;
    inFlight_ = 0;
    if (!r.response().ok()) {
      log::error("analytics: the collector did not take {} events ({}); they stay queued", sent,
                 r.response().error.empty() ? "status " + std::to_string(r.response().status) : r.response().error);
      nextSendAt_ = engine_.unscaledTime() + interval_;
      return;
    }
    // Events added while the batch was on its way sit after it.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(std::min(sent, queue_.size())));
    rewriteQueue();
    nextSendAt_ = queue_.size() >= batch_ ? engine_.unscaledTime() : engine_.unscaledTime() + interval_;
  });
}

}  // namespace ys
