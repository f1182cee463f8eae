/*
 * Registers the radius beside the common collider fields and describes the shape as a sphere.
 */
#include "platform/physics/sphere_collider.h"

namespace ys {

YS_COMPONENT(SphereCollider, t) {
  describeCollider(t);
  t.field("radius", &SphereCollider::radius);
}

ShapeDesc SphereCollider::shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Sphere;
  d.radius = radius;
  return d;
}

}  // namespace ys
