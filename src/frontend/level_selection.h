#pragma once
// The level screen: one button per level with a lock icon, unlocked by the stored progress; a
// pick goes to the gameplay scene behind the loading overlay (big banner at once, interstitial
// at 1.5 s, the load at 2.5 s), or through a background load with a progress slider.
#include <memory>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/ui/slider.h"

namespace ys {

class LevelSelection : public Component {
 public:
  Ref<AudioSource> btnSound;
  Ref<SceneObject> loading;
  std::vector<Ref<SceneObject>> locks;
  Ref<SceneObject> selectionBtn;
  Ref<Slider> loadslider;
  std::shared_ptr<SceneLoad> async;

  void onStart() override;

  void checkLevelsAreLocked();
  bool checkIfLocked(int leveltoCheck);
  void selectLevel(int num);
  void toGamePlay();
  void ad();
  void levels();
  void LoadScreen();
  void toMainMenu();
  void toModeSelection();
  void toVehicleSelection();
  void toCharacterSelection();

 private:
  Routine loadedScreen();
  void leaveFor(const char* scene);
};

}  // namespace ys
