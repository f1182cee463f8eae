#pragma once
// The transcript: JSON lines of what a player, the ad networks, the analytics service and the
// disk would observe. Every line has "t" (unscaled seconds), "frame" and "kind", then the
// kind's own fields:
//   log {level, text} · scene {name} · text {path, text} · panel {path, shown} ·
//   analytics {event...} · ad {network, call, unit|placement} · url {address} ·
//   store {key, value} or {save: true} · quit {}
// Main thread only. Times are written with a fixed number of decimals so that two runs with
// the same seed and script are byte-identical.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

namespace ys {

class Transcript {
 public:
  using Json = nlohmann::json;
  using Clock = std::function<std::pair<double, uint64_t>()>;  // unscaled seconds, frame

  void setClock(Clock c) { clock_ = std::move(c); }
  // Writes lines to this file from now on (truncating it); "-" writes them to standard output
  // as it stands (a redirected stdout is appended to, never reopened). Throws
  // std::runtime_error when the file cannot be opened.
  void open(const std::filesystem::path& file);
  void close();
  // Keeps every line in memory too (tests read them back).
  void keepInMemory(bool on) { keep_ = on; }
  bool active() const { return out_.is_open() || toStdout_ || keep_; }

  void record(std::string_view kind, Json fields = Json::object());
  const std::vector<Json>& lines() const { return kept_; }
  // The kept lines of one kind.
  std::vector<Json> linesOf(std::string_view kind) const;
  void clearKept() { kept_.clear(); }

 private:
  Clock clock_;
  std::ofstream out_;
  bool toStdout_ = false;
  bool keep_ = false;
  std::vector<Json> kept_;
};

}  // namespace ys
