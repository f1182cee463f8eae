#pragma once
// Says in the log when its screen is shown or hidden.
#include "platform/core/engine.h"

namespace ys {

class MyTest : public Component {
 public:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace ys
