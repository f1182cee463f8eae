#pragma once
// The hydraulics and grip of a fork carriage: on the carriage object, with its kinematic
// Rigidbody. Whatever moves the carriage along its local height (the mast control) sets where
// it should be each frame; after the frame the carriage is put where the hydraulics get it:
//   - its speed eases in and out by at most `ease` per frame each frame, less than gravity at
//     60 frames a second (no hop when it stops, no free fall under a load when it starts down),
//     and it coasts to a stop within its range;
//   - the mass resting on it slows the lift: at `capacity` it lifts at `loadedSpeed` of its
//     empty speed, beyond `capacity` it does not lift at all (lowering is not slowed);
//   - a jump of more than `placeStep` in one frame is a placement and is taken as it is.
// While a body rests on the carriage, a soft sideways hold pulls it toward the carriage's own
// sideways motion, by at most `holdAcceleration`; it lets go the tick the contact ends, so a
// careful turn keeps a load on and a reckless one throws it off.
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"

namespace ys {

class Rigidbody;

class ForkCarriage : public Component, public PhysicsStepListener {
 public:
  float capacity = 1000.0f;  // kg
  float loadedSpeed = 0.5f;  // share of the empty lift speed at capacity
  float ease = 0.0025f;      // units per frame, per frame
  float placeStep = 0.1f;    // units in a frame
  float lowest = -0.8f;      // local height range the coasting keeps to
  float highest = 1.06f;
  float holdAcceleration = 3.0f;  // m/s²

  void onEnable() override;
  void onDisable() override;
  void onLateUpdate() override;
  ~ForkCarriage() override;

  // The mass resting on the carriage at the last physics tick (kg).
  float carriedMass() const { return carried_; }

  void beforePhysicsTick(double dt) override;
  void afterPhysicsTick(double) override {}

 private:
  Ref<Rigidbody> body_;
  float carried_ = 0.0f;
  std::vector<const void*> held_;
  float rate_ = 0.0f;  // units per frame
  float height_ = 0.0f;
  bool placed_ = false;
  int stalled_ = 0;
};

}  // namespace ys
