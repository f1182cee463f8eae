#pragma once
// The character screen: a carousel of the three forklift models with next and previous, lock
// panels that only show and hide, and the choice handed to level selection.
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/ui/text.h"

namespace ys {

class CharacterSelection : public Component {
 public:
  Ref<AudioSource> btnSound;
  Ref<SceneObject> loading;
  std::vector<Ref<SceneObject>> characters;
  Ref<SceneObject> lockImg;
  Ref<SceneObject> dialog;
  Ref<Text> dialogTxt;
  Ref<SceneObject> selectBtn;
  Ref<SceneObject> unlockBtn;
  Ref<SceneObject> confirmationPanel;
  Ref<SceneObject> completionPanel;
  Ref<SceneObject> completionPanel2;
  int currentCharacter = 0;

  void onStart() override;

  void nextCar();
  void prevCar();
  void unlockCharacter();
  void test();
  void toggleConfirmationPanel(bool val);
  void toggleCompletionPanel(bool val);
  void toggleCompletionPanel2(bool val);
  void toLevelSelection();
  void toMainMenu();

 private:
  void showFirst();
  void showOnly(int k);
  void hideAll();
  void togglePanel(Ref<SceneObject>& panel, bool val);
};

}  // namespace ys
