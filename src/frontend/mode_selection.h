#pragma once
// The mode screen: race (pedals and steering buttons) or rampage (the joystick). The mode shown
// on arrival is what leaving for level selection keeps when nothing was pressed.
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"

namespace ys {

class ModeSelection : public Component {
 public:
  Ref<AudioSource> btnSound;
  int currentMode = 1;

  void onStart() override;

  void raceMode();
  void rampageMode();
  void toLevelSelection();
  void toMainMenu();
};

}  // namespace ys
