#pragma once
// Presses the Button on its own object when one of its keys goes down, as a click would: "C"
// (and the gamepad's "PadY") changes the camera on a desktop. A hidden, disabled or
// non-interactable button takes no press.
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace ys {

class KeyShortcut : public Component {
 public:
  std::vector<std::string> keys;

  void onUpdate() override;
};

}  // namespace ys
