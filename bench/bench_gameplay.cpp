// A level in play: the cost of one frame of the real GamePlay scene (physics, vehicles, the
// overlay and the manager) and the memory the process holds while it plays.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/scene_file.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"
#include "state/game_constants.h"

namespace ys::bench {

double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_GamePlayFrame(benchmark::State& state) {
  log::toStderr(false);
  SettingsStore store;
  SettingsStore::setCurrent(&store);
  GameConstants::activeLevel = static_cast<int>(state.range(0));
  {
    Engine engine;
    engine.activateScene(parseSceneFile(engine.scenePath("GamePlay"), engine.contentDir()));
    Input::setControl("gas", 1.0f);
    for (int i = 0; i < 120; ++i) engine.frame(Engine::kFixedDelta);
    for (auto _ : state) engine.frame(Engine::kFixedDelta);
    state.counters["resident_MB"] = residentMegabytes();
    Input::setControl("gas", 0.0f);
  }
  SettingsStore::setCurrent(nullptr);
}
BENCHMARK(BM_GamePlayFrame)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace ys::bench

BENCHMARK_MAIN();
