#pragma once
// Keeps a moving object upright: every frame its local pitch and roll are cleared and its
// heading kept.
#include "platform/core/engine.h"

namespace ys {

class StraightTraffic : public Component {
 public:
  void onUpdate() override;
};

}  // namespace ys
