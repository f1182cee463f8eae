// Levels played by the autopilot: the cost of one frame of a whole level in play (logic,
// physics and the autopilot), and each level from its start to its completion, headless, with
// its wall time and how many times faster than real time it runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/scene_file.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"
#include "play/autopilot.h"
#include "state/game_constants.h"

namespace ys::bench {

namespace {

// One level in play under the autopilot, in an engine of its own.
struct LevelRun {
  explicit LevelRun(int level) {
    Input::reset();
    GameConstants::activeLevel = level;
    engine = std::make_unique<Engine>();
    engine->activateScene(parseSceneFile(engine->scenePath("GamePlay"), engine->contentDir()));
    pilot = &engine->system<Autopilot>();
    pilot->quitAfter = -1.0f;
  }
  bool playing() const { return pilot->outcome() == Autopilot::Outcome::Playing && engine->time() < 900.0; }
  std::unique_ptr<Engine> engine;
  Autopilot* pilot = nullptr;
};

}  // namespace

void BM_AutopilotLevelFrame(benchmark::State& state) {
  log::toStderr(false);
  SettingsStore store;
  SettingsStore::setCurrent(&store);
  const int level = static_cast<int>(state.range(0));
  auto run = std::make_unique<LevelRun>(level);
  for (auto _ : state) {
    if (!run->playing()) {
      state.PauseTiming();
      run.reset();
      run = std::make_unique<LevelRun>(level);
      state.ResumeTiming();
    }
    run->engine->frame(Engine::kFixedDelta);
  }
  run.reset();
  SettingsStore::setCurrent(nullptr);
}
BENCHMARK(BM_AutopilotLevelFrame)
    ->DenseRange(1, 8)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_LevelEndToEnd(benchmark::State& state) {
  log::toStderr(false);
  SettingsStore store;
  SettingsStore::setCurrent(&store);
  const int level = static_cast<int>(state.range(0));
  double played = 0, wall = 0;
  bool complete = true;
  for (auto _ : state) {
    const auto began = std::chrono::steady_clock::now();
    LevelRun run(level);
    while (run.playing()) run.engine->frame(Engine::kFixedDelta);
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    played = run.engine->time();
    complete = complete && run.pilot->outcome() == Autopilot::Outcome::Complete;
  }
  state.counters["game_s"] = played;
  state.counters["wall_s"] = wall;
  state.counters["realtime_x"] = wall > 0 ? played / wall : 0;
  state.counters["complete"] = complete ? 1 : 0;
  SettingsStore::setCurrent(nullptr);
}
BENCHMARK(BM_LevelEndToEnd)->DenseRange(1, 8)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace ys::bench

BENCHMARK_MAIN();
