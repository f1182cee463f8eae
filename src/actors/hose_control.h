#pragma once
// The fire hose's trigger: the hose sprays while the player holds its control ("hose" by
// default: the on-screen hose button, or the script's hold).
#include <string>

#include "platform/core/engine.h"

namespace ys {

class HoseControl : public Component {
 public:
  std::string control = "hose";

  void onUpdate() override;
  void onDisable() override;
};

}  // namespace ys
