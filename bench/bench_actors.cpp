// The living yard: one frame of the ProvingGround scene with every actor at work (the rival
// racing, the alert raised, the hose spraying, traffic, the goat, a machine's arm held), and
// crowds of path walkers and traffic cars on their own.
#include <benchmark/benchmark.h>

#include "actors/my_way_point.h"
#include "actors/straight_traffic.h"
#include "actors/traffic.h"
#include "platform/anim/animator.h"
#include "platform/core/scene_file.h"
#include "platform/input/input.h"
#include "platform/motion/constant_mover.h"
#include "platform/motion/path_mover.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/store/settings_store.h"
#include "state/game_constants.h"

namespace ys::bench {

void BM_ProvingGroundBusiestFrame(benchmark::State& state) {
  log::toStderr(false);
  SettingsStore store;
  SettingsStore::setCurrent(&store);
  GameConstants::activeLevel = 6;
  {
    Engine engine;
    engine.activateScene(parseSceneFile(engine.scenePath("ProvingGround"), engine.contentDir()));
    for (int i = 0; i < 5; ++i) engine.frame(Engine::kFixedDelta);
    GameConstants::isAlert = true;
    GameConstants::activeCharacter = 3;
    callOperation(deref(engine.find("rival")->getComponent<PathMover>()), "startMoving");
    engine.find("goat")->setActive(true);
    engine.find("pads/fire/hose")->setActive(true);
    Input::setControl("hose", 1.0f);
    Input::setControl("Vertical", 0.5f);
    for (int i = 0; i < 120; ++i) engine.frame(Engine::kFixedDelta);
    for (auto _ : state) engine.frame(Engine::kFixedDelta);
    Input::setControl("hose", 0.0f);
    Input::setControl("Vertical", 0.0f);
  }
  GameConstants::isAlert = false;
  GameConstants::activeCharacter = 0;
  SettingsStore::setCurrent(nullptr);
}
BENCHMARK(BM_ProvingGroundBusiestFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The busiest campaign frame: level 7 under way, with the town's traffic, walkers, workers, the
// work machines (the excavator's arm held), the chain-hung beam and the office fire's hose on.
void BM_BusiestLevelFrame(benchmark::State& state) {
  log::toStderr(false);
  SettingsStore store;
  SettingsStore::setCurrent(&store);
  GameConstants::activeLevel = 7;
  {
    Engine engine;
    engine.activateScene(parseSceneFile(engine.scenePath("GamePlay"), engine.contentDir()));
    for (int i = 0; i < 5; ++i) engine.frame(Engine::kFixedDelta);
    GameConstants::activeCharacter = 3;
    engine.find("level7/officeFirePad/hose")->setActive(true);
    Input::setControl("hose", 1.0f);
    Input::setControl("gas", 1.0f);
    for (int i = 0; i < 120; ++i) engine.frame(Engine::kFixedDelta);
    for (auto _ : state) engine.frame(Engine::kFixedDelta);
    Input::setControl("hose", 0.0f);
    Input::setControl("gas", 0.0f);
  }
  GameConstants::activeCharacter = 0;
  SettingsStore::setCurrent(nullptr);
}
BENCHMARK(BM_BusiestLevelFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// `walkers` figures on path movers and waypoint walkers (half each) and `cars` traffic cars in
// queues on four lanes, with their sensors in the physics world.
void BM_WalkersAndTraffic(benchmark::State& state) {
  log::toStderr(false);
  const int walkers = static_cast<int>(state.range(0)), cars = static_cast<int>(state.range(1));
  const bool animated = state.range(2) != 0;
  Engine engine;
  engine.system<PhysicsWorld>();
  auto& ring = engine.createObject("ring");
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 12.0f;
    engine.createObject("p" + std::to_string(i), &ring)
        .transform()
        .setPosition({60 * std::cos(a), 0, 60 * std::sin(a)});
  }
  auto& spline = ring.addComponent<SplinePath>();
  spline.closed = true;
  ClipSet clips = animated ? loadClipFile("anim/figure.json") : ClipSet{};
  for (int i = 0; i < walkers; ++i) {
    auto& w = engine.createObject("walker" + std::to_string(i));
    if (animated) {
      auto& hips = engine.createObject("Hips", &w);
      for (const char* bone : {"LeftUpLeg", "RightUpLeg", "Spine"}) engine.createObject(bone, &hips);
      auto& anim = w.addComponent<Animator>();
      anim.clips = clips;
      anim.defaultState = "walk";
      anim.states = {{"walk", "walk", 1.0f}};
    }
    if (i % 2 == 0) {
      auto& m = w.addComponent<PathMover>();
      m.path = &spline;
      m.speed = 1.5f;
      m.distance = static_cast<float>(i);
      m.playOnStart = true;
    } else {
      auto& m = w.addComponent<MyWayPoint>();
      m.path = &ring;
      m.reverse = i % 4 == 1;
      m.speed = 1.5f;
      m.minDistance = 0.5f;
    }
  }
  for (int i = 0; i < cars; ++i) {
    auto& car = engine.createObject("car" + std::to_string(i));
    car.setTag("Enemy");
    car.transform().setPosition({static_cast<float>(i % 4) * 8.0f - 200.0f, 1, static_cast<float>(i / 4) * 7.0f});
    auto& sensor = car.addComponent<BoxCollider>();
    sensor.isTrigger = true;
    sensor.size = {2, 2, 3};
    sensor.center = {0, 0, 3.5f};
    auto& drive = car.addComponent<ConstantMover>();
    drive.translation = {0, 0, i % 3 == 0 ? 4.0f : 6.0f};  // some are slower: queues form
    car.addComponent<StraightTraffic>();
    car.addComponent<Traffic>();
  }
  for (int i = 0; i < 60; ++i) engine.frame(Engine::kFixedDelta);
  for (auto _ : state) engine.frame(Engine::kFixedDelta);
  state.counters["walkers"] = walkers;
  state.counters["cars"] = cars;
}
BENCHMARK(BM_WalkersAndTraffic)
    ->Args({200, 50, 0})
    ->Args({200, 50, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace ys::bench

BENCHMARK_MAIN();
