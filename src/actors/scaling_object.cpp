/*
 * Steps the local scale toward targetScale each frame. When it arrives, ChangeSize picks the next
 * target, so the turn at either end comes from the two comparisons in onUpdate.
 */
#include "actors/scaling_object.h"

#include <algorithm>

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(ScalingObject, t) {
  t.field("startSize", &ScalingObject::startSize);
  t.field("minSize", &ScalingObject::minSize);
  t.field("maxSize", &ScalingObject::maxSize);
  t.field("speed", &ScalingObject::speed);
  t.op("ChangeSize", &ScalingObject::ChangeSize);
}

namespace {
bool same(glm::vec3 a, glm::vec3 b) {
  const glm::vec3 d = a - b;
  // Compares squared lengths, so 1e-10 means the scales are less than 1e-5 apart.
  return glm::dot(d, d) < 1e-10f;
}
}  // namespace

void ScalingObject::onStart() {
  baseScale = transform().localScale();
  transform().setLocalScale(baseScale * startSize);
  currScale = startSize;
  targetScale = baseScale * startSize;
}

void ScalingObject::onUpdate() {
  Transform& t = transform();
  const glm::vec3 now = t.localScale();
  const glm::vec3 to = targetScale - now;
  const float left = glm::length(to);
  const float step = speed * Time::deltaTime();
  // Landing exactly on the target when the rest fits in one step prevents overshoot, and the test
  // on left avoids a division by zero.
  if (left > 0.0f) t.setLocalScale(left <= step ? targetScale : now + to / left * step);
  // With the defaults, arriving at 1.15 takes currScale to 0.15, clamped to 1.0, so it shrinks.
  // Arriving at 1.0 passes both checks, and the second takes currScale to 2.0, clamped to 1.15, so
  // it grows again.
  if (same(t.localScale(), targetScale)) ChangeSize(false);
  if (same(t.localScale(), baseScale)) ChangeSize(true);
}

void ScalingObject::ChangeSize(bool bigger) {
  currScale += bigger ? 1.0f : -1.0f;
  currScale = std::clamp(currScale, minSize, maxSize);
  targetScale = baseScale * currScale;
}

}  // namespace ys
