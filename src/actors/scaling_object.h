#pragma once
// A pulsing marker or button: its scale moves at `speed` per second between its own size times
// `minSize` and times `maxSize`, starting at `startSize`.
#include <glm/glm.hpp>

#include "platform/core/engine.h"

namespace ys {

class ScalingObject : public Component {
 public:
  float startSize = 1.0f;
  float minSize = 1.0f;
  float maxSize = 1.15f;
  float speed = 0.5f;
  glm::vec3 targetScale{1.0f};
  glm::vec3 baseScale{1.0f};
  float currScale = 1.0f;

  void onStart() override;
  void onUpdate() override;
  void ChangeSize(bool bigger);
};

}  // namespace ys
