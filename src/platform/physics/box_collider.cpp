/*
 * Registers a box collider's fields and packs its size into a ShapeDesc.
 */
#include "platform/physics/box_collider.h"

namespace ys {

YS_COMPONENT(BoxCollider, t) {
  describeCollider(t);
  t.field("size", &BoxCollider::size);
}

ShapeDesc BoxCollider::shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Box;
  d.size = size;
  return d;
}

}  // namespace ys
