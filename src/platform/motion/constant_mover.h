#pragma once
// A constant-rate mover: every frame it shifts its object by `translation` and turns it by
// `rotation` (Euler degrees) per second, each in the object's own axes or in world axes, on game
// time (or on unscaled time with `unscaledTime`). Others switch it on and off through its
// enabled flag; while disabled or hidden it does nothing.
#include <glm/glm.hpp>

#include "platform/core/engine.h"

namespace ys {

class ConstantMover : public Component {
 public:
  glm::vec3 translation{0.0f};  // units per second
  glm::vec3 rotation{0.0f};     // degrees per second
  bool translateInWorld = false;
  bool rotateInWorld = false;
  bool unscaledTime = false;

  void onUpdate() override;
};

}  // namespace ys
