#pragma once
#include "platform/physics/collider.h"

namespace ys {

// A cylinder along `direction` (0 x, 1 y, 2 z) of full `height`.
class CylinderCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 1.0f;
  int direction = 1;
  ShapeDesc shape() const override;
};

}  // namespace ys
