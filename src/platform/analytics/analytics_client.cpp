/*
 * Queues analytics events as JSON lines and posts them in batches to a collector, keeping a batch
 * queued until the collector has answered for it. add() stamps an event and appendLine() writes it
 * to the newest segment file; head_ holds the unsent lines of the oldest segment, and input()
 * sends from there. takeAnswer() then advances the queue, sets the batch aside or backs off. A
 * worker thread reads segments ahead, deletes them and saves the send position, one job after
 * another in the order posted. Without a data directory head_ is the whole queue.
 */
#include "platform/analytics/analytics_client.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/core/run_options.h"
#include "platform/core/untrusted_json.h"
#include "platform/web/http_client.h"

namespace ys {

using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {
// The variable exists only so that the lambda runs during static initialisation and registers the
// options.
[[maybe_unused]] const bool described = [] {
  RunOptions::describe("analytics.collector", "http(s) address that queued analytics events are POSTed to (none)",
                       [](const std::string& v) {
                         return HttpClient::allowedAddress(v) ? std::string()
                                                              : std::string("expected an http or https address");
                       });
  RunOptions::describe("analytics.batch", "most analytics events sent in one request, 1..1000 (20)",
                       RunOptions::numberIn(1, 1000, true));
  RunOptions::describe("analytics.interval", "seconds between analytics sends, and the first back-off, 0..3600 (5)",
                       RunOptions::numberIn(0, 3600));
  RunOptions::describe("analytics.max-backoff", "longest wait before a failed analytics send is tried again (300)",
                       RunOptions::numberIn(1, 86400));
  RunOptions::describe("analytics.max-queued",
                       "most analytics events kept queued; beyond it the oldest are dropped (200000)",
                       RunOptions::numberIn(1000, 100000000, true));
  return true;
}();

// The switch has no default, so a compiler can warn about a missing enumerator; a value cast from
// outside the enum falls through to "Undefined".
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

// Draws 32 hex digits straight from the random device, so the session differs between runs even
// when the engine's seed is fixed.
std::string randomSession() {
  std::random_device rd;
  std::uniform_int_distribution<int> hexDigit(0, 15);
  std::string s;
  for (int i = 0; i < 32; ++i) s += "0123456789abcdef"[hexDigit(rd)];
  return s;
}

// A segment file's name: ten digits of its sequence number.
bool segmentSeq(const fs::path& p, uint64_t& seq) {
  // Sixteen characters are the ten digits and ".jsonl": "0000000012.jsonl" gives 12, while "sent"
  // and "sent.tmp" are turned down by their length. Ten digits cannot overflow 64 bits.
  const std::string name = p.filename().string();
  if (name.size() != 16 || name.compare(10, 6, ".jsonl") != 0) return false;
  seq = 0;
  for (int i = 0; i < 10; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    seq = seq * 10 + static_cast<uint64_t>(name[i] - '0');
  }
  return true;
}

bool readFile(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  // tellg() gives -1 on failure, which would become a huge size without the lower bound of zero.
  out.resize(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())));
  in.seekg(0);
  in.read(out.data(), static_cast<std::streamsize>(out.size()));
  return true;
}

// Why a queue line cannot be sent (empty: it can).
std::string badLine(std::string_view line) {
  // Depth is checked before the parser sees the line, so a line nested too deeply never gets that
  // far.
  if (jsonNesting(line) > kMaxJsonDepth) return "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
  const size_t first = line.find_first_not_of(" \t\r");
  // The first character is tested because a bare number or an array is valid JSON too, but not an
  // event.
  if (first == std::string_view::npos || line[first] != '{' || !Json::accept(line)) return "not a JSON object";
  return {};
}
}  // namespace

// Files written and deleted off the update thread, in the order asked.
class AnalyticsClient::Worker {
 public:
  // Runs jobs one at a time, which the queue relies on: a deletion posted after a read of the same
  // file cannot overtake it.
  Worker() : thread_([this] { run(); }) {}
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }
  void post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      // Tested on the job list and not on stop_, so the destructor's join waits until the jobs
      // already posted have run.
      if (jobs_.empty()) return;  // stopping, and everything asked is done
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      // The lock is released while a job runs, so post() does not wait for the disk.
      lock.unlock();
      job();
      lock.lock();
    }
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  // Declared last: members are built in this order, and the thread uses all of those above as soon
  // as it starts.
  std::thread thread_;
};

// The answer to the batch on its way, filled by the HTTP client's callback.
struct AnalyticsClient::Answer {
  bool done = false;
  HttpResponse response;
};

AnalyticsClient::AnalyticsClient(Engine& engine) : engine_(engine), session_(randomSession()) {
  collector_ = RunOptions::getString("analytics.collector", "");
  // Clamped here as well as checked in the option's description, so a batch has at least 1 and at
  // most 1000 events.
  batch_ = static_cast<size_t>(std::clamp(RunOptions::getNumber("analytics.batch", 20), 1.0, 1000.0));
  interval_ = std::clamp(RunOptions::getNumber("analytics.interval", 5.0), 0.0, 3600.0);
  maxBackoff_ = std::clamp(RunOptions::getNumber("analytics.max-backoff", 300.0), 1.0, 86400.0);
  maxQueued_ = static_cast<size_t>(std::clamp(RunOptions::getNumber("analytics.max-queued", 200000), 1000.0, 1e8));
  // Jitter spreads clients apart; a deterministic run draws it from its seed.
  jitterRng_.seed(engine.bridge().deterministic() ? engine.options().seed ^ 0x616e616c79746963ull
                                                  : std::random_device{}());
  // Clearing an unusable address means that no HTTP client is fetched below, while events are
  // still queued.
  if (!collector_.empty() && !HttpClient::allowedAddress(collector_)) {
    log::error("analytics.collector '{}' is not an http or https address; events stay queued", collector_);
    collector_.clear();
  }
  if (!collector_.empty()) http_ = &engine.system<HttpClient>();
  const std::string data = RunOptions::getString("data-dir", "");
  if (data.empty()) {
    log::info("analytics: no data directory; events are kept in memory only");
    return;
  }
  // Has to exist before openQueue(), which already posts deletions and the first read to it.
  worker_ = std::make_unique<Worker>();
  dir_ = fs::path(data) / "analytics-queue";
  openQueue();
}

AnalyticsClient::~AnalyticsClient() = default;  // the worker finishes what it was asked first

AnalyticsClient& AnalyticsClient::get() { return Engine::current().system<AnalyticsClient>(); }

// Zero-padded to the form segmentSeq() reads back: 12 becomes "0000000012.jsonl".
fs::path AnalyticsClient::segmentPath(uint64_t seq) const { return dir_ / fmt::format("{:010}.jsonl", seq); }

// Rebuilds the queue from the folder: finds the segments, drops those already delivered, makes the
// newest ready for appending and has the oldest read ahead.
void AnalyticsClient::openQueue() {
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec) {
    log::error("analytics: cannot make '{}' ({}); events are kept in memory only", dir_.string(), ec.message());
    dir_.clear();
    return;
  }
  // Earlier versions of the game kept the queue in one file beside the folder: on the first start
  // with the folder it becomes the oldest segment, so no event queued before the update is lost.
  const fs::path single = dir_.parent_path() / "analytics-queue.jsonl";
  if (fs::exists(single, ec) && !fs::exists(dir_ / "sent", ec) && !fs::exists(segmentPath(0), ec)) {
    fs::rename(single, segmentPath(0), ec);
    if (ec)
      log::error("analytics: cannot move '{}' into the queue folder ({}); it is kept as it is", single.string(),
                 ec.message());
    else
      log::info("analytics: the events queued in '{}' are sent first", single.string());
  }
  std::vector<uint64_t> seqs;
  for (auto& entry : fs::directory_iterator(dir_, ec)) {
    uint64_t seq = 0;
    if (segmentSeq(entry.path(), seq)) seqs.push_back(seq);
  }
  // A directory listing comes in no particular order, and segments must be sent from the lowest
  // number up.
  std::sort(seqs.begin(), seqs.end());
  // Where sending stopped: "SEGMENT LINE".
  uint64_t sentSeq = 0;
  size_t sentLine = 0;
  {
    std::ifstream in(dir_ / "sent");
    // With "3 40" in the file, segments below 3 are deleted and the first 40 lines of segment 3
    // are skipped. Both values are reset on failure because the first may have been read before
    // the second failed.
    if (in && !(in >> sentSeq >> sentLine)) {
      log::error("analytics: '{}' is unreadable; sending starts again from the oldest event", (dir_ / "sent").string());
      sentSeq = 0;
      sentLine = 0;
    }
  }
  for (uint64_t seq : seqs) {
    if (seq < sentSeq) {  // delivered, but the deletion was cut short
      removeSegmentLater(seq);
      continue;
    }
    // Only the newest segment is appended to, so the older ones are counted as full until
    // readHead() learns their real length.
    segments_.push_back({seq, kSegmentEvents});
  }
  if (segments_.empty()) return;
  // The newest segment takes this run's events: its exact length, and a line that a kill cut
  // short is ended so that the next event starts a line of its own.
  Segment& newest = segments_.back();
  std::string text;
  readFile(segmentPath(newest.seq), text);
  newest.lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  out_.open(segmentPath(newest.seq), std::ios::app | std::ios::binary);
  if (!text.empty() && text.back() != '\n') {
    out_ << '\n';
    out_.flush();
    ++newest.lines;
  }
  if (!out_) log::error("analytics: cannot append to '{}'", segmentPath(newest.seq).string());
  // A saved position counts only for the segment it names. If that one was deleted before the new
  // position was written, the next segment starts from its first line.
  headSent_ = segments_.front().seq == sentSeq ? sentLine : 0;
  // The oldest segment is read by the worker; the first send or look at it waits for that.
  prefetchHead(segments_.front().seq, headSent_);
  headPending_ = true;
  // Dropping needs the exact count, so in this case the start does wait for the first read.
  if (queuedCount() > maxQueued_) dropOldest();
}

// One segment file read and checked: its sendable lines from `from` on, the lines set aside
// with why, and its length in lines. Touches nothing else, so the worker can do it ahead.
struct AnalyticsClient::Loaded {
  uint64_t seq = 0;
  bool readable = true;
  size_t lines = 0;
  std::deque<std::string> sendable;
  std::vector<std::pair<size_t, std::string>> whyRejected;  // line number, why
  std::vector<std::string> rejected;
};

// Hands one read over from the worker. It is shared with the job, so a read that is no longer
// wanted can finish after the client has let go of it.
struct AnalyticsClient::Prefetch {
  std::mutex mutex;
  std::condition_variable cv;
  bool ready = false;
  Loaded loaded;
};

namespace {
// Lines are counted from 0 and `from` is the number already sent: with 2, the lines at 0 and 1 are
// counted but not checked. Blank lines count as well, though they are neither sent nor set aside,
// so that positions match the file.
void loadSegment(const fs::path& file, size_t from, AnalyticsClient::Loaded& out) {
  std::string text;
  if (!readFile(file, text)) {
    out.readable = false;
    return;
  }
  size_t number = 0, start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline still counts as one; start then passes the end of the text and
    // the loop stops.
    if (end == std::string::npos) end = text.size();
    if (number >= from) {
      std::string_view line(text.data() + start, end - start);
      if (line.find_first_not_of(" \t\r") != std::string_view::npos) {
        if (std::string why = badLine(line); why.empty()) {
          out.sendable.emplace_back(line);
        } else {
          // Counted from 1 for the log, as editors show it.
          out.whyRejected.emplace_back(number + 1, std::move(why));
          out.rejected.emplace_back(line);
        }
      }
    }
    ++number;
    start = end + 1;
  }
  out.lines = number;
}
}  // namespace

// Reads the oldest segment's lines from headSent_ on (read ahead by the worker when it could
// be); lines that cannot be sent are set aside with a log line.
void AnalyticsClient::readHead() {
  head_.clear();
  headRead_ = headSent_;
  if (segments_.empty()) return;
  Segment& seg = segments_.front();
  const fs::path file = segmentPath(seg.seq);
  headPending_ = false;
  Loaded loaded;
  // A read made ahead is used only if it began at this segment and this line; otherwise the file
  // is read here, on the calling thread.
  if (prefetch_ && prefetchSeq_ == seg.seq && prefetchFrom_ == headSent_) {
    std::unique_lock lock(prefetch_->mutex);
    // Blocks until the worker is done; input() asks headReady() first in a windowed run to avoid
    // that.
    prefetch_->cv.wait(lock, [&] { return prefetch_->ready; });
    loaded = std::move(prefetch_->loaded);
  } else {
    loadSegment(file, headSent_, loaded);
  }
  prefetch_.reset();
  if (!loaded.readable) {
    log::error("analytics: cannot read '{}'; its events are skipped", file.string());
    // Leaves nothing of this segment to count as queued.
    seg.lines = headSent_;
    return;
  }
  for (auto& [line, why] : loaded.whyRejected)
    log::error("analytics: {}:{}: {}, set aside in analytics-queue.rejected", file.string(), line, why);
  head_ = std::move(loaded.sendable);
  seg.lines = loaded.lines;
  // The file line that head_ reaches up to; advance() works back from it to find the send
  // position.
  headRead_ = loaded.lines;
  // A saved position beyond the end of the file is pulled back to its last line.
  headSent_ = std::min(headSent_, loaded.lines);
  if (!loaded.rejected.empty()) {
    worker_->post([side = dir_.parent_path() / "analytics-queue.rejected", lines = std::move(loaded.rejected)] {
      std::ofstream o(side, std::ios::app | std::ios::binary);
      for (auto& r : lines) o << r << '\n';
      o.flush();
      if (!o) log::error("analytics: cannot keep the lines set aside in '{}'", side.string());
    });
  }
  // The next segment, when no more events go into it, is read while this one is sent.
  if (segments_.size() >= 2 && segments_[1].lines >= kSegmentEvents) prefetchHead(segments_[1].seq, 0);
}

void AnalyticsClient::prefetchHead(uint64_t seq, size_t from) {
  prefetch_ = std::make_shared<Prefetch>();
  prefetchSeq_ = seq;
  prefetchFrom_ = from;
  worker_->post([p = prefetch_, file = segmentPath(seq), from] {
    Loaded l;
    // Read into a local object without the lock, so headReady() can look at the flag without
    // waiting for the disk.
    loadSegment(file, from, l);
    std::lock_guard lock(p->mutex);
    p->loaded = std::move(l);
    p->ready = true;
    p->cv.notify_all();
  });
}

void AnalyticsClient::ensureHead() {
  if (headPending_) readHead();
}

bool AnalyticsClient::headReady() const {
  if (!headPending_) return true;
  if (!prefetch_) return false;
  std::lock_guard lock(prefetch_->mutex);
  return prefetch_->ready;
}

// Events of a batch on its way still count, as they stay in head_ until answered. An oldest
// segment of 500 lines with 120 sent counts 380 before it is read; a second segment of 500 makes
// that 880.
size_t AnalyticsClient::queuedCount() const {
  // Until the worker has read the oldest segment, its length stands for its events.
  size_t n = headPending_ && !segments_.empty() ? segments_.front().lines - std::min(headSent_, segments_.front().lines)
                                                : head_.size();
  for (size_t i = 1; i < segments_.size(); ++i) n += segments_[i].lines;
  return n;
}

// Covers the events in head_; those in later segments stay on disk. A line that does not parse
// gives a discarded value instead of an exception.
std::vector<Json> AnalyticsClient::queued() {
  ensureHead();
  std::vector<Json> out;
  for (auto& line : head_) out.push_back(Json::parse(line, nullptr, false));
  return out;
}

double AnalyticsClient::nextSendIn() const { return std::max(0.0, nextSendAt_ - engine_.unscaledTime()); }

// With a data directory the line goes to the newest segment file, and into head_ only when that
// segment is also the oldest. Lines of later segments are read back when their turn comes, which
// keeps a long queue out of memory.
void AnalyticsClient::appendLine(const std::string& line) {
  if (dir_.empty()) {
    head_.push_back(line);
  } else {
    if (segments_.empty() || segments_.back().lines >= kSegmentEvents) {
      // The oldest segment is done with when nothing of it is left to send.
      if (segments_.size() == 1 && head_.empty() && inFlight_ == 0) {
        removeSegmentLater(segments_.front().seq);
        segments_.pop_front();
      }
      const uint64_t seq = segments_.empty() ? 1 : segments_.back().seq + 1;
      out_.close();
      // Removes an error state left by the previous file, so a failed write there does not carry
      // over to the new segment.
      out_.clear();
      out_.open(segmentPath(seq), std::ios::app | std::ios::binary);
      segments_.push_back({seq, 0});
      if (segments_.size() == 1) {
        headSent_ = 0;
        headRead_ = 0;
        savePosition();
      }
    }
    if (segments_.size() == 1) ensureHead();  // the new line follows what the file holds
    out_ << line << '\n';
    // Flushed for each event, so that killing the process does not lose lines still in the
    // stream's buffer.
    out_.flush();
    if (!out_) log::error("analytics: cannot append to '{}'", segmentPath(segments_.back().seq).string());
    if (segments_.size() == 1) {
      head_.push_back(line);
      // The line count is raised only below, hence the 1: with 7 lines in the file, this line is
      // the eighth and headRead_ becomes 8.
      headRead_ = segments_.back().lines + 1;
    }
    ++segments_.back().lines;
  }
  if (queuedCount() > maxQueued_) dropOldest();
}

// Brings the queue back under its limit by giving up the oldest events that are not on their way.
void AnalyticsClient::dropOldest() {
  ensureHead();
  size_t dropped = 0;
  if (dir_.empty()) {
    // The batch on its way is the front of head_, so erasing starts behind it: with 20 in flight,
    // index 20 goes first. The newest event is kept whatever the limit.
    while (queuedCount() > maxQueued_ && head_.size() > inFlight_ + 1) {
      head_.erase(head_.begin() + static_cast<std::ptrdiff_t>(inFlight_));
      ++dropped;
    }
  } else {
    // Whole segments, oldest first; never the one a batch is on its way from.
    while (queuedCount() > maxQueued_ && segments_.size() > 1 && inFlight_ == 0) {
      // Dropping whole segments can take the count well below the limit. The last segment stays,
      // since new events are written to it.
      dropped += head_.size();
      removeSegmentLater(segments_.front().seq);
      segments_.pop_front();
      // Reset before readHead(), which starts reading at this line.
      headSent_ = 0;
      readHead();
    }
    if (dropped) savePosition();
  }
  if (dropped) log::error("analytics: more than {} events were queued; dropped the {} oldest", maxQueued_, dropped);
}

// Done by the worker after the jobs posted before it. If the deletion fails, the next start
// removes the file once the saved position names a later segment.
void AnalyticsClient::removeSegmentLater(uint64_t seq) {
  worker_->post([p = segmentPath(seq)] {
    std::error_code e;
    fs::remove(p, e);
  });
}

void AnalyticsClient::savePosition() {
  // The text is built now, so the job writes the position of this moment even if the queue has
  // moved on when it runs.
  if (dir_.empty() || segments_.empty()) return;
  // A new file renamed over the old: a kill leaves one or the other, never half of one.
  worker_->post([dir = dir_, text = fmt::format("{} {}\n", segments_.front().seq, headSent_)] {
    const fs::path tmp = dir / "sent.tmp";
    {
      std::ofstream o(tmp, std::ios::trunc | std::ios::binary);
      o << text;
      o.flush();
      // A position that could not be written in full does not replace the last good one.
      if (!o) return;
    }
    std::error_code ec;
    fs::rename(tmp, dir / "sent", ec);
  });
}

// The first n queued events have left the queue (delivered, or dead-lettered).
void AnalyticsClient::advance(size_t n) {
  n = std::min(n, head_.size());
  head_.erase(head_.begin(), head_.begin() + static_cast<std::ptrdiff_t>(n));
  if (dir_.empty()) return;
  // What is left in head_ is the end of the file: with 100 lines read, all sendable, and 20 just
  // sent, 80 remain and the position is 20.
  headSent_ = headRead_ - head_.size();
  // A loop, because the next segment may hold no sendable line either.
  while (head_.empty() && segments_.size() > 1) {
    removeSegmentLater(segments_.front().seq);
    segments_.pop_front();
    headSent_ = 0;
    readHead();
  }
  // Saved once, after the last step; a kill before the worker writes it means these events are
  // sent again at the next start.
  savePosition();
}

void AnalyticsClient::add(Json event) {
  // Recorded before the id, session and clock time are added, as these differ from run to run and
  // would make transcripts of the same script differ.
  engine_.transcript().record("analytics", event);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  event["id"] = session_ + "-" + std::to_string(nextEvent_++);
  event["session"] = session_;
  event["client_ts"] = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  appendLine(event.dump());
}

// Sending waits for this call; events added before it are already queued and go out afterwards.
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
  if (!initialized_ || !http_) return;
  // The small margin lets a send happen in the frame where it is due even if the summed frame
  // times fall just short.
  const double now = engine_.unscaledTime() + 1e-9;
  const bool deterministic = engine_.bridge().deterministic();
  if (inFlight_ > 0) {
    // A deterministic run takes the answer at a fixed time after the send, whether the real one
    // came sooner or is still awaited, so the frame does not depend on the network.
    if (deterministic && now < answerAt_) return;
    if (!answer_->done && deterministic) http_->finishNow(request_);
    if (!answer_->done) return;
    takeAnswer();
    return;
  }
  if (now < nextSendAt_) return;
  if (headPending_) {
    if (!deterministic && !headReady()) return;  // a windowed run never waits for the disk
    ensureHead();
  }
  if (head_.empty()) return;
  sendBatch();
}

// Joins the lines as text without parsing them: lines read from disk passed badLine() and new ones
// came from dump(). Two events {"a":1} and {"b":2} give {"events":[{"a":1},{"b":2}]}.
void AnalyticsClient::sendBatch() {
  const size_t n = std::min(batch_, head_.size());
  std::string body = "{\"events\":[";
  for (size_t i = 0; i < n; ++i) {
    if (i) body += ',';
    body += head_[i];
  }
  body += "]}";
  // The events stay at the front of head_ until the answer; only this count marks them as being on
  // their way.
  inFlight_ = n;
  answerAt_ = engine_.unscaledTime() + kAnswerSeconds;
  answer_ = std::make_shared<Answer>();
  HttpOptions options;
  options.maxBytes = kMaxAnswerBytes;
  options.cutOffIsError = false;  // a 2xx with a huge body is still delivery
  request_ = http_->post(
      collector_, std::move(body), "application/json",
      [answer = answer_](const HttpRequest& r) {
        // The callback holds the answer and not the client, so it writes to valid memory even
        // after the client has dropped its own reference.
        answer->response = r.response();
        answer->done = true;
      },
      options);
}

// Gives a factor from 0.5 up to 1, so a jittered wait is never longer than the wait it came from.
double AnalyticsClient::jitter() { return 0.5 + 0.5 * std::uniform_real_distribution<double>(0.0, 1.0)(jitterRng_); }

void AnalyticsClient::takeAnswer() {
  const HttpResponse r = answer_->response;
  const size_t n = inFlight_;
  // Cleared first, because dropOldest() removes no segment while a batch is on its way.
  inFlight_ = 0;
  answer_.reset();
  request_.reset();
  const double now = engine_.unscaledTime();
  const bool answered = r.error.empty() && r.status >= 100;
  if (answered && r.status >= 200 && r.status < 300) {
    advance(n);
    failures_ = 0;
    // A full batch still waiting goes out without the interval, so a long queue empties quickly; a
    // smaller rest waits for more events.
    nextSendAt_ = head_.size() >= batch_ ? now : now + interval_;
  } else if (answered && r.status >= 400 && r.status < 500 && r.status != 408 && r.status != 429) {
    // The collector will never take these: kept aside for a person to look at, not re-sent.
    const fs::path dead = (dir_.empty() ? fs::path(".") : dir_.parent_path()) / "analytics-queue.dead";
    bool kept = dir_.empty();
    if (!dir_.empty()) {
      // Written here and not by the worker, because the events may leave the queue only once the
      // write is known to have worked.
      std::ofstream o(dead, std::ios::app | std::ios::binary);
      for (size_t i = 0; i < n && i < head_.size(); ++i) o << head_[i] << '\n';
      o.flush();
      kept = static_cast<bool>(o);
    }
    if (!kept) {
      log::error(
          "analytics: the collector refused {} events with status {}, and '{}' cannot be written; they stay "
          "queued",
          n, r.status, dead.string());
      // Waits the longest back-off, as sending the same batch sooner would most likely be refused
      // again.
      nextSendAt_ = now + maxBackoff_;
      return;
    }
    log::error("analytics: the collector refused {} events with status {}; moved to analytics-queue.dead", n, r.status);
    advance(n);
    failures_ = 0;
    nextSendAt_ = head_.size() >= batch_ ? now : now + interval_;
  } else {
    ++failures_;
    // Doubles with each failure in a row: at an interval of 5 s the bases are 5, 10, 20 and so on,
    // and the seventh, 320, is cut to the default limit of 300, which jitter turns into 150 to 300
    // s. The bound on the exponent keeps the power from growing without end.
    const double base = interval_ * std::pow(2.0, std::min(failures_ - 1, 30));
    const double wait = std::min(maxBackoff_, base) * jitter();
    std::string why;
    if (!answered)
      why = r.failure.empty() ? r.error : r.failure;
    else if (r.status >= 300 && r.status < 400)
      why = "status " + std::to_string(r.status) + ", a redirect, not followed";
    else
      why = "status " + std::to_string(r.status);
    log::error("analytics: the collector did not take {} events ({}); they stay queued, next try in {:.1f} s", n, why,
               wait);
    nextSendAt_ = now + wait;
  }
  // Segments could not be dropped while the batch was on its way, so the limit is applied now.
  if (queuedCount() > maxQueued_) dropOldest();
}

}  // namespace ys
