#pragma once
// Shows the model of the chosen machine on a menu's turntable: entry activeCharacter - 1 of
// `models`, the first one when the choice is beyond the list.
#include <vector>

#include "platform/core/engine.h"

namespace ys {

class ChosenModel : public Component {
 public:
  std::vector<Ref<SceneObject>> models;

  void onStart() override;
};

}  // namespace ys
