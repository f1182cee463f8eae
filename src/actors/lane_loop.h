#pragma once
// A traffic car's lane: the lane starts `offset` metres behind where the car stands, heading
// the way it faces; once the car has come `length` metres along the lane it is put back at the
// lane's start, so the cars of a straight road keep coming.
#include <glm/glm.hpp>

#include "platform/core/engine.h"

namespace ys {

class LaneLoop : public Component {
 public:
  float length = 100.0f;
  float offset = 0.0f;

  void onStart() override;
  void onUpdate() override;

 private:
  glm::vec3 start_{0.0f};
  glm::quat heading_{1, 0, 0, 0};
};

}  // namespace ys
