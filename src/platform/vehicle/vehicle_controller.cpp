/*
 * Turns driver input into forces on a Bullet raycast vehicle and poses its wheel objects. setInput
 * stores the input, which stays in force until the next call. Before a physics tick the stored
 * values become engine force, brake and steering for each wheel, and Bullet applies them during
 * its step. After the frame the wheel objects take the poses Bullet worked out. The Bullet objects
 * live in a Rig, built at the first tick that finds a chassis body, rebuilt when that body changes
 * and dropped on disable.
 */
#include "platform/vehicle/vehicle_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_bridge.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/on_screen_input.h"

namespace ys {

namespace {

glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }

// Wheel rays that see neither triggers nor the vehicle itself (its chassis, its fork carriage,
// the load it carries is another vehicle's business).
class WheelRays : public btVehicleRaycaster {
 public:
  WheelRays(btDiscreteDynamicsWorld& world, const Rigidbody& chassis) : world_(world), chassis_(chassis) {}

  // Bullet takes a null return as a wheel in the air. On a hit it works out the suspension length
  // from m_distFraction, the share of the ray that lies before the hit.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Ray : btCollisionWorld::ClosestRayResultCallback {
      Ray(const btVector3& f, const btVector3& t, const Rigidbody& c) : ClosestRayResultCallback(f, t), chassis(c) {}
      const Rigidbody& chassis;
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ClosestRayResultCallback::needsCollision(proxy) &&
               !bullet::ignoredByRaysOf(static_cast<const btCollisionObject*>(proxy->m_clientObject), chassis);
      }
    } ray(from, to, chassis_);
    world_.rayTest(from, to, ray);
    if (!ray.hasHit()) return nullptr;
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
    result.m_distFraction = ray.m_closestHitFraction;
    return const_cast<btCollisionObject*>(ray.m_collisionObject);
  }

 private:
  btDiscreteDynamicsWorld& world_;
  const Rigidbody& chassis_;
};

}  // namespace

// Members are destroyed in reverse order: the vehicle holds a bare pointer to rays, so rays must
// stay declared before it.
struct VehicleController::Rig {
  btDiscreteDynamicsWorld* world = nullptr;
  btRigidBody* chassis = nullptr;
  Ref<Rigidbody> body;
  std::unique_ptr<WheelRays> rays;
  btRaycastVehicle::btVehicleTuning tuning;
  std::unique_ptr<btRaycastVehicle> vehicle;
  bool inWorld = false;
  struct Wheel {
    Ref<SceneObject> object;
    glm::quat baseRotation;  // the wheel's own turn in the chassis (a mirrored model)
    bool front;
  };
  // Entry i is Bullet's wheel i; build adds both together.
  std::vector<Wheel> wheels;
};

YS_COMPONENT(VehicleController, t) {
  t.field("frontWheels", &VehicleController::frontWheels);
  t.field("rearWheels", &VehicleController::rearWheels);
  t.field("rearSteer", &VehicleController::rearSteer);
  t.field("frontDrive", &VehicleController::frontDrive);
  t.field("rearDrive", &VehicleController::rearDrive);
  t.field("wheelRadius", &VehicleController::wheelRadius);
  t.field("rearWheelRadius", &VehicleController::rearWheelRadius);
  t.field("suspensionRestLength", &VehicleController::suspensionRestLength);
  t.field("suspensionTravel", &VehicleController::suspensionTravel);
  t.field("suspensionStiffness", &VehicleController::suspensionStiffness);
  t.field("dampingCompression", &VehicleController::dampingCompression);
  t.field("dampingRelaxation", &VehicleController::dampingRelaxation);
  t.field("frictionSlip", &VehicleController::frictionSlip);
  t.field("rollInfluence", &VehicleController::rollInfluence);
  t.field("maxSuspensionForce", &VehicleController::maxSuspensionForce);
  t.field("maxEngineForce", &VehicleController::maxEngineForce);
  t.field("maxBrakeForce", &VehicleController::maxBrakeForce);
  t.field("handbrakeForce", &VehicleController::handbrakeForce);
  t.field("maxSteerAngle", &VehicleController::maxSteerAngle);
  t.field("steerSpeed", &VehicleController::steerSpeed);
  t.field("steerAtTopSpeed", &VehicleController::steerAtTopSpeed);
  t.field("topSpeed", &VehicleController::topSpeed);
  t.field("reverseSpeed", &VehicleController::reverseSpeed);
  t.field("boostFactor", &VehicleController::boostFactor);
  t.field("controllable", &VehicleController::controllable);
  t.field("computerDriven", &VehicleController::computerDriven);
  t.op("setTopSpeed", &VehicleController::setTopSpeed);
  t.op("setControllable", &VehicleController::setControllable);
  t.op("setComputerDriven", &VehicleController::setComputerDriven);
}

VehicleController::VehicleController() = default;

VehicleController::~VehicleController() {
  teardown();
  delist<OnScreenInput>(*this);
}

void VehicleController::onEnable() {
  engine().system<PhysicsWorld>().addStepListener(this);
  enlist<OnScreenInput>(*this);
}

void VehicleController::onDisable() {
  teardown();
  if (auto* w = engine().findSystem<PhysicsWorld>()) w->removeStepListener(this);
  delist<OnScreenInput>(*this);
}

void VehicleController::setInput(float gas, float brake, float steer, bool handbrake, bool boost) {
  gasInput = std::clamp(gas, 0.0f, 1.0f);
  brakeInput = std::clamp(brake, 0.0f, 1.0f);
  steerInput = std::clamp(steer, -1.0f, 1.0f);
  handbrakeInput = handbrake;
  boostInput = boost;
}

// The world keeps a bare pointer to the vehicle, so it is taken out before the rig is freed.
// Without a rig this does nothing.
void VehicleController::teardown() {
  if (!rig_) return;
  if (rig_->inWorld && rig_->world) rig_->world->removeVehicle(rig_->vehicle.get());
  rig_.reset();
}

void VehicleController::build() {
  teardown();
  Rigidbody* rb = getComponent<Rigidbody>();
  btRigidBody* chassis = rb ? bullet::body(*rb) : nullptr;
  if (!chassis) return;
  auto rig = std::make_unique<Rig>();
  rig->world = &bullet::world(engine().system<PhysicsWorld>());
  rig->chassis = chassis;
  rig->body = Ref<Rigidbody>(rb);
  rig->rays = std::make_unique<WheelRays>(*rig->world, *rb);
  bullet::markVehicle(*rb);
  // In newtons, for the default cap below: at 1000 kg the weight is 9810 N and each wheel may
  // carry 39240 N. The floor of 1 kg keeps that cap above zero.
  float weight = std::max(1.0f, rb->mass) * 9.81f;
  rig->tuning.m_suspensionStiffness = suspensionStiffness;
  rig->tuning.m_suspensionCompression = dampingCompression;
  rig->tuning.m_suspensionDamping = dampingRelaxation;
  rig->tuning.m_frictionSlip = frictionSlip;
  rig->tuning.m_maxSuspensionTravelCm = suspensionTravel * 100.0f;
  // Bullet caps each wheel's suspension at 6000 N unless told: a heavy truck would sit on
  // its axles.
  rig->tuning.m_maxSuspensionForce = maxSuspensionForce > 0 ? maxSuspensionForce : 4.0f * weight;
  rig->vehicle = std::make_unique<btRaycastVehicle>(rig->tuning, chassis, rig->rays.get());
  rig->vehicle->setCoordinateSystem(0, 1, 2);
  const Transform& ct = transform();
  glm::quat inv = glm::inverse(ct.rotation());
  // The wheels' rest poses in the chassis, taken once: later the controller moves them.
  if (wheelRest_.empty()) {
    // An empty reference gets a filler entry, so that entry k stays with the k-th reference, front
    // wheels first, as the loop below counts.
    for (auto* list : {&frontWheels, &rearWheels})
      for (auto& w : *list)
        if (SceneObject* o = w.get())
          wheelRest_.push_back({inv * (o->transform().position() - ct.position()), inv * o->transform().rotation()});
        else
          wheelRest_.push_back({glm::vec3(0.0f), glm::quat(1, 0, 0, 0)});
  }
  size_t k = 0;
  for (auto* list : {&frontWheels, &rearWheels})
    for (auto& w : *list) {
      bool front = list == &frontWheels;
      auto [local, rot] = k < wheelRest_.size() ? wheelRest_[k] : std::pair{glm::vec3(0.0f), glm::quat(1, 0, 0, 0)};
      ++k;
      if (!w.get()) continue;
      // The suspension hangs from a point one rest length above the wheel's rest centre: a wheel
      // at y -0.1 with a rest length of 0.3 hangs from 0.2, and is back at -0.1 when the
      // suspension is 0.3 long.
      btVector3 connection = bt(local + glm::vec3(0, suspensionRestLength, 0));
      btWheelInfo& info =
          rig->vehicle->addWheel(connection, btVector3(0, -1, 0), btVector3(-1, 0, 0), suspensionRestLength,
                                 front || rearWheelRadius <= 0 ? wheelRadius : rearWheelRadius, rig->tuning, front);
      info.m_rollInfluence = rollInfluence;
      rig->wheels.push_back({w, rot, front});
    }
  rig_ = std::move(rig);
}

void VehicleController::beforePhysicsTick(double dt) {
  Rigidbody* rb = rig_ ? rig_->body.get() : nullptr;
  if (!rb) rb = getComponent<Rigidbody>();
  btRigidBody* chassis = rb ? bullet::body(*rb) : nullptr;
  if (!rig_ || rig_->chassis != chassis || rig_->body.get() != rb) build();
  if (!rig_) return;
  Rig& r = *rig_;
  btRaycastVehicle& v = *r.vehicle;
  // A kinematic chassis stands still: nothing drives it.
  bool drive = !rb->isKinematic;
  if (drive != r.inWorld) {
    if (drive)
      r.world->addVehicle(&v);
    else
      r.world->removeVehicle(&v);
    r.inWorld = drive;
  }
  if (!drive) {
    speed_ = 0;
    return;
  }
  // Bullet would put a chassis at rest to sleep, and setting an engine force does not wake it.
  if (r.chassis->getActivationState() != DISABLE_DEACTIVATION) r.chassis->setActivationState(DISABLE_DEACTIVATION);

  const float step = static_cast<float>(dt);
  glm::vec3 forward = transform().forward();
  // Only motion along the chassis counts: 5 m/s forward is 18 km/h, a pure sideways slide is 0.
  speed_ = glm::dot(gl(r.chassis->getLinearVelocity()), forward) * 3.6f;
  float boost = boostInput ? boostFactor : 1.0f;
  float top = topSpeed * boost;
  // Full force up to 90 % of the limit, easing to none at it.
  auto ease = [](float speed, float limit) {
    // A limit of 0 gives no force and stays out of the division below. With limit 30, speed 27
    // gives 1, 28.5 gives 0.5 and 30 gives 0.
    if (limit <= 0) return 0.0f;
    return std::clamp((limit - speed) / (0.1f * limit), 0.0f, 1.0f);
  };
  float engineForce = 0, brakeForce = 0;
  const bool gas = gasInput > 0.01f, brake = brakeInput > 0.01f;
  // Gas while rolling back faster than 1 km/h brakes first; the engine takes over once that is
  // down to 1.
  if (gas) {
    if (speed_ < -1.0f)
      brakeForce = maxBrakeForce * gasInput;
    else
      engineForce = maxEngineForce * gasInput * boost * ease(speed_, top);
  }
  // Above 1 km/h forward the pedal slows the vehicle, at or below that it reverses. Gas held at
  // the same time rules out reversing, and boost plays no part in it.
  if (brake) {
    if (speed_ > 1.0f)
      brakeForce = std::max(brakeForce, maxBrakeForce * brakeInput);
    else if (!gas)
      engineForce = -maxEngineForce * brakeInput * ease(-speed_, reverseSpeed);
  }
  if (!gas && !brake) {
    // Rolling to a stop, and held there (a resting vehicle would otherwise creep).
    brakeForce = std::abs(speed_) < 1.0f ? maxBrakeForce : 0.05f * maxBrakeForce;
  }
  // With top at 30 nothing happens up to 30.3; 31.5 gives half the brakes and 33 all of them.
  // Letting go of the boost at 45 drops top to 30 at once, so the brakes come on full.
  if (speed_ > top * 1.01f)
    brakeForce = std::max(brakeForce, maxBrakeForce * std::min(1.0f, (speed_ - top) / (0.1f * top)));
  if (speed_ < -reverseSpeed * 1.01f && !gas) brakeForce = std::max(brakeForce, maxBrakeForce * 0.5f);

  float speedShare = std::min(1.0f, std::abs(speed_) / std::max(1.0f, top));
  // With 35 degrees and steerAtTopSpeed 0.5, full steer gives 35 at a standstill, 26.25 at half
  // the top speed and 17.5 at the top speed.
  float target = steerInput * maxSteerAngle * (1.0f - (1.0f - steerAtTopSpeed) * speedShare);
  // From lock to lock is twice maxSteerAngle: 3 times 70 is 210 degrees a second, or 3.5 in a tick
  // of 1/60 s.
  float turn = steerSpeed * maxSteerAngle * 2.0f * step;
  steer_ += std::clamp(target - steer_, -turn, turn);

  // The engine force is split: 4000 over two driven wheels is 2000 each. With none driven, the
  // count of 0 is kept out of the division.
  int driven = 0;
  for (auto& w : r.wheels) driven += (w.front ? frontDrive : rearDrive) ? 1 : 0;
  const int n = static_cast<int>(r.wheels.size());
  for (int i = 0; i < n; ++i) {
    const auto& w = r.wheels[static_cast<size_t>(i)];
    bool drives = w.front ? frontDrive : rearDrive;
    v.applyEngineForce(drives && driven ? engineForce / static_cast<float>(driven) : 0.0f, i);
    // Bullet's brake is the most impulse a wheel's rolling friction may take in one tick.
    float b = brakeForce / static_cast<float>(n);
    // The larger force wins; the two do not add up. 8000 gives each rear wheel 4000, however many
    // there are.
    if (!w.front && handbrakeInput && !r.wheels.empty()) b = std::max(b, handbrakeForce * 0.5f);
    v.setBrake(b * step, i);
    // A positive value turns a wheel toward +x: steering right (rear wheels turn the other way).
    float angle = rearSteer ? (w.front ? 0.0f : -steer_) : (w.front ? steer_ : 0.0f);
    v.setSteeringValue(glm::radians(angle), i);
  }
}

void VehicleController::afterPhysicsTick(double) {}

// Counts by the rays of the last tick. A rig out of the world casts none, so its old contacts are
// not counted.
int VehicleController::wheelsOnGround() const {
  if (!rig_ || !rig_->inWorld) return 0;
  int n = 0;
  for (int i = 0; i < rig_->vehicle->getNumWheels(); ++i)
    n += rig_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
  return n;
}

// The wheels are drawn once a frame: they are placed after the frame, not at every tick.
void VehicleController::onLateUpdate() {
  if (!rig_ || !rig_->inWorld) return;
  Rig& r = *rig_;
  const Transform& chassis = transform();
  for (int i = 0; i < static_cast<int>(r.wheels.size()); ++i) {
    auto& w = r.wheels[static_cast<size_t>(i)];
    const btWheelInfo& info = r.vehicle->getWheelInfo(i);
    SceneObject* o = w.object.get();
    if (!o) continue;
    // The wheel in the chassis: down its suspension, steered about up, spun about its axle.
    glm::vec3 local = gl(info.m_chassisConnectionPointCS) - glm::vec3(0, info.m_raycastInfo.m_suspensionLength, 0);
    // The rightmost turn acts first: the model's own, then the spin, then the steering. Spun
    // before it is steered, the wheel turns about an axle that steers with it.
    glm::quat turn = glm::angleAxis(info.m_rotation, glm::vec3(1, 0, 0)) * w.baseRotation;
    if (info.m_steering != 0) turn = glm::angleAxis(info.m_steering, glm::vec3(0, 1, 0)) * turn;
    // The pose is in chassis space, so it serves as a local pose only for a direct child; other
    // wheels get a world pose.
    if (o->transform().parent() == &gameObject()) {
      o->transform().setLocalPosition(local);
      o->transform().setLocalRotation(turn);
    } else {
      o->transform().setPosition(chassis.position() + chassis.rotation() * local);
      o->transform().setRotation(chassis.rotation() * turn);
    }
  }
}

}  // namespace ys
