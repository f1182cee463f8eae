#pragma once
// A three-step arrow chase: each arrow in turn is lit for `interval` seconds of game time.
#include <vector>

#include "platform/core/engine.h"

namespace ys {

class DirectionArrowAnim : public Component {
 public:
  std::vector<Ref<SceneObject>> Arrows;
  float interval = 0.7f;

  void onStart() override;
  void one();
  void two();
  void three();

 private:
  void light(size_t lit);
};

}  // namespace ys
