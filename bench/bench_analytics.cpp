// Analytics: draining a backlog of 1,000,000 queued events to a loopback collector never holds
// a frame: segments are read ahead and deleted by the worker thread, and each frame does at
// most one batch's work. Counters: the longest frame (start-up included)
// and the frames over 16 ms; the run is marked failed when there is any.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/analytics/analytics_client.h"
#include "platform/core/run_options.h"
#include "support/hostile_http_server.h"

namespace ys::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A backlog as a killed game would leave it: full segments of queued events.
void writeBacklog(const fs::path& dir, size_t events) {
  fs::remove_all(dir);
  fs::create_directories(dir / "analytics-queue");
  const size_t per = AnalyticsClient::kSegmentEvents;
  for (size_t seg = 0; seg * per < events; ++seg) {
    std::ofstream out(dir / "analytics-queue" / fmt::format("{:010}.jsonl", seg + 1), std::ios::binary);
    for (size_t i = seg * per; i < std::min(events, (seg + 1) * per); ++i)
      out << fmt::format(
          "{{\"category\":\"design\",\"event_id\":\"LevelStart:levelNumber:{}\",\"id\":\"backlog-{}\","
          "\"session\":\"backlog\",\"client_ts\":{}}}\n",
          i % 8 + 1, i, 1766000000000 + i);
  }
}

void BM_DrainAMillionEventBacklog(benchmark::State& state) {
  log::toStderr(false);
  const size_t events = static_cast<size_t>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("ys-bench-analytics-" + std::to_string(::getpid()));
  test::HostileHttpServer collector([](const test::HostileHttpServer::Request&) {
    return test::HostileHttpServer::Reply{200, "ok"};
  });
  for (auto _ : state) {
    state.PauseTiming();
    writeBacklog(dir, events);
    RunOptions::clear();
    RunOptions::set("data-dir", dir.string());
    RunOptions::set("analytics.collector", collector.url("/collect"));
    RunOptions::set("analytics.batch", "1000");
    RunOptions::set("analytics.interval", "0");
    RunOptions::set("analytics.max-queued", "2000000");
    EngineOptions options;
    options.deterministic = false;  // frames as fast as a device runs them
    state.ResumeTiming();

    Engine engine(options);
    double longest = 0;
    long over = 0, frames = 0;
    auto t0 = Clock::now();
    AnalyticsClient& client = engine.system<AnalyticsClient>();  // start-up with the backlog
    client.initialize();
    while (client.queuedCount() > 0) {
      engine.frame(Engine::kFixedDelta);
      const auto t1 = Clock::now();
      const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
      longest = std::max(longest, ms);
      over += ms > 16.0;
      ++frames;
      t0 = t1;
      if (frames > 5'000'000) break;
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["frames_over_16ms"] = static_cast<double>(over);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["events"] = static_cast<double>(events);
    if (over > 0) state.SkipWithError("a frame took over 16 ms");
  }
  RunOptions::clear();
  fs::remove_all(dir);
}
BENCHMARK(BM_DrainAMillionEventBacklog)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace ys::bench

BENCHMARK_MAIN();
