#pragma once
// Turns its object about the vertical axis at a steady rate: the menus' vehicle on show.
#include "platform/core/engine.h"

namespace ys {

class Turntable : public Component {
 public:
  float degreesPerSecond = 20.0f;

  void onUpdate() override;
};

}  // namespace ys
