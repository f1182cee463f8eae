/*
 * Tests the analytics client from the event call to delivery, with real files on disk and a local
 * HTTP server as the collector. An event is written to a segment file at once, waits in the queue
 * until the client is started, and leaves it when a batch is accepted, refused for good or dropped
 * by the cap. Destroying an engine without quitting and making another on the same data directory
 * plays a kill and restart. The collector counts events by id, which separates loss from double
 * delivery. Starting the client queues one event of its own, so many totals are one higher than
 * the events a test adds.
 */
#include "platform/analytics/analytics_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/core/run_options.h"
#include "support/hostile_http_server.h"
#include "support/test_support.h"

namespace ys {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test::framesUntil;
using test::HostileHttpServer;

// A last line without a newline still counts as a line, and a file that cannot be opened gives an
// empty list.
std::vector<std::string> fileLines(const fs::path& f) {
  std::ifstream in(f);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A collector that answers with the status it is told and counts what it took by event id.
class Collector {
 public:
  // The handler takes the lock because the test changes the answer and reads the counts while the
  // server is at work. A body that is not JSON parses to a discarded value instead of throwing, so
  // it counts no events.
  Collector()
      : server_([this](const HostileHttpServer::Request& r) {
          std::lock_guard lock(mutex_);
          HostileHttpServer::Reply reply{status_, body_};
          if (status_ >= 300 && status_ < 400) reply.headers.push_back({"Location", "/elsewhere"});
          Json batch = Json::parse(r.body, nullptr, false);
          if (r.path == "/collect" && batch.contains("events"))
            for (auto& e : batch["events"]) {
              // Counted whatever the answer, whereas taken_ grows only on a 2xx. The difference
              // shows events that were sent but not accepted.
              ++seen_[e.value("id", "")];
              if (status_ >= 200 && status_ < 300) ++taken_[e.value("id", "")];
            }
          return reply;
        }) {}
  void answer(int status, std::string body = "ok") {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }
  std::string url() const { return server_.url("/collect"); }
  size_t requests() const { return server_.requestCount(); }
  size_t paths(const std::string& p) const {
    size_t n = 0;
    for (auto& r : server_.requests()) n += r.path == p;
    return n;
  }
  // Events taken (2xx) at least once, and the extra copies taken of them.
  size_t delivered() const {
    std::lock_guard lock(mutex_);
    return taken_.size();
  }
  // An id taken three times adds 2, an id taken once adds 0.
  size_t duplicated() const {
    std::lock_guard lock(mutex_);
    size_t d = 0;
    for (auto& [id, n] : taken_) d += n - 1;
    return d;
  }
  size_t seen() const {
    std::lock_guard lock(mutex_);
    return seen_.size();
  }

 private:
  mutable std::mutex mutex_;
  int status_ = 200;
  std::string body_ = "ok";
  std::map<std::string, int> seen_, taken_;
  // Declared last, so it is built after the lock and maps its handler uses and destroyed before
  // them.
  HostileHttpServer server_;
};

// The data directory belongs to the test and not to an engine, so what one engine leaves on disk
// is there for the next.
class AnalyticsQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test::freshTestDir("ys-analytics");
    RunOptions::clear();
    RunOptions::set("data-dir", dir.string());
  }
  void TearDown() override {
    RunOptions::clear();
    fs::remove_all(dir);
  }
  // The number is padded to ten digits: segment(1) is 0000000001.jsonl.
  fs::path segment(int seq) const { return dir / "analytics-queue" / fmt::format("{:010}.jsonl", seq); }
  // Counts by extension, so other files in the directory do not matter. The directory must exist,
  // or the iterator throws.
  size_t segmentFiles() const {
    size_t n = 0;
    for (auto& e : fs::directory_iterator(dir / "analytics-queue")) n += e.path().extension() == ".jsonl";
    return n;
  }
  // Called before the engine is made. The interval is in seconds, and 0 leaves no pause between
  // batches.
  void collectAt(const Collector& c, const char* batch, const char* interval) {
    RunOptions::set("analytics.collector", c.url());
    RunOptions::set("analytics.batch", batch);
    RunOptions::set("analytics.interval", interval);
  }
  // For tests that wait on real answers or real back-off times instead of the fixed clock.
  static EngineOptions realTime() {
    EngineOptions o;
    o.deterministic = false;
    return o;
  }
  fs::path dir;
};

// The first engine goes away without a quit, so whatever the second one finds must have been on
// disk already. It must find all three events in order with their ids unchanged, under a new
// session id.
TEST_F(AnalyticsQueue, EveryEventIsOnDiskAtOnceWithItsIdAndComesBackAfterAKill) {
  std::string firstSession;
  std::vector<std::string> ids;
  {
    Engine e;
    e.transcript().keepInMemory(true);
    auto& c = e.system<AnalyticsClient>();
    c.addProgressionEvent(ProgressionStatus::Start, "LevelStart", "Level", 3);
    c.addDesignEvent("LevelStart:levelNumber:3");
    auto lines = fileLines(segment(1));
    ASSERT_EQ(lines.size(), 2u) << "written before the next frame";
    c.addAdEvent(AdAction::Show, AdType::Interstitial, "primary", "pause");
    firstSession = c.sessionId();
    for (auto& l : fileLines(segment(1))) {
      Json j = Json::parse(l);
      EXPECT_EQ(j["session"], firstSession);
      // A time in seconds is about a thousand times smaller and would fail this bound.
      EXPECT_GT(j["client_ts"].get<int64_t>(), 1'600'000'000'000) << "milliseconds since 1970";
      ids.push_back(j["id"]);
    }
    auto t = e.transcript().linesOf("analytics");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1]["event_id"], "LevelStart:levelNumber:3");
    EXPECT_FALSE(t[1].contains("id")) << "the transcript shows the event as the game sent it";
  }  // no quit: the game was killed
  Engine e;
  auto& c = e.system<AnalyticsClient>();
  ASSERT_EQ(c.queuedCount(), 3u);
  auto q = c.queued();
  EXPECT_EQ(q[0]["score"], 3);
  EXPECT_EQ(q[2]["ad_placement"], "pause");
  EXPECT_EQ(q[2]["id"], ids[2]);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 3u);
  EXPECT_NE(c.sessionId(), firstSession);
  c.addDesignEvent("x:y:1");
  EXPECT_EQ(fileLines(segment(1)).size(), 4u) << "the newest segment takes the new run's events";
}

TEST_F(AnalyticsQueue, LinesThatAreNoEventsAreSetAsideWithTheirLine) {
  fs::create_directories(dir / "analytics-queue");
  // Valid JSON, but nested 70000 deep: a parser that recurses for each bracket could run out of
  // stack.
  const std::string deep = "{\"category\":\"design\",\"x\":" + std::string(70000, '[') + std::string(70000, ']') + "}";
  {
    // The inner block closes the file, so its content is complete on disk before an engine reads
    // it.
    std::ofstream out(segment(1));
    out << "{\"category\":\"design\",\"event_id\":\"a:b:1\"}\n"
        << "{broken\n"
        << "[1,2]\n"
        << deep << "\n"
        << "{\"category\":\"design\",\"event_id\":\"c:d:2\"}\n"
        << "{\"category\":\"des";  // the write a kill cut short
  }
  test::LogCapture logs;
  // The first run finds the two good events and adds a third, so the second finds three. The bad
  // lines stay in the segment and are reported again, which makes two errors for each.
  for (int run = 0; run < 2; ++run) {  // the deep line does not crash-loop the game
    Engine e;
    auto& c = e.system<AnalyticsClient>();
    EXPECT_EQ(c.queued()[1]["event_id"], "c:d:2");
    ASSERT_EQ(c.queuedCount(), run == 0 ? 2u : 3u);
    if (run == 0) c.addDesignEvent("e:f:3");
  }
  for (const char* where :
       {"0000000001.jsonl:2: not a JSON object", "0000000001.jsonl:3: not a JSON object",
        "0000000001.jsonl:4: nested deeper than 64 levels", "0000000001.jsonl:6: not a JSON object"})
    EXPECT_EQ(logs.countErrors(where), 2u) << where << " (said at each start: nothing is rewritten)";
  auto rejected = fileLines(dir / "analytics-queue.rejected");
  ASSERT_GE(rejected.size(), 4u);
  EXPECT_EQ(rejected[0], "{broken");
  EXPECT_EQ(rejected[2], deep);
  EXPECT_EQ(rejected[3], "{\"category\":\"des");
  auto lines = fileLines(segment(1));
  // Six lines were written and one event added. Had the cut line not been ended first, the new
  // event would have been glued to it and both lost.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_TRUE(Json::parse(lines[6], nullptr, false).is_object()) << "the cut line was ended before the new event";
}

// Two design events and the start's own make three, which at two per batch takes two requests. The
// second initialize must not add another start event, or four would be delivered.
TEST_F(AnalyticsQueue, SendsInBatchesOnceStartedAndForgetsOnlyWhatWasTaken) {
  Collector collector;
  collectAt(collector, "2", "0");
  {
    Engine e;
    auto& c = e.system<AnalyticsClient>();
    c.addDesignEvent("LevelStart:levelNumber:1");
    c.addDesignEvent("LevelFail:levelNumber:1");
    test::runFrames(e, 10);
    EXPECT_EQ(collector.requests(), 0u) << "nothing leaves before the client is started";
    c.initialize();
    c.initialize();  // a second start is ignored
    ASSERT_TRUE(framesUntil(e, [&] { return c.queuedCount() == 0; }));
    EXPECT_EQ(collector.requests(), 2u);
    EXPECT_EQ(collector.delivered(), 3u);
    EXPECT_EQ(collector.duplicated(), 0u);
    e.frame(Engine::kFixedDelta);
  }
  // Nothing is sent twice after a clean restart (the first run has quit: its disk work is done).
  Engine e2;
  EXPECT_EQ(e2.system<AnalyticsClient>().queuedCount(), 0u);
}

TEST_F(AnalyticsQueue, AQueueKeptInOneFileByAnEarlierVersionIsSentFirst) {
  {
    std::ofstream old(dir / "analytics-queue.jsonl");
    // The pieces join to lines such as {"id": "old-1", "category": "design"}.
    for (int i = 1; i <= 3; ++i) old << R"({"id": "old-)" << i << R"(", "category": "design"})" << '\n';
  }
  Collector collector;
  collectAt(collector, "10", "0");
  Engine e;
  auto& c = e.system<AnalyticsClient>();
  // The old file's events are in the queue as soon as the client exists, and the file is gone, so
  // a later start cannot load them twice.
  EXPECT_EQ(c.queuedCount(), 3u);
  EXPECT_FALSE(fs::exists(dir / "analytics-queue.jsonl"));
  c.addDesignEvent("LevelStart:levelNumber:1");
  c.initialize();
  ASSERT_TRUE(framesUntil(e, [&] { return c.queuedCount() == 0; }));
  EXPECT_EQ(collector.delivered(), 5u) << "the three kept, this run's event and the start's own";
  EXPECT_EQ(collector.duplicated(), 0u);
}

// 104 design events plus the start's own are 105. After each redirect status the queue must still
// hold them all, and a final 200 delivers each exactly once.
TEST_F(AnalyticsQueue, ARedirectIsNotDeliveryAndIsNotFollowed) {
  Collector collector;
  collectAt(collector, "20", "0.1");
  test::LogCapture logs;
  Engine e(realTime());
  auto& c = e.system<AnalyticsClient>();
  c.initialize();
  // The level numbers repeat from 1 to 8, so event_id is not unique here. The collector tells
  // events apart by id.
  for (int i = 0; i < 104; ++i) c.addDesignEvent("LevelStart:levelNumber:" + std::to_string(i % 8 + 1));
  for (int status : {301, 302, 303, 307, 308}) {
    collector.answer(status);
    const size_t before = collector.requests();
    // Both conditions are needed: sending is also false before the request goes out, and the
    // request count rises before the answer is handled.
    ASSERT_TRUE(framesUntil(e, [&] { return collector.requests() > before && !c.sending(); })) << status;
    EXPECT_EQ(c.queuedCount(), 105u) << status;
  }
  EXPECT_EQ(collector.paths("/elsewhere"), 0u) << "the batch never went to the redirect target";
  EXPECT_EQ(collector.delivered(), 0u);
  EXPECT_GE(logs.countErrors("a redirect, not followed"), 5u);
  collector.answer(200);
  ASSERT_TRUE(framesUntil(e, [&] { return c.queuedCount() == 0; }));
  EXPECT_EQ(collector.delivered(), 105u);
  EXPECT_EQ(collector.duplicated(), 0u);
}

// Seven events at five per batch: the start event and the first four design events are refused
// with 400 and moved out of the queue. The other two then go through, so a bad batch does not
// block what follows it.
TEST_F(AnalyticsQueue, ARefusedBatchGoesToTheDeadLettersOnce) {
  Collector collector;
  collector.answer(400, "bad batch");
  collectAt(collector, "5", "0");
  test::LogCapture logs;
  Engine e(realTime());
  auto& c = e.system<AnalyticsClient>();
  c.initialize();
  for (int i = 0; i < 6; ++i) c.addDesignEvent("d:e:" + std::to_string(i));
  ASSERT_TRUE(framesUntil(e, [&] { return collector.requests() == 1 && !c.sending(); }));
  collector.answer(200);
  ASSERT_TRUE(framesUntil(e, [&] { return c.queuedCount() == 0; }));
  // Gives a wrongly repeated batch the chance to show up in the request count.
  test::runFrames(e, 20);
  EXPECT_EQ(collector.requests(), 2u) << "the refused batch is not sent again";
  EXPECT_EQ(collector.seen(), 7u);
  EXPECT_EQ(collector.delivered(), 2u);
  auto dead = fileLines(dir / "analytics-queue.dead");
  ASSERT_EQ(dead.size(), 5u) << "dead-lettered";
  EXPECT_EQ(Json::parse(dead[0])["category"], "user");
  EXPECT_EQ(logs.countErrors("refused 5 events with status 400; moved to analytics-queue.dead"), 1u);
}

// 408 and 429 count as passing failures here along with the 5xx answers: the event stays queued
// and the wait grows, where a 400 would have moved it to the dead letters.
TEST_F(AnalyticsQueue, ServerErrorsBackOffDoublingUpToACap) {
  Collector collector;
  collector.answer(503);
  collectAt(collector, "20", "0.05");
  RunOptions::set("analytics.max-backoff", "1");
  Engine e(realTime());
  auto& c = e.system<AnalyticsClient>();
  c.initialize();
  std::vector<double> waits;
  for (int status : {503, 429, 408, 500, 503, 500, 502}) {
    collector.answer(status);
    const int before = c.failures();
    ASSERT_TRUE(framesUntil(e, [&] { return c.failures() > before && !c.sending(); })) << status;
    waits.push_back(c.nextSendIn());
  }
  EXPECT_EQ(c.failures(), 7);
  EXPECT_EQ(c.queuedCount(), 1u);
  // 0.05 s doubling, each drawn between half and all of it: 0.05, 0.1, 0.2, 0.4, 0.8, then 1.
  for (size_t i = 0; i < waits.size(); ++i) {
    // For i = 4 this is 0.05 x 16 = 0.8; for i = 5 it would be 1.6 and is held at 1. The lower
    // bound is loose by 0.05 s because part of the wait may have passed before it is read.
    const double full = std::min(1.0, 0.05 * std::pow(2.0, static_cast<double>(i)));
    EXPECT_LE(waits[i], full + 0.02) << i;
    EXPECT_GE(waits[i], full / 2 - 0.05) << i;
  }
  // A 204 has no body but is still a success: it empties the queue and sets the failure count back
  // to 0.
  collector.answer(204);
  ASSERT_TRUE(framesUntil(e, [&] { return c.queuedCount() == 0; }));
  EXPECT_EQ(c.failures(), 0);
}

TEST_F(AnalyticsQueue, AHugeAnswerIsStillDelivery) {
  Collector collector;
  // 20 << 20 is 20,971,520 bytes. Delivery is judged by the status, so the size of the body must
  // not turn a 200 into a failure and a second send.
  collector.answer(200, std::string(20 << 20, 'x'));
  collectAt(collector, "20", "0");
  Engine e(realTime());
  auto& c = e.system<AnalyticsClient>();
  c.initialize();
  c.addDesignEvent("a:b:1");
  ASSERT_TRUE(framesUntil(e, [&] { return c.queuedCount() == 0; }));
  EXPECT_EQ(collector.delivered(), 2u);
  EXPECT_EQ(collector.requests(), 1u);
}

// 24 events and the start's own are 25. One batch of 10 is confirmed, leaving 15, and the second
// is accepted by the collector but not yet confirmed when the engine goes. The next run sends
// those 15 and its own start event: 25 + 1 = 26 distinct ids, with the 10 unconfirmed ones taken
// twice.
TEST_F(AnalyticsQueue, AKillWhileSendingResendsTheSameIdsAndNothingElse) {
  Collector collector;
  collectAt(collector, "10", "0");
  {
    Engine e;  // deterministic: the answer is taken 1 s after the send
    auto& c = e.system<AnalyticsClient>();
    c.initialize();
    for (int i = 0; i < 24; ++i) c.addDesignEvent("k:i:" + std::to_string(i));
    ASSERT_TRUE(framesUntil(e, [&] { return c.queuedCount() == 15u; })) << "one batch delivered";
    ASSERT_TRUE(framesUntil(e, [&] { return collector.requests() == 2u; }));
    EXPECT_TRUE(c.sending());
  }  // killed with the second batch taken by the collector but its answer not yet seen
  Engine e;
  auto& c = e.system<AnalyticsClient>();
  EXPECT_EQ(c.queuedCount(), 15u);
  c.initialize();
  ASSERT_TRUE(framesUntil(e, [&] { return c.queuedCount() == 0; }));
  EXPECT_EQ(collector.delivered(), 26u) << "every event of both runs, the second run's start included";
  EXPECT_EQ(collector.duplicated(), 10u) << "exactly the batch on its way, with the same ids";
}

// The retry waits are drawn at random, yet two runs must give the same transcript, log lines
// included. So neither the draws nor the moment an answer is handled may depend on real time.
TEST_F(AnalyticsQueue, AnErroringCollectorGivesTheSameTranscriptEveryRun) {
  Collector collector;
  collector.answer(500);
  collectAt(collector, "3", "0.5");
  std::vector<std::string> runs;
  for (int run = 0; run < 2; ++run) {
    // Events left unsent by the first run would otherwise be loaded by the second and change its
    // transcript.
    fs::remove_all(dir / "analytics-queue");
    Engine e;
    e.transcript().keepInMemory(true);
    test::LogCapture logs;
    // Log lines go into the transcript as the game's runner puts them there.
    const int listener = log::addListener([&e](log::Level level, std::string_view text) {
      e.transcript().record("log",
                            {{"level", level == log::Level::Error ? "error" : "info"}, {"text", std::string(text)}});
    });
    auto& c = e.system<AnalyticsClient>();
    c.initialize();
    std::string all;
    for (int f = 0; f < 600; ++f) {
      // Adds an event at frames 0, 50 and so on up to 550, twelve in all.
      if (f % 50 == 0) c.addDesignEvent("t:f:" + std::to_string(f));
      e.frame(Engine::kFixedDelta);
    }
    // The listener holds the engine by reference, so it is removed before the engine goes out of
    // scope.
    log::removeListener(listener);
    for (auto& l : e.transcript().lines()) all += l.dump() + "\n";
    EXPECT_GE(logs.countErrors("status 500"), 3u);
    runs.push_back(all);
  }
  // Proves that the failures reached the transcript, so the comparison covers them.
  EXPECT_NE(runs[0].find("status 500"), std::string::npos);
  EXPECT_EQ(runs[0], runs[1]);
}

// Event 1001 goes over the cap and the oldest 1000 are dropped, leaving one. Event 2001 does the
// same again, and the remaining 499 bring the queue to 500, with cap:e:2000 in front.
TEST_F(AnalyticsQueue, SegmentsGoOnceSentAndTheOldestGoBeyondTheCap) {
  RunOptions::set("analytics.max-queued", "1000");
  test::LogCapture logs;
  {
    Engine e;
    auto& c = e.system<AnalyticsClient>();
    for (int i = 0; i < 2500; ++i) c.addDesignEvent("cap:e:" + std::to_string(i));
    EXPECT_EQ(c.queuedCount(), 500u);
    EXPECT_EQ(c.queued().front()["event_id"], "cap:e:2000");
  }
  EXPECT_EQ(logs.countErrors("more than 1000 events were queued; dropped the 1000 oldest"), 2u);
  EXPECT_EQ(segmentFiles(), 1u);
  Collector collector;
  collectAt(collector, "100", "0");
  // Raised so that the 500 kept events, the start event and 1700 new ones, 2201 in all, fit
  // without another drop.
  RunOptions::set("analytics.max-queued", "100000");
  Engine e(realTime());
  auto& c = e.system<AnalyticsClient>();
  EXPECT_EQ(c.queuedCount(), 500u);
  c.initialize();
  for (int i = 0; i < 1700; ++i) c.addDesignEvent("more:e:" + std::to_string(i));
  ASSERT_TRUE(framesUntil(e, [&] { return c.queuedCount() == 0; }));
  EXPECT_EQ(collector.delivered(), 2201u);
  EXPECT_EQ(collector.duplicated(), 0u);
  // Leaves a little time after the last answer for the sent segments to be removed.
  test::runFrames(e, 2);
  EXPECT_LE(segmentFiles(), 1u) << "sent segments are deleted";
}

// A file address is reported as an error that names the option. The start event stays in the
// queue, so it is not lost while there is nowhere to send it.
TEST_F(AnalyticsQueue, OnlyWebAddressesAreCollectors) {
  RunOptions::set("analytics.collector", "file:///tmp/steal");
  test::LogCapture logs;
  Engine e;
  auto& c = e.system<AnalyticsClient>();
  c.initialize();
  test::runFrames(e, 5);
  EXPECT_TRUE(logs.hasError("analytics.collector"));
  EXPECT_EQ(c.queuedCount(), 1u);
}

}  // namespace
}  // namespace ys
