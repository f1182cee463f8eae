#pragma once
// A two-state animation driven by an animator's boolean parameters: while `inParameter` is
// true the graphic's alpha rises to 1, while `outParameter` is true it falls to 0, each over
// `seconds` of game time scaled by the animator's speed. The screen fader's overlay plays its
// fade this way ("start" darkens, "resume" clears).
#include <string>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

namespace ys {

class ParameterFade : public Component {
 public:
  Ref<Animator> animator;
  Ref<Graphic> graphic;
  std::string inParameter = "start";
  std::string outParameter = "resume";
  float seconds = 0.5f;
  bool raycastWhileVisible = true;  // the overlay takes touches only while it can be seen

  void onUpdate() override;
};

}  // namespace ys
