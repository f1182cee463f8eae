#pragma once
// Helpers shared by the tests: a fresh engine per test with its transcript kept in memory, and
// a capture of log lines.
#include <filesystem>
#include <nlohmann/json.hpp>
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

// An empty folder of its own for the running test ("<prefix>-<pid>-<test name>" under the
// test temp dir), made anew.
std::filesystem::path freshTestDir(const std::string& prefix);

// Runs a shell command, with its stdout and stderr together.
struct CommandResult {
  int code;  // the exit code, or -1 when the command did not exit normally
  std::string output;
};
CommandResult runCommand(const std::string& command);

// The JSON lines of a file (a transcript); an empty list when there is no file.
std::vector<nlohmann::json> readJsonLines(const std::filesystem::path& file);

// Activates the scene file text `sceneText` (read as scenes/T.json of the content folder `dir`)
// in `e`; the load errors, one a line, or "" when it loaded.
std::string activateSceneText(Engine& e, const std::string& sceneText, const std::filesystem::path& dir);

// Runs `frames` frames of 1/60 s.
void runFrames(Engine& e, int frames);
// Runs frames until game or unscaled time reaches `seconds` more.
void runSeconds(Engine& e, double seconds);

}  // namespace ys::test
