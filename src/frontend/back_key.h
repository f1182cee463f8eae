#pragma once
// The phone's Back key on a screen: when it is released, the screen's back button is pressed
// (onBack names the operations that button runs).
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace ys {

class BackKey : public Component {
 public:
  std::vector<OpBinding> onBack;

  void onUpdate() override;
};

}  // namespace ys
