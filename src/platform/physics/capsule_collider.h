#pragma once
#include "platform/physics/collider.h"

namespace ys {

// A capsule along `direction` (0 x, 1 y, 2 z); `height` includes both caps.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  ShapeDesc shape() const override;
};

}  // namespace ys
