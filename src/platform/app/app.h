#pragma once
// The application: parses the command line, opens the data directory, the settings store, the
// log and the transcript, and runs the game in a window or headless. `yardshift --help` lists
// every option; the README describes them with examples.
#include <functional>
#include <string>

namespace CLI {
class App;
}

namespace ys {

class Engine;

// What the game adds to the application: its own command-line options and what it sets up
// before the first scene starts (for example the level to play).
struct GameHooks {
  std::function<void(CLI::App&)> addOptions;
  std::function<void(Engine&)> beforeFirstScene;
  // True when the game ends the run by itself (the autopilot): a headless run without
  // --seconds or --frames then has no 30 s limit.
  std::function<bool()> endsRunItself;
};

// Runs the application; returns the process exit code (0 normal, 1 refused scenes or a
// failed run, 2 bad command line or script).
int runApp(int argc, char** argv, const GameHooks& hooks = {});

}  // namespace ys
