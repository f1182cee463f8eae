#pragma once
// A radial bar of a loading screen: it shows what the scene gives it and moves nothing.
#include "platform/core/engine.h"

namespace ys {

class RadialLoadingBar : public Component {
 public:
  Ref<SceneObject> loadingBar;
  float currentAmount = 0.0f;
  float speed = 0.0f;
};

}  // namespace ys
