// A level-sized yard stepped at 60 Hz: a ground, 200 static boxes, 50 loads and two vehicles
// driving circles. Our physics layer's tick (pose sync, contacts, events) against bare Bullet
// stepping the same world, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/scene_file.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/ground_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

namespace {

using namespace ys;

// Counts what the game would hear, so that dispatch has listeners to call.
class Listener : public Component {
 public:
  static inline long heard = 0;
  void onCollision(const Contact&) override { ++heard; }
  void onTriggerEnter(const Contact&) override { ++heard; }
  void onTriggerExit(const Contact&) override { ++heard; }
};

struct Yard {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  PhysicsWorld& world = engine->system<PhysicsWorld>();

  Yard() {
    Engine& e = *engine;
    const char* vehicles = R"({"name": "yard", "objects": [
      {"prefab": "forklift", "name": "forklift", "position": [-60, 0.4, 0]},
      {"prefab": "truck", "name": "truck", "position": [60, 0.5, 0]}]})";
    e.activateScene(parseSceneText(vehicles, "bench.json", e.contentDir()));
    SceneObject& ground = e.createObject("ground");
    ground.addComponent<GroundCollider>();
    ground.addComponent<Listener>();
    // Shelves and walls along the yard's edges and aisles, clear of the vehicles' circles.
    for (int i = 0; i < 200; ++i) {
      SceneObject& o = e.createObject("static" + std::to_string(i));
      float x = -100.0f + 10.0f * static_cast<float>(i % 20);
      float z = 40.0f + 8.0f * static_cast<float>(i / 20);
      o.transform().setPosition({x, 1.0f, z});
      o.addComponent<BoxCollider>().size = {3, 2, 3};
    }
    // Loads on the ground and a few stacked, some with a trigger for the zones to hear.
    for (int i = 0; i < 50; ++i) {
      SceneObject& o = e.createObject("load" + std::to_string(i));
      o.setTag("packages");
      float x = -20.0f + 4.0f * static_cast<float>(i % 10);
      float y = 0.5f + 1.05f * static_cast<float>(i / 25);
      float z = -30.0f + 4.0f * static_cast<float>((i / 10) % 3);
      o.transform().setPosition({x, y, z});
      o.addComponent<BoxCollider>().size = {1, 1, 1};
      o.addComponent<Rigidbody>().mass = 20;
      o.addComponent<Listener>();
    }
    for (const char* name : {"forklift", "truck"}) {
      auto* v = e.find(name)->getComponent<VehicleController>();
      v->computerDriven = true;
      v->setInput(0.4f, 0, 0.6f, false, false);
    }
    // Let the loads land and settle, and the vehicles get going.
    for (int i = 0; i < 180; ++i) e.frame(Engine::kFixedDelta);
  }
};

void BM_PhysicsTickWithDispatch(benchmark::State& state) {
  Yard yard;
  for (auto _ : state) yard.world.fixedStep(Engine::kFixedDelta);
  state.counters["bodies"] = static_cast<double>(yard.world.bodyCount());
  state.counters["colliders"] = static_cast<double>(yard.world.colliderCount());
}
BENCHMARK(BM_PhysicsTickWithDispatch)->Unit(benchmark::kMicrosecond);

void BM_BareBulletStep(benchmark::State& state) {
  Yard yard;
  for (auto _ : state) yard.world.stepBulletOnly(Engine::kFixedDelta);
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond);

// Both, in alternating batches on the same world: the ratio of our tick to Bullet's step.
void BM_PhysicsTickOverBareBullet(benchmark::State& state) {
  Yard yard;
  using Clock = std::chrono::steady_clock;
  double ours = 0, bare = 0;
  long steps = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < 30; ++i) yard.world.fixedStep(Engine::kFixedDelta);
    auto t1 = Clock::now();
    for (int i = 0; i < 30; ++i) yard.world.stepBulletOnly(Engine::kFixedDelta);
    auto t2 = Clock::now();
    ours += std::chrono::duration<double, std::micro>(t1 - t0).count();
    bare += std::chrono::duration<double, std::micro>(t2 - t1).count();
    steps += 30;
  }
  state.counters["ours_us"] = ours / static_cast<double>(steps);
  state.counters["bare_us"] = bare / static_cast<double>(steps);
  state.counters["ratio"] = ours / bare;
}
BENCHMARK(BM_PhysicsTickOverBareBullet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
