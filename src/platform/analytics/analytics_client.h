#pragma once
// The analytics service client: design, progression and ad events, start and end of play.
//
// Contract:
// - Every event is a transcript line of kind "analytics" with the event's fields, and is
//   appended at once to the queue file "analytics-queue.jsonl" in the data directory (run
//   option "data-dir"), one JSON object per line, flushed per line: a killed game loses none.
// - On start-up the queue file is read back; a line that is not a JSON object is reported with
//   the file and line number, moved to "analytics-queue.rejected" beside it, and skipped.
// - With a collector address (run option "analytics.collector", http or https only) and once
//   initialize() has run, queued events are POSTed in batches as {"events": [...]}; they leave
//   the queue only when the collector answers 2xx. A failed send keeps them for a later try.
// - A second initialize() in a run is ignored.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace ys {

enum class ProgressionStatus { Start, Complete, Fail };
enum class AdAction { Clicked, Show, FailedShow, RewardReceived };
enum class AdType { Video, RewardedVideo, Interstitial, Banner };

class HttpClient;

class AnalyticsClient : public EngineSystem {
 public:
  static constexpr SystemPlace kPlace = SystemPlace::Analytics;
  explicit AnalyticsClient(Engine& engine);
  // The client of the current engine, made on first use.
  static AnalyticsClient& get();

  void initialize();
  void addDesignEvent(const std::string& eventId);
  void addProgressionEvent(ProgressionStatus status, const std::string& progression01, const std::string& progression02,
                           int score);
  void addAdEvent(AdAction action, AdType type, const std::string& network, const std::string& placement);
  void endSession();

  bool initialized() const { return initialized_; }
  size_t queuedCount() const { return queue_.size(); }
  const std::vector<nlohmann::json>& queued() const { return queue_; }
  const std::filesystem::path& queueFile() const { return file_; }
  bool sending() const { return inFlight_ > 0; }

  void input() override;

 private:
  void add(nlohmann::json event);
  void loadQueue();
  void rewriteQueue();
  void sendBatch();

  Engine& engine_;
  std::filesystem::path file_;
  std::ofstream out_;
  std::vector<nlohmann::json> queue_;
  bool initialized_ = false;
  std::string collector_;
  size_t batch_ = 20;
  double interval_ = 5.0;
  double nextSendAt_ = 0.0;
  size_t inFlight_ = 0;
  HttpClient* http_ = nullptr;
};

}  // namespace ys
