#pragma once
// The physics world (Bullet underneath): rigid bodies, colliders, triggers, joints and
// particles, stepped one fixed tick at a time from game time (none while the time scale is 0).
//
// One tick, in this order:
//   1. pending changes are applied: new and removed colliders and bodies, trigger switches,
//      kinematic and gravity switches, mass, queued impulses and velocities
//   2. kinematic bodies, static colliders and triggers take their object's pose; a dynamic
//      body whose object was moved by the game is moved there (static colliders and sleeping
//      bodies are looked at an eighth a tick, see kScanSlices)
//   3. step listeners (vehicles) apply their controls; the world steps one tick
//      (a kinematic part riding on a dynamic body, such as a fork carriage, is placed where
//      that body will be at the end of the tick)
//   4. dynamic bodies write their pose back to their object
//   5. joints that carried more than their break force break
//   6. what dynamic bodies pressed on a kinematic part riding on a dynamic body is handed on
//      to that body at the next tick (a load's weight on the forks pitches the forklift);
//      contacts are compared with the last tick: new solid contacts are collisions, new trigger
//      overlaps are entries, ended ones exits; particles move and test for hits
//   7. the events are delivered, each inside the engine's guard, to every enabled component of
//      the objects involved (both sides of a contact hear it): the collider's object, and its
//      body's object when the body sits on a parent. The Contact names the other collider, its
//      object and its nearest body; its normal points from the other toward the one who hears
//      it, its relativeVelocity is the other's velocity less the hearer's.
// A trigger hears a body of several colliders as one: one entry when the first of them touches
// it, one exit when the last leaves. Objects that are hidden or being destroyed take part in no
// contact. A collider that leaves
// the world (hidden, disabled, destroyed) while inside a trigger makes the other side hear an
// exit at once, while both objects still exist; it hears nothing itself.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>

#include "platform/core/engine.h"

namespace ys {

class Collider;
class Rigidbody;
class Joint;
class ParticleSystem;

namespace physics_detail {
struct BodyRec;
struct ColliderRec;
}  // namespace physics_detail

// Parts of the platform that act inside each physics tick (the vehicle controller).
class PhysicsStepListener {
 public:
  virtual ~PhysicsStepListener() = default;
  virtual void beforePhysicsTick(double dt) = 0;
  virtual void afterPhysicsTick(double dt) = 0;
};

struct RaycastHit {
  Ref<Collider> collider;
  Ref<SceneObject> object;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

class PhysicsWorld : public EngineSystem {
 public:
  static constexpr SystemPlace kPlace = SystemPlace::Physics;
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  // Static colliders and sleeping bodies are looked at a slice a tick: one the game moves
  // (or whose fields it writes directly) follows within this many ticks. Triggers, moving and
  // kinematic bodies, and anything changed through a setter follow at the next tick.
  static constexpr size_t kScanSlices = 8;

  void fixedStep(double dt) override;
  void beforeSceneUnload() override;

  glm::vec3 gravity() const { return gravity_; }
  void setGravity(glm::vec3 g);

  // The nearest solid collider along the ray, triggers excluded.
  std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance) const;

  // A hash of every dynamic body's pose and velocity, in the order the bodies were added.
  uint64_t stateHash() const;
  uint64_t tickCount() const { return ticks_; }
  size_t bodyCount() const;
  size_t colliderCount() const;

  // Steps only Bullet, without pose sync or events: the benchmark's measure of bare Bullet.
  void stepBulletOnly(double dt);

  void addStepListener(PhysicsStepListener* l);
  void removeStepListener(PhysicsStepListener* l);

  // The components' registration (enlist and delist in engine.h).
  void add(Collider& c);
  void remove(Collider& c) { removeCollider(c, true); }
  // Without `notify` (the engine tearing down) nobody hears the exits.
  void removeCollider(Collider& c, bool notify);
  void refreshCollider(Collider& c);
  void add(Rigidbody& b);
  void remove(Rigidbody& b);
  void add(Joint& j);
  void remove(Joint& j);
  void add(ParticleSystem& p);
  void remove(ParticleSystem& p);

  struct Impl;
  Impl& impl() { return *impl_; }
  static physics_detail::BodyRec* bodyRecOf(const Rigidbody& rb);

 private:
  enum class ContactHook { Enter, Exit, Collide };
  std::pair<size_t, size_t> slice(size_t n) const;  // this tick's share of n
  void scanColliders();
  void applyPending();
  void syncBodies(double dt);
  void writeBack();
  void checkJoints();
  void collectContacts();
  void stepParticles(double dt);
  void dispatch();
  Contact contactAbout(const physics_detail::ColliderRec& other) const;
  void deliverContact(const Ref<Collider>& receiver, const Contact& ct, ContactHook hook);

  Engine& engine_;
  glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
  uint64_t ticks_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ys
