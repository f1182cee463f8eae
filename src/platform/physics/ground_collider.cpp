/*
 * Describes the ground as a plane, with only the shared collider fields.
 */
#include "platform/physics/ground_collider.h"

namespace ys {

YS_COMPONENT(GroundCollider, t) { describeCollider(t); }

ShapeDesc GroundCollider::shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Plane;
  return d;
}

}  // namespace ys
