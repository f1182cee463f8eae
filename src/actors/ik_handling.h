#pragma once
// Pulls a figure's right hand toward a target in the animator's hand-goal pass, by `IKWeight`
// (0 to 1). It sits on the animator's own object.
#include "platform/anim/animator.h"
#include "platform/core/engine.h"

namespace ys {

class IKHandling : public Component {
 public:
  Ref<Animator> anim;
  float IKWeight = 1.0f;
  Ref<SceneObject> IKTarget;

  void onStart() override;
  void onHandGoalPass(int layer) override;
};

}  // namespace ys
