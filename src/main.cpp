// yardshift: the game's entry point. The game adds `--level N` and `--job NAME` (a proving-ground
// job) to the platform's options and points the vehicle controls at the chosen play mode;
// `--autopilot` plays the level by itself.
#include <CLI/CLI.hpp>

#include "monetisation/velmo_ad_handler.h"
#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/core/run_options.h"
#include "platform/vehicle/on_screen_input.h"
#include "play/autopilot.h"
#include "state/game_constants.h"

int main(int argc, char** argv) {
  int level = 0;
  bool autopilot = false;
  std::string job;
  ys::GameHooks hooks;
  hooks.addOptions = [&level, &autopilot, &job](CLI::App& cli) {
    cli.add_option("--level", level, "Play this level (1 to 8) when the run starts at the GamePlay scene")
        ->check(CLI::Range(1, 8));
    cli.add_flag("--autopilot", autopilot,
                 "Play the level with the player's controls along its authored route, then quit");
    cli.add_option("--job", job, "Start the ProvingGround scene at this job's pad (fire, garbage, race, ...)");
  };
  hooks.endsRunItself = [&autopilot] { return autopilot; };
  hooks.beforeFirstScene = [&level, &autopilot, &job](ys::Engine& engine) {
    if (autopilot) engine.system<ys::Autopilot>();
    if (level > 0) ys::GameConstants::activeLevel = level;
    if (!job.empty()) ys::RunOptions::set("job", job);
    ys::OnScreenInput::setModeSource([] { return ys::GameConstants::activeMode; });
    // The ad facade's one-time start-up: among other things it reports the game's exit.
    ys::VelmoAdHandler::RunOnStart();
  };
  return ys::runApp(argc, argv, hooks);
}
