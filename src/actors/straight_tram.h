#pragma once
// Pins an object's local rotation to a heading of 90 degrees every frame.
#include "platform/core/engine.h"

namespace ys {

class StraightTram : public Component {
 public:
  void onUpdate() override;
};

}  // namespace ys
