/*
 * Registers the capsule's fields and packs them into the ShapeDesc that physics builds its shape
 * from, with direction becoming the axis.
 */
#include "platform/physics/capsule_collider.h"

namespace ys {

YS_COMPONENT(CapsuleCollider, t) {
  describeCollider(t);
  t.field("radius", &CapsuleCollider::radius);
  t.field("height", &CapsuleCollider::height);
  t.field("direction", &CapsuleCollider::direction);
}

ShapeDesc CapsuleCollider::shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Capsule;
  d.radius = radius;
  d.height = height;
  d.axis = direction;
  return d;
}

}  // namespace ys
