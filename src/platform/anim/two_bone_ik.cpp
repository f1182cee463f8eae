#include "platform/anim/two_bone_ik.h"

#include <algorithm>
#include <cmath>

namespace ys {

namespace {
glm::quat fromTo(glm::vec3 a, glm::vec3 b) {
  a = glm::normalize(a);
  b = glm::normalize(b);
  const float c = glm::dot(a, b);
  if (c > 0.999999f) return glm::quat(1, 0, 0, 0);
  if (c < -0.999999f) {
    glm::vec3 axis = glm::cross(a, glm::vec3(1, 0, 0));
    if (glm::length(axis) < 1e-4f) axis = glm::cross(a, glm::vec3(0, 1, 0));
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  return glm::angleAxis(std::acos(c), glm::normalize(glm::cross(a, b)));
}

float interior(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  // The angle at b between b→a and b→c.
  return std::acos(std::clamp(glm::dot(glm::normalize(a - b), glm::normalize(c - b)), -1.0f, 1.0f));
}
}  // namespace

void solveTwoBoneIK(Transform& upper, Transform& lower, const Transform& end, glm::vec3 goal, float weight) {
  weight = std::clamp(weight, 0.0f, 1.0f);
  if (weight <= 0.0f) return;
  const glm::quat upperStart = upper.localRotation(), lowerStart = lower.localRotation();
  const glm::vec3 a = upper.position(), b = lower.position(), c = end.position();
  const float l1 = glm::length(b - a), l2 = glm::length(c - b);
  if (l1 < 1e-5f || l2 < 1e-5f) return;
  const float d = std::clamp(glm::length(goal - a), std::abs(l1 - l2) + 1e-4f, l1 + l2 - 1e-4f);

  // The bend plane: the arm's own, or any plane through the goal when it is straight.
  glm::vec3 n = glm::cross(b - a, c - b);
  if (glm::length(n) < 1e-6f) n = glm::cross(b - a, goal - a);
  if (glm::length(n) < 1e-6f) n = glm::cross(b - a, glm::vec3(0, 1, 0));
  if (glm::length(n) < 1e-6f) n = glm::vec3(1, 0, 0);
  n = glm::normalize(n);

  // Elbow first: open or close it to the angle the distance asks for.
  const float want = std::acos(std::clamp((l1 * l1 + l2 * l2 - d * d) / (2.0f * l1 * l2), -1.0f, 1.0f));
  const float have = interior(a, b, c);
  const float delta = have - want;
  glm::quat turn = glm::angleAxis(delta, n);
  if (std::abs(interior(a, b, b + turn * (c - b)) - want) >
      std::abs(interior(a, b, b + glm::inverse(turn) * (c - b)) - want))
    turn = glm::inverse(turn);
  lower.setRotation(turn * lower.rotation());

  // Then the shoulder: point the chain at the goal.
  const glm::vec3 c2 = end.position();
  upper.setRotation(fromTo(c2 - a, goal - a) * upper.rotation());

  if (weight < 1.0f) {
    upper.setLocalRotation(glm::slerp(upperStart, upper.localRotation(), weight));
    lower.setLocalRotation(glm::slerp(lowerStart, lower.localRotation(), weight));
  }
}

}  // namespace ys
