#pragma once
// The main menu: play (to level selection behind the loading overlay, with the big banner and
// an interstitial on the way), the selection screens, rating and more games, and the exit
// confirmation on the Back key once the consent panel is out of the way.
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"

namespace ys {

class MainMenu : public Component {
 public:
  Ref<AudioSource> btnSound;
  Ref<SceneObject> exitPanel;
  Ref<SceneObject> loading;

  void onStart() override;
  void onUpdate() override;

  void toLevelSelection();
  void toVehicleSelection();
  void toCharacterSelection();
  void toModeSelection();
  void RateUs();
  void MoreApps();
  void toggleExitScreen(bool val);
  void YesExit();
  void NoResumePlay();
  void ad();
  void levels();
};

}  // namespace ys
