/*
 * Captures log output, makes per-test folders, runs shell commands and steps an engine for tests.
 * A capture registers a listener that appends to a heap vector, and its queries copy matching
 * lines out under one mutex shared by every capture. Time in seconds is turned into whole
 * fixed-size frames, so the engine advances by the same step on each call.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "platform/core/scene_file.h"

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
  // Unregister first: a line logged after the delete would make the listener write to a freed
  // vector.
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
  // errors() takes g_mutex itself and returns a copy; locking here as well would deadlock, since
  // std::mutex is not recursive.
  auto e = errors();
  return static_cast<size_t>(
      std::count_if(e.begin(), e.end(), [&](auto& l) { return l.find(part) != std::string::npos; }));
}

std::filesystem::path freshTestDir(const std::string& prefix) {
  // Needs a running test, as current_test_info() is null outside one. The pid keeps parallel test
  // processes apart.
  auto dir =
      std::filesystem::path(::testing::TempDir()) / (prefix + "-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

CommandResult runCommand(const std::string& command) {
  std::string cmd = command + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, "cannot run: " + command};
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::vector<nlohmann::json> readJsonLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  // A missing file ends the loop at once, but a blank or malformed line makes parse throw.
  for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
  return lines;
}

void runFrames(Engine& e, int frames) {
  for (int i = 0; i < frames; ++i) e.frame(Engine::kFixedDelta);
}

std::string activateSceneText(Engine& e, const std::string& sceneText, const std::filesystem::path& dir) {
  try {
    e.activateScene(parseSceneText(sceneText, "scenes/T.json", dir));
  } catch (const SceneLoadError& err) {
    std::string all;
    for (auto& one : err.errors()) all += one.text() + "\n";
    return all;
  }
  return "";
}

void runSeconds(Engine& e, double seconds) {
  // Adding 0.5 rounds to the nearest frame, so a quotient of 5.9999 gives 6, not 5. At 1/60 s,
  // 0.02 s is 1.2 frames and runs 1.
  int frames = static_cast<int>(seconds / Engine::kFixedDelta + 0.5);
  runFrames(e, frames);
}

}  // namespace ys::test
