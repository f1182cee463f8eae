#include "support/test_support.h"

#include <algorithm>
#include <mutex>

namespace ys::test {

namespace {
std::mutex g_mutex;
}

LogCapture::LogCapture() : lines_(new std::vector<std::pair<bool, std::string>>) {
  auto* lines = lines_;
  id_ = log::addListener([lines](log::Level l, std::string_view t) {
    std::lock_guard lock(g_mutex);
    lines->emplace_back(l == log::Level::Error, std::string(t));
  });
}

LogCapture::~LogCapture() {
  log::removeListener(id_);
  delete lines_;
}

std::vector<std::string> LogCapture::errors() const {
  std::lock_guard lock(g_mutex);
  std::vector<std::string> out;
  for (auto& [e, t] : *lines_)
    if (e) out.push_back(t);
  return out;
}

std::vector<std::string> LogCapture::infos() const {
  std::lock_guard lock(g_mutex);
  std::vector<std::string> out;
  for (auto& [e, t] : *lines_)
    if (!e) out.push_back(t);
  return out;
}

bool LogCapture::hasError(const std::string& part) const { return countErrors(part) > 0; }

size_t LogCapture::countErrors(const std::string& part) const {
  auto e = errors();
  return static_cast<size_t>(std::count_if(e.begin(), e.end(), [&](auto& l) { return l.find(part) != std::string::npos; }));
}

void runFrames(Engine& e, int frames) {
  for (int i = 0; i < frames; ++i) e.frame(Engine::kFixedDelta);
}

void runSeconds(Engine& e, double seconds) {
  int frames = static_cast<int>(seconds / Engine::kFixedDelta + 0.5);
  runFrames(e, frames);
}

}  // namespace ys::test
