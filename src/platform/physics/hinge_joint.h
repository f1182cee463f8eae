#pragma once
#include "platform/physics/joint.h"

namespace ys {

// Lets the two bodies turn about `axis` (local to the object) through `anchor`; with
// `useLimits` the angle stays within [minAngle, maxAngle] degrees.
class HingeJoint : public Joint {
 public:
  glm::vec3 axis{1.0f, 0.0f, 0.0f};
  bool useLimits = false;
  float minAngle = -45.0f;
  float maxAngle = 45.0f;
};

}  // namespace ys
