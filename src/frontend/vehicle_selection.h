#pragma once
// The vehicle screen: the two truck cabs, the large and the small, with the name of the one
// shown; the choice goes to level selection.
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/ui/text.h"

namespace ys {

class VehicleSelection : public Component {
 public:
  Ref<AudioSource> btnSound;
  Ref<SceneObject> smallCar;
  Ref<SceneObject> largeCar;
  Ref<Text> carName;
  int currentCar = 1;

  void onStart() override;
  void onUpdate() override;

  void nextCar();
  void prevCar();
  void toLevelSelection();
  void toMainMenu();
};

}  // namespace ys
