#pragma once
// The health display: hides one icon per count of the shared hit counter.
#include "platform/core/engine.h"

namespace ys {

class GamePlayManager;

class UserHealth : public Component {
 public:
  Ref<GamePlayManager> gpm;  // wired, not used here
  Ref<SceneObject> health1;
  Ref<SceneObject> health2;
  Ref<SceneObject> health3;
  Ref<SceneObject> health4;
  Ref<SceneObject> health5;

  void changeHealth();
};

}  // namespace ys
