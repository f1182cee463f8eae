#pragma once
// Where the scene is heard from. Sound is heard while at least one listener is enabled on a
// shown object; with every listener disabled (the pause and result screens do this) the scene
// is silent, though sources keep playing on.
#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace ys {

class AudioListener : public Component {
 public:
  ~AudioListener() override;
  void onEnable() override;
  void onDisable() override;

  int32_t audioSlot = -1;
};

}  // namespace ys
