#pragma once
// A chase camera that trails its target at a distance and height, easing its yaw and height
// toward the target's.
#include "platform/core/engine.h"

namespace ys {

class SmoothFollowCSharp : public Component {
 public:
  Ref<SceneObject> target;
  float distance = 10.0f;
  float height = 5.0f;
  float heightDamping = 2.0f;
  float rotationDamping = 3.0f;

  void onLateUpdate() override;
};

}  // namespace ys
