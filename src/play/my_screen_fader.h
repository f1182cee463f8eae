#pragma once
// The fade that covers every stage change: shows the overlay (the first child), starts the
// animator's fade and ends it after `transitionTime` seconds of game time.
#include "platform/anim/animator.h"
#include "platform/core/engine.h"

namespace ys {

class MyScreenFader : public Component {
 public:
  Ref<Animator> anim;
  float transitionTime = 2.5f;

  void onStart() override;
  void startFade();
  void endFade();
};

}  // namespace ys
