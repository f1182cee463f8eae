/*
 * Registers the cylinder's fields and packs them into the ShapeDesc that physics builds its shape
 * from, with direction becoming the axis.
 */
#include "platform/physics/cylinder_collider.h"

namespace ys {

YS_COMPONENT(CylinderCollider, t) {
  describeCollider(t);
  t.field("radius", &CylinderCollider::radius);
  t.field("height", &CylinderCollider::height);
  t.field("direction", &CylinderCollider::direction);
}

ShapeDesc CylinderCollider::shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Cylinder;
  d.radius = radius;
  d.height = height;
  d.axis = direction;
  return d;
}

}  // namespace ys
