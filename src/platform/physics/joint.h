#pragma once
// Joints hold the body on their object to `connectedBody` (or to the world when it is empty).
// A joint whose force passes `breakForce` (N), or whose torque passes `breakTorque` (N·m), in a
// physics tick breaks: it is removed and every component of its object hears onJointBreak with
// the force. The joint is made at the first physics tick where both bodies exist.
#include <glm/glm.hpp>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace ys {

namespace physics_detail {
struct JointRec;
}

class Joint : public Component {
 public:
  Ref<Rigidbody> connectedBody;
  float breakForce = std::numeric_limits<float>::infinity();
  float breakTorque = std::numeric_limits<float>::infinity();
  glm::vec3 anchor{0.0f};  // in the object's local space

  void onEnable() override;
  void onDisable() override;
  ~Joint() override;

  bool broken() const { return broken_; }
  // Force and torque the joint carried in the last physics tick.
  float currentForce() const { return lastForce_; }
  float currentTorque() const { return lastTorque_; }

 protected:
  Joint() = default;  // a FixedJoint or a HingeJoint

 private:
  friend class PhysicsWorld;
  physics_detail::JointRec* rec_ = nullptr;
  bool broken_ = false;
  float lastForce_ = 0.0f, lastTorque_ = 0.0f;
};

template <class T>
void describeJoint(TypeBuilder<T>& t) {
  t.template field<Ref<Rigidbody>>("connectedBody", &Joint::connectedBody);
  t.template field<float>("breakForce", &Joint::breakForce);
  t.template field<float>("breakTorque", &Joint::breakTorque);
  t.template field<glm::vec3>("anchor", &Joint::anchor);
}

}  // namespace ys
