#pragma once
// A figure walking its path with the path mover. When the level-wide alert rises it breaks into
// a run (once); `Death` plays its death and keeps it stopped from then on.
#include "platform/core/engine.h"

namespace ys {

class EnemyScript : public Component {
 public:
  bool alertCheck = false;
  bool isDead = false;

  void onUpdate() override;
  void startRunning();
  void Death();
};

}  // namespace ys
