// Worlds stepped at 60 Hz: our physics layer's tick (pose sync, contacts, events) against bare
// Bullet stepping the same world, in the same run. The yard: a ground, 200 static boxes, 50
// loads and two vehicles driving circles. The depot: what a busy level looks like (below).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scene_file.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/bullet_bridge.h"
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

// The depot: what a level looks like to physics at its busiest. 500 loads standing in rows
// (asleep once settled), 100 static shelves, a ring of 12 trigger zones that 80 loads keep
// passing through (entries and exits nearly every tick), and the two vehicles driving circles.
// The loads on the ring float (no gravity) and are steered round it the same way in both runs.
struct Depot {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  PhysicsWorld& world = engine->system<PhysicsWorld>();
  std::vector<btRigidBody*> movers;
  static constexpr float kRing = 20.0f, kSpeed = 10.0f;
  static constexpr int kMovers = 80;

  Depot() {
    Engine& e = *engine;
    const char* vehicles = R"({"name": "depot", "objects": [
      {"prefab": "forklift", "name": "forklift", "position": [-60, 0, 0]},
      {"prefab": "truck", "name": "truck", "position": [60, 0, 0]}]})";
    e.activateScene(parseSceneText(vehicles, "depot.json", e.contentDir()));
    SceneObject& ground = e.createObject("ground");
    ground.addComponent<GroundCollider>();
    ground.addComponent<Listener>();
    for (int i = 0; i < 100; ++i) {
      SceneObject& o = e.createObject("shelf" + std::to_string(i));
      o.transform().setPosition(
          {-100.0f + 10.0f * static_cast<float>(i % 20), 1.0f, 80.0f + 8.0f * static_cast<float>(i / 20)});
      o.addComponent<BoxCollider>().size = {3, 2, 3};
    }
    for (int i = 0; i < 500; ++i) {
      SceneObject& o = e.createObject("load" + std::to_string(i));
      o.setTag("box");
      o.transform().setPosition(
          {-50.0f + 2.0f * static_cast<float>(i % 50), 0.5f, -40.0f - 2.0f * static_cast<float>(i / 50)});
      o.addComponent<BoxCollider>().size = {1, 1, 1};
      o.addComponent<Rigidbody>().mass = 200;
      o.addComponent<Listener>();
    }
    for (int i = 0; i < 12; ++i) {
      SceneObject& z = e.createObject("zone" + std::to_string(i));
      z.setTag("start");
      float a = glm::two_pi<float>() * static_cast<float>(i) / 12.0f;
      z.transform().setPosition({kRing * std::sin(a), 1.5f, 40.0f + kRing * std::cos(a)});
      auto& c = z.addComponent<BoxCollider>();
      c.size = {4, 2, 4};
      c.isTrigger = true;
      z.addComponent<Listener>();
    }
    std::vector<Rigidbody*> ring;
    for (int i = 0; i < kMovers; ++i) {
      SceneObject& o = e.createObject("mover" + std::to_string(i));
      o.setTag("box");
      float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(kMovers);
      o.transform().setPosition({kRing * std::sin(a), 1.5f, 40.0f + kRing * std::cos(a)});
      o.addComponent<BoxCollider>().size = {0.6f, 0.6f, 0.6f};
      auto& rb = o.addComponent<Rigidbody>();
      rb.mass = 50;
      rb.useGravity = false;
      rb.drag = 0;
      rb.angularDrag = 0;
      rb.setVelocity({kSpeed * std::cos(a), 0, -kSpeed * std::sin(a)});
      o.addComponent<Listener>();
      ring.push_back(&rb);
    }
    for (const char* name : {"forklift", "truck"}) {
      auto* v = e.find(name)->getComponent<VehicleController>();
      v->computerDriven = true;
      v->setInput(0.4f, 0, 0.6f, false, false);
    }
    e.frame(Engine::kFixedDelta);
    for (Rigidbody* rb : ring) {
      btRigidBody* b = bullet::body(*rb);
      b->setActivationState(DISABLE_DEACTIVATION);
      movers.push_back(b);
    }
    // Let the loads land and fall asleep.
    for (int i = 0; i < 300; ++i) {
      steer();
      e.frame(Engine::kFixedDelta);
    }
  }

  // Keeps the floating loads on the ring: each heads along the circle through its place.
  void steer() {
    for (btRigidBody* b : movers) {
      btVector3 p = b->getCenterOfMassPosition() - btVector3(0, 0, 40.0f);
      btVector3 along(p.z(), 0, -p.x());
      if (along.length2() > 1e-6f) b->setLinearVelocity(along.normalized() * kSpeed);
      b->setAngularVelocity(btVector3(0, 0, 0));
    }
  }

  // Bare Bullet, walking its manifolds as our layer does: every point of every manifold read.
  double bareTick() {
    steer();
    world.stepBulletOnly(Engine::kFixedDelta);
    btDispatcher& d = *bullet::world(world).getDispatcher();
    double sum = 0;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
      btPersistentManifold* m = d.getManifoldByIndexInternal(i);
      for (int k = 0; k < m->getNumContacts(); ++k) sum += m->getContactPoint(k).getDistance();
    }
    return sum;
  }

  void ourTick() {
    steer();
    world.fixedStep(Engine::kFixedDelta);
  }

  size_t asleep() const {
    size_t n = 0;
    for (int i = 0; i < bullet::world(const_cast<PhysicsWorld&>(world)).getNumCollisionObjects(); ++i)
      n += !bullet::world(const_cast<PhysicsWorld&>(world)).getCollisionObjectArray()[i]->isActive();
    return n;
  }
};

// Ours against bare Bullet on the depot, in alternating batches of 30 ticks on the same world.
void BM_DepotTickOverBareBullet(benchmark::State& state) {
  Depot depot;
  using Clock = std::chrono::steady_clock;
  double ours = 0, bare = 0, sink = 0;
  long steps = 0, heardBefore = Listener::heard;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < 30; ++i) depot.ourTick();
    auto t1 = Clock::now();
    for (int i = 0; i < 30; ++i) sink += depot.bareTick();
    auto t2 = Clock::now();
    ours += std::chrono::duration<double, std::micro>(t1 - t0).count();
    bare += std::chrono::duration<double, std::micro>(t2 - t1).count();
    steps += 30;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["ours_us"] = ours / static_cast<double>(steps);
  state.counters["bare_us"] = bare / static_cast<double>(steps);
  state.counters["ratio"] = ours / bare;
  state.counters["events_per_tick"] = static_cast<double>(Listener::heard - heardBefore) / static_cast<double>(steps);
  state.counters["asleep"] = static_cast<double>(depot.asleep());
  state.counters["bodies"] = static_cast<double>(depot.world.bodyCount());
}
BENCHMARK(BM_DepotTickOverBareBullet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
