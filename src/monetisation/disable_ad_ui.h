#pragma once
// An overlay of the ad screens that hides itself 0.95 s of game time after being shown.
#include "platform/core/engine.h"

namespace ys {

class DisableAdUi : public Component {
 public:
  void onEnable() override;

 private:
  Routine disableui();
};

}  // namespace ys
