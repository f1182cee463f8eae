#pragma once
// Shows the large car for choice 1 and the small one for any other choice.
#include "platform/core/engine.h"

namespace ys {

class SelectVehicle : public Component {
 public:
  Ref<SceneObject> largeCar;
  Ref<SceneObject> smallCar;

  void onStart() override;
};

}  // namespace ys
