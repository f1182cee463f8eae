#pragma once
#include "platform/physics/collider.h"

namespace ys {

// The level's ground: an endless plane through the object's origin, facing its local up. It is
// always static (a Rigidbody above it does not carry it).
class GroundCollider : public Collider {
 public:
  ShapeDesc shape() const override;
};

}  // namespace ys
