#pragma once
// What every fuzz target shares: quiet logs, and an engine whose transcript and log behave as
// in a headless run of the game.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/run_options.h"

namespace ys::fuzz {

// Log lines go nowhere but the transcript, as the runner wires them (without stderr noise).
class QuietEngine {
 public:
  QuietEngine() {
    log::toStderr(false);
    engine_.transcript().open("/dev/null");  // every line is written as JSON, as in a run
    listener_ = log::addListener([this](log::Level level, std::string_view text) {
      engine_.transcript().record(
          "log", {{"level", level == log::Level::Error ? "error" : "info"}, {"text", std::string(text)}});
    });
  }
  ~QuietEngine() { log::removeListener(listener_); }
  Engine& engine() { return engine_; }

 private:
  Engine engine_;
  int listener_ = 0;
};

inline std::string text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace ys::fuzz
