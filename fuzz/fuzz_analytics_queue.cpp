// An analytics queue file left by an earlier run (cut short, damaged or hostile): read back at
// start-up, its events counted, the bad lines set aside.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fuzz_support.h"
#include "platform/analytics/analytics_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ys::fuzz::QuietEngine* quiet = new ys::fuzz::QuietEngine;
  (void)quiet;
  namespace fs = std::filesystem;
  static const fs::path dir = fs::temp_directory_path() / ("ys-fuzz-queue-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "analytics-queue");
  // The input is the oldest segment; its first line, when it is two numbers, the kept position.
  std::string body = ys::fuzz::text(data, size);
  const size_t nl = body.find('\n');
  if (nl != std::string::npos && nl < 24 && body.find_first_not_of("0123456789 ", 0) >= nl) {
    std::ofstream(dir / "analytics-queue" / "sent") << body.substr(0, nl);
    body = body.substr(nl + 1);
  }
  std::ofstream(dir / "analytics-queue" / "0000000001.jsonl", std::ios::binary) << body;
  ys::RunOptions::set("data-dir", dir.string());
  {
    ys::EngineOptions o;
    ys::Engine e(o);
    auto& c = e.system<ys::AnalyticsClient>();
    (void)c.queued();
    c.addDesignEvent("fuzz:event:1");
    (void)c.queuedCount();
    e.frame(ys::Engine::kFixedDelta);
  }
  ys::RunOptions::clear();
  return 0;
}
