#pragma once
// Drives a vehicle: a chassis with a Rigidbody on wheels that are rays with suspension. The
// wheels are child objects, placed where the wheel centres sit with the suspension at rest;
// the controller turns and spins them to match. Speeds are in km/h, forces in N.
//
// Inputs come from the on-screen input step (for a controllable vehicle that is not driven by
// the computer) or from the code that drives it. Gas and brake are 0..1; braking at a stop
// reverses. Steer is -1 (left) .. 1 (right). Near the top speed the engine eases off, so the
// vehicle holds it and does not pass it; downhill the brakes hold it. A kinematic chassis is
// not driven (it stands where its transform puts it).
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics_world.h"

namespace ys {

class VehicleController : public Component, public PhysicsStepListener {
 public:
  std::vector<Ref<SceneObject>> frontWheels;  // steered (unless rearSteer)
  std::vector<Ref<SceneObject>> rearWheels;   // with the handbrake
  bool rearSteer = false;                     // the rear wheels steer, turned the other way (a forklift)
  bool frontDrive = false;
  bool rearDrive = true;
  float wheelRadius = 0.4f;
  float rearWheelRadius = 0.0f;  // 0: as wheelRadius
  float suspensionRestLength = 0.3f;
  float suspensionTravel = 0.25f;     // m, either way
  float suspensionStiffness = 25.0f;  // per unit of chassis mass
  float dampingCompression = 2.0f;
  float dampingRelaxation = 3.0f;
  float frictionSlip = 2.0f;
  float rollInfluence = 0.1f;
  float maxSuspensionForce = 0.0f;  // per wheel; 0: four times the vehicle's weight
  float maxEngineForce = 4000.0f;   // shared by the driven wheels
  float maxBrakeForce = 6000.0f;    // shared by all wheels
  float handbrakeForce = 8000.0f;   // shared by the rear wheels
  float maxSteerAngle = 35.0f;      // degrees
  float steerSpeed = 3.0f;          // full locks per second
  float steerAtTopSpeed = 0.5f;     // share of the full lock left at top speed
  float topSpeed = 30.0f;
  float reverseSpeed = 10.0f;
  float boostFactor = 1.5f;  // engine force and top speed while boosting
  bool controllable = true;
  bool computerDriven = false;

  float gasInput = 0.0f, brakeInput = 0.0f, steerInput = 0.0f;
  bool handbrakeInput = false, boostInput = false;

  int32_t inputSlot = -1;  // its place in the on-screen input step's list

  VehicleController();
  ~VehicleController() override;
  void onEnable() override;
  void onDisable() override;
  void onLateUpdate() override;

  void setInput(float gas, float brake, float steer, bool handbrake, bool boost);
  void setTopSpeed(float kmh) { topSpeed = kmh; }
  void setControllable(bool c) { controllable = c; }
  void setComputerDriven(bool c) { computerDriven = c; }
  // Forward speed, negative when reversing.
  float speed() const { return speed_; }
  float steerAngle() const { return steer_; }  // degrees, as the wheels stand
  int wheelsOnGround() const;

  void beforePhysicsTick(double dt) override;
  void afterPhysicsTick(double dt) override;

 private:
  struct Rig;
  void build();
  void teardown();
  std::unique_ptr<Rig> rig_;
  std::vector<std::pair<glm::vec3, glm::quat>> wheelRest_;
  float speed_ = 0.0f, steer_ = 0.0f;
};

}  // namespace ys
