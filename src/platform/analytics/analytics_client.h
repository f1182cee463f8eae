#pragma once
// The analytics service client: design, progression and ad events, start and end of play.
//
// Contract:
// - Every event is a transcript line of kind "analytics" with the event's fields as the game
//   gave them. On disk and on the wire it also carries "id" (unique: the session and a
//   number), "session" (random per run) and "client_ts" (milliseconds since 1970 on this
//   device), so a collector can drop a batch it has already taken.
// - Events are appended at once, flushed per line, to segment files in the folder
//   "analytics-queue" of the data directory (run option "data-dir"), kSegmentEvents lines
//   each; "analytics-queue/sent" keeps the first line not yet delivered. A killed game loses
//   none; at worst the batch it was sending is sent again with the same ids.
// - Lines are read back when their segment's turn comes, by the worker thread ahead of time
//   (at start-up only the newest segment is read on the update thread, to count it). A line
//   that is not a JSON object, or nests deeper than 64 levels, is set aside in
//   "analytics-queue.rejected" with a log line naming the file and line.
// - More than "analytics.max-queued" events (200000) drops the oldest segments, with a log
//   line counting the events dropped.
// - With a collector (run option "analytics.collector", http or https) and once initialize()
//   has run, events are POSTed in batches as {"events": [...]}. Redirects are not followed.
//   Only a 2xx from the collector is delivery (its body is read up to 4 KB); a 4xx other
//   than 408 and 429 moves the batch to "analytics-queue.dead" with a log line; anything else
//   (5xx, 408, 429, 3xx, a network error) keeps it and tries again after a back-off that
//   doubles from "analytics.interval" up to "analytics.max-backoff", with jitter.
// - In a deterministic (headless) run the answer is taken exactly kAnswerSeconds of unscaled
//   time after the send, waiting for it when it is late, so the log lines it gives land on
//   the same frames in every run with the same seed and script.
// - Finished segments are deleted on a worker thread; the update thread never rewrites the
//   queue.
// - A second initialize() in a run is ignored.
// Main thread only.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace ys {

enum class ProgressionStatus { Start, Complete, Fail };
enum class AdAction { Clicked, Show, FailedShow, RewardReceived };
enum class AdType { Video, RewardedVideo, Interstitial, Banner };

class HttpClient;
class HttpRequest;

class AnalyticsClient : public EngineSystem {
 public:
  static constexpr SystemPlace kPlace = SystemPlace::Analytics;
  static constexpr size_t kSegmentEvents = 1000;
  static constexpr double kAnswerSeconds = 1.0;
  static constexpr size_t kMaxAnswerBytes = 4096;

  explicit AnalyticsClient(Engine& engine);
  ~AnalyticsClient() override;
  // The client of the current engine, made on first use.
  static AnalyticsClient& get();

  void initialize();
  void addDesignEvent(const std::string& eventId);
  void addProgressionEvent(ProgressionStatus status, const std::string& progression01, const std::string& progression02,
                           int score);
  void addAdEvent(AdAction action, AdType type, const std::string& network, const std::string& placement);
  void endSession();

  bool initialized() const { return initialized_; }
  // Events not yet delivered (or dead-lettered), this run's and earlier runs'. Until the
  // oldest segment has been read (by the first send, or queued()) its lines count as events.
  size_t queuedCount() const;
  // The queued events of the oldest segment, as they go on the wire.
  std::vector<nlohmann::json> queued();
  const std::filesystem::path& queueDir() const { return dir_; }
  const std::string& sessionId() const { return session_; }
  bool sending() const { return inFlight_ > 0; }
  // Consecutive failed sends, and seconds until the next try.
  int failures() const { return failures_; }
  double nextSendIn() const;

  void input() override;

 private:
  struct Segment {
    uint64_t seq;
    size_t lines;  // lines written to it (the last one of a killed write included)
  };
  struct Answer;
  struct Prefetch;
  class Worker;

 public:
  struct Loaded;

 private:
  void add(nlohmann::json event);
  void openQueue();
  void readHead();
  void prefetchHead(uint64_t seq, size_t from);
  void ensureHead();
  bool headReady() const;
  std::filesystem::path segmentPath(uint64_t seq) const;
  void removeSegmentLater(uint64_t seq);  // deleted by the worker, after what it was asked first
  void appendLine(const std::string& line);
  void sendBatch();
  void takeAnswer();
  void advance(size_t n);
  void savePosition();
  void dropOldest();
  double jitter();

  Engine& engine_;
  std::filesystem::path dir_;  // empty: events are kept in memory only
  std::ofstream out_;
  std::deque<Segment> segments_;  // oldest first; the last takes new events
  size_t headSent_ = 0;           // lines of the oldest segment delivered (or set aside)
  std::deque<std::string> head_;  // the oldest segment's lines from headSent_ on, read
  size_t headRead_ = 0;           // lines of the oldest segment read into head_ (or set aside)
  size_t maxQueued_ = 200000;
  uint64_t nextEvent_ = 1;
  std::string session_;
  bool initialized_ = false;
  std::string collector_;
  size_t batch_ = 20;
  double interval_ = 5.0;
  double maxBackoff_ = 300.0;
  double nextSendAt_ = 0.0;
  size_t inFlight_ = 0;
  double answerAt_ = 0.0;
  int failures_ = 0;
  std::shared_ptr<Answer> answer_;
  std::shared_ptr<HttpRequest> request_;
  HttpClient* http_ = nullptr;
  std::mt19937_64 jitterRng_;
  std::shared_ptr<Prefetch> prefetch_;  // the next segment, being read by the worker
  uint64_t prefetchSeq_ = 0;
  size_t prefetchFrom_ = 0;
  bool headPending_ = false;  // the oldest segment is still being read
  std::unique_ptr<Worker> worker_;
};

}  // namespace ys
