#pragma once
// Circles an object about the vertical axis through its target's start position, 20 ×
// `speedMod` degrees per second of game time, turning it with the circle.
#include <glm/glm.hpp>

#include "platform/core/engine.h"

namespace ys {

class RotateAround : public Component {
 public:
  Ref<SceneObject> target;
  float speedMod = 10.0f;
  glm::vec3 point{0.0f};

  void onStart() override;
  void onUpdate() override;
};

}  // namespace ys
