#pragma once
// The headless runner's script: JSON lines of player actions, each with "at" (seconds of
// unscaled time since start) and "do":
//   click {path}                      tap the button on that object as a player would (in the
//                                      next frame's input phase, UiSystem::tap)
//   call  {component, op, arg?, path?} run an operation (on the object at path, or on the first
//                                      active component of that type in the scene)
//   key   {key}                       press and release a key ("Back" or a key name)
//   hold  {control, value}            hold an on-screen control at a value
//   move  {path, to: [x, y, z]}       place an object (a test aid)
//   quit  {}                          end the run cleanly
// Lines are checked when the file is read; a malformed line is refused with its number.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace ys {

class Engine;

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScriptAction {
  int line = 0;
  double at = 0;
  std::string kind;
  nlohmann::json args;
};

// Reads and checks a script. Throws ScriptError naming the file, line and what is wrong.
std::vector<ScriptAction> readScript(const std::filesystem::path& file);
std::vector<ScriptAction> parseScript(const std::string& text, const std::string& label);

class ScriptRunner {
 public:
  explicit ScriptRunner(std::vector<ScriptAction> actions, std::string label = "script");
  // Runs every action due by the engine's unscaled time. Returns false after an action that
  // failed (its error is logged with the line); the run should then end.
  bool runDue(Engine& engine);
  bool finished() const { return next_ >= actions_.size() && pendingRelease_.empty(); }
  bool quitRequested() const { return quit_; }

 private:
  bool run(Engine& engine, const ScriptAction& a);
  std::vector<ScriptAction> actions_;
  std::string label_;
  size_t next_ = 0;
  std::vector<std::string> pendingRelease_;
  bool quit_ = false;
};

}  // namespace ys
