#pragma once
// Helpers shared by the tests: a fresh engine per test with its transcript kept in memory, and
// a capture of log lines.
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace ys::test {

// Collects every log line while alive.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> errors() const;
  std::vector<std::string> infos() const;
  bool hasError(const std::string& part) const;
  size_t countErrors(const std::string& part) const;

private:
  int id_;
  std::vector<std::pair<bool, std::string>>* lines_;
};

// Runs `frames` frames of 1/60 s.
void runFrames(Engine& e, int frames);
// Runs frames until game or unscaled time reaches `seconds` more.
void runSeconds(Engine& e, double seconds);

}  // namespace ys::test
