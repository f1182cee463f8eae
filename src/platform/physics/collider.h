#pragma once
// Colliders: the shapes physics knows an object by. A collider belongs to the nearest enabled
// Rigidbody on its object or a parent and moves with it; without one it is static (it may
// still be moved by its transform). A trigger collider reports entry and exit instead of
// pushing, and never belongs to a body's shape.
//
// Sizes are read when the collider is next placed in the world (the next physics tick after
// it is enabled, switched between trigger and solid, or refresh() is called).
#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace ys {

namespace physics_detail {
struct ColliderRec;
}

struct ShapeDesc {
  enum Kind { Box, Sphere, Capsule, Cylinder, Plane } kind = Box;
  glm::vec3 size{1.0f};  // box: full extents
  float radius = 0.5f;
  float height = 2.0f;  // capsule: total height, caps included; cylinder: full height
  int axis = 1;         // capsule and cylinder: 0 x, 1 y, 2 z
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // local offset of the shape
  float friction = 0.6f;
  float bounciness = 0.0f;

  void onEnable() override;
  void onDisable() override;
  ~Collider() override;

  // Switches between trigger and solid from the next physics tick. (A direct write to
  // isTrigger is noticed too, within PhysicsWorld::kScanSlices ticks.)
  void setTrigger(bool trigger);
  // Rebuilds the shape from the current fields at the next physics tick.
  void refresh();
  // The body this collider moves with: the nearest enabled Rigidbody on its object or a parent.
  Rigidbody* attachedRigidbody() const;

  virtual ShapeDesc shape() const = 0;

 private:
  friend class PhysicsWorld;
  physics_detail::ColliderRec* rec_ = nullptr;
};

}  // namespace ys

namespace ys {

// Registers the fields and operations every collider type shares.
template <class T>
void describeCollider(TypeBuilder<T>& t) {
  t.template field<bool>("isTrigger", &Collider::isTrigger);
  t.template field<glm::vec3>("center", &Collider::center);
  t.template field<float>("friction", &Collider::friction);
  t.template field<float>("bounciness", &Collider::bounciness);
  t.op("setTrigger", static_cast<void (T::*)(bool)>(&Collider::setTrigger));
  t.op("refresh", static_cast<void (T::*)()>(&Collider::refresh));
}

}  // namespace ys
