#pragma once
// The on-screen target arrow: turns toward its target after every frame, shows the distance
// left in metres, and hides itself on arrival.
#include "platform/core/engine.h"
#include "platform/ui/text.h"

namespace ys {

class MyLookAt : public Component {
 public:
  Ref<SceneObject> target;
  float distance = 0.0f;
  Ref<Text> distTxt;

  void onLateUpdate() override;
};

}  // namespace ys
