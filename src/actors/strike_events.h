#pragma once
// Runs its bound operations whenever the player's vehicle strikes the object (after the object's
// own components have heard the strike): the health icons follow the hit counter this way.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace ys {

class StrikeEvents : public Component {
 public:
  std::vector<OpBinding> onStrike;

  void onCollision(const Contact& other) override;
};

}  // namespace ys
