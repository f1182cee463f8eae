#pragma once
// Points a figure's right forearm at a target after the animation pose is applied, then turns
// it further by `Offset` (Euler degrees, in the bone's own axes).
#include <glm/glm.hpp>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"

namespace ys {

class AimScript : public Component {
 public:
  Ref<SceneObject> Target;
  glm::vec3 Offset{0.0f};
  Ref<Animator> anim;
  Ref<SceneObject> chest;

  void onStart() override;
  void onLateUpdate() override;
};

}  // namespace ys
