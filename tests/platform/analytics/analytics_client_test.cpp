#include "platform/analytics/analytics_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform/core/run_options.h"
#include "support/hostile_http_server.h"
#include "support/test_support.h"

namespace ys {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test::framesUntil;
using test::HostileHttpServer;

class AnalyticsQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ys-analytics-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    RunOptions::clear();
    RunOptions::set("data-dir", dir.string());
  }
  void TearDown() override {
    RunOptions::clear();
    fs::remove_all(dir);
  }
  std::vector<std::string> fileLines(const fs::path& f) const {
    std::ifstream in(f);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  fs::path queue() const { return dir / "analytics-queue.jsonl"; }
  fs::path dir;
};

TEST_F(AnalyticsQueue, EveryEventIsOnDiskAtOnceAndComesBackAfterAKill) {
  {
    Engine e;
    e.transcript().keepInMemory(true);
    auto& c = e.system<AnalyticsClient>();
    c.addProgressionEvent(ProgressionStatus::Start, "LevelStart", "Level", 3);
    c.addDesignEvent("LevelStart:levelNumber:3");
    EXPECT_EQ(fileLines(queue()).size(), 2u) << "written before the next frame";
    c.addAdEvent(AdAction::Show, AdType::Interstitial, "primary", "pause");
    auto lines = e.transcript().linesOf("analytics");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["event_id"], "LevelStart:levelNumber:3");
  }  // no quit: the game was killed
  Engine e;
  auto& c = e.system<AnalyticsClient>();
  ASSERT_EQ(c.queuedCount(), 3u);
  EXPECT_EQ(c.queued()[0]["score"], 3);
  EXPECT_EQ(c.queued()[2]["ad_placement"], "pause");
}

TEST_F(AnalyticsQueue, CorruptLinesAreReportedSkippedAndKeptAside) {
  {
    std::ofstream out(queue());
    out << "{\"category\":\"design\",\"event_id\":\"a:b:1\"}\n"
        << "{broken\n"
        << "[1,2]\n"
        << "{\"category\":\"design\",\"event_id\":\"c:d:2\"}\n"
        << "{\"category\":\"des";  // the write a kill cut short
  }
  test::LogCapture logs;
  Engine e;
  auto& c = e.system<AnalyticsClient>();
  ASSERT_EQ(c.queuedCount(), 2u);
  EXPECT_EQ(c.queued()[1]["event_id"], "c:d:2");
  for (const char* where : {"analytics-queue.jsonl:2", "analytics-queue.jsonl:3", "analytics-queue.jsonl:5"})
    EXPECT_TRUE(logs.hasError(where)) << where;
  EXPECT_EQ(fileLines(dir / "analytics-queue.rejected"),
            (std::vector<std::string>{"{broken", "[1,2]", "{\"category\":\"des"}));
  c.addDesignEvent("e:f:3");
  auto lines = fileLines(queue());
  ASSERT_EQ(lines.size(), 3u);
  for (auto& l : lines) EXPECT_TRUE(Json::parse(l, nullptr, false).is_object()) << l;
}

TEST_F(AnalyticsQueue, SendsInBatchesOnceStartedAndForgetsOnlyWhatWasTaken) {
  HostileHttpServer server([](const HostileHttpServer::Request&) { return HostileHttpServer::Reply{200, "ok"}; });
  RunOptions::set("analytics.collector", server.url("/collect"));
  RunOptions::set("analytics.batch", "2");
  RunOptions::set("analytics.interval", "0");
  Engine e;
  auto& c = e.system<AnalyticsClient>();
  c.addDesignEvent("LevelStart:levelNumber:1");
  c.addDesignEvent("LevelFail:levelNumber:1");
  test::runFrames(e, 10);
  EXPECT_TRUE(server.requests().empty()) << "nothing leaves before the client is started";
  c.initialize();
  c.initialize();  // a second start is ignored
  ASSERT_TRUE(framesUntil(e, [&] { return c.queuedCount() == 0; }));
  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 2u);
  size_t events = 0;
  for (auto& r : reqs) {
    Json body = Json::parse(r.body);
    EXPECT_LE(body["events"].size(), 2u);
    events += body["events"].size();
  }
  EXPECT_EQ(events, 3u);
  EXPECT_EQ(Json::parse(reqs[0].body)["events"][0]["event_id"], "LevelStart:levelNumber:1");
  EXPECT_TRUE(fileLines(queue()).empty());
}

TEST_F(AnalyticsQueue, AFailedSendKeepsTheEvents) {
  std::atomic<int> status{500};
  HostileHttpServer server([&](const HostileHttpServer::Request&) {
    return HostileHttpServer::Reply{status.load(), ""};
  });
  RunOptions::set("analytics.collector", server.url("/collect"));
  RunOptions::set("analytics.interval", "0.2");
  test::LogCapture logs;
  Engine e;
  auto& c = e.system<AnalyticsClient>();
  c.initialize();
  c.addDesignEvent("GameExitted:GamePlay:1");
  ASSERT_TRUE(framesUntil(e, [&] { return !server.requests().empty() && !c.sending(); }));
  EXPECT_EQ(c.queuedCount(), 2u);
  EXPECT_EQ(fileLines(queue()).size(), 2u);
  EXPECT_TRUE(logs.hasError("status 500"));
  status = 204;
  ASSERT_TRUE(framesUntil(e, [&] { return c.queuedCount() == 0; })) << "tried again later";
  EXPECT_TRUE(fileLines(queue()).empty());
}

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
