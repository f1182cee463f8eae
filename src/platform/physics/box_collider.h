#pragma once
#include "platform/physics/collider.h"

namespace ys {

// A box of full extents `size` (scaled by the object's scale) around `center`.
class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};
  ShapeDesc shape() const override;
};

}  // namespace ys
