#include "platform/core/transcript.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace ys {

void Transcript::open(const std::filesystem::path& file) {
  close();
  if (file == "-") {
    toStdout_ = true;
    return;
  }
  out_.open(file, std::ios::out | std::ios::trunc);
  if (!out_) throw std::runtime_error("cannot write the transcript '" + file.string() + "'");
}

void Transcript::close() {
  out_.close();
  if (toStdout_) std::cout.flush();
  toStdout_ = false;
}

void Transcript::record(std::string_view kind, Json fields) {
  if (!active()) return;
  auto [t, frame] = clock_ ? clock_() : std::make_pair(0.0, uint64_t{0});
  // Fixed decimals: the same run prints the same bytes.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", t);
  Json line = Json::object();
  line["t"] = std::stod(buf);
  line["frame"] = frame;
  line["kind"] = std::string(kind);
  if (fields.is_object())
    for (auto& [k, v] : fields.items()) line[k] = v;
  if (out_.is_open()) {
    // Texts from outside (a downloaded status, a log line quoting one) may not be UTF-8: such
    // bytes are written as U+FFFD instead of failing the whole line.
    out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    out_.flush();
  }
  if (toStdout_) std::cout << line.dump() << '\n' << std::flush;
  if (keep_) kept_.push_back(std::move(line));
}

std::vector<Transcript::Json> Transcript::linesOf(std::string_view kind) const {
  std::vector<Json> out;
  for (auto& l : kept_)
    if (l["kind"] == kind) out.push_back(l);
  return out;
}

}  // namespace ys
