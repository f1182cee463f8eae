#pragma once
// A swinging pole barrier: its animator's `goBack` is false for the first `time` seconds, then
// flips every `time` seconds for as long as the level runs; the player's vehicle reaching a
// "pole" sets `goUp`, which nothing clears.
#include "platform/anim/animator.h"
#include "platform/core/engine.h"

namespace ys {

class AnimationSet : public Component {
 public:
  Ref<Animator> animator;
  float time = 4.0f;

  void onStart() override;
  void onTriggerEnter(const Contact& other) override;
  void goBack();
  void goBackAgain();
};

}  // namespace ys
