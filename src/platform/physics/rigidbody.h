#pragma once
// A rigid body: its object (and the colliders on it and on children without a body of their
// own) is moved by physics. A kinematic body is not: it follows its transform, pushes dynamic
// bodies, and stops dead when made kinematic. Fields may be written directly or through the
// setters; changes take effect at the next physics tick.
#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace ys {

namespace physics_detail {
struct BodyRec;
}

class Rigidbody : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;          // linear damping, 0..1 per second
  float angularDrag = 0.05f;  // angular damping, 0..1 per second
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;
  // Meets neither static colliders nor vehicles, only loose bodies: a fork carriage that lifts
  // loads but passes through the ground and a truck's bed. Read when the body is placed.
  bool ignoreVehicles = false;

  void onEnable() override;
  void onDisable() override;
  ~Rigidbody() override;

  // The setters take effect at the next tick; a field written directly on a sleeping body may
  // wait up to PhysicsWorld::kScanSlices ticks.
  void setKinematic(bool kinematic) {
    isKinematic = kinematic;
    poke();
  }
  void setUseGravity(bool gravity) {
    useGravity = gravity;
    poke();
  }
  void setMass(float m) {
    mass = m;
    poke();
  }
  void setFreezeRotation(bool freeze) {
    freezeRotation = freeze;
    poke();
  }
  void setDrag(float d) {
    drag = d;
    poke();
  }

  // Impulses and forces in world axes, applied at the next physics tick (N·s and N).
  void addImpulse(glm::vec3 impulse);
  void addForce(glm::vec3 force);
  glm::vec3 velocity() const;
  void setVelocity(glm::vec3 v);
  glm::vec3 angularVelocity() const;  // radians per second
  void setAngularVelocity(glm::vec3 w);
  bool isSleeping() const;
  void wakeUp();

 private:
  friend class PhysicsWorld;
  void poke();
  physics_detail::BodyRec* rec_ = nullptr;
};

}  // namespace ys
