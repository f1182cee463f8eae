#pragma once
// Marks a figure the target arrow may point at; it does nothing by itself.
#include "platform/core/engine.h"

namespace ys {

class GamePlayManager;

class LookAtMe : public Component {
 public:
  Ref<GamePlayManager> gpm;
  Ref<SceneObject> arrow;

  void onStart() override {}
};

}  // namespace ys
