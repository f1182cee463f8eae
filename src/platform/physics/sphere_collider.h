/*
 * A collider whose shape is a sphere of the given radius.
 */
#pragma once
#include "platform/physics/collider.h"

namespace ys {

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  ShapeDesc shape() const override;
};

}  // namespace ys
