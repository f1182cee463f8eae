/*
 * Tracks the shown model by currentCharacter, which counts from 1 and is 0 only until the first
 * step. The next and previous buttons move that number, wrap it at the ends and switch the models
 * to match. Unlocking opens the panel belonging to the number, and toLevelSelection passes the
 * number on through GameConstants.
 */
#include "frontend/character_selection.h"

#include "platform/core/reflection.h"
#include "platform/store/settings_store.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(CharacterSelection, t) {
  t.field("btnSound", &CharacterSelection::btnSound);
  t.field("loading", &CharacterSelection::loading);
  t.field("characters", &CharacterSelection::characters);
  t.field("lockImg", &CharacterSelection::lockImg);
  t.field("dialog", &CharacterSelection::dialog);
  t.field("dialogTxt", &CharacterSelection::dialogTxt);
  t.field("selectBtn", &CharacterSelection::selectBtn);
  t.field("unlockBtn", &CharacterSelection::unlockBtn);
  t.field("confirmationPanel", &CharacterSelection::confirmationPanel);
  t.field("completionPanel", &CharacterSelection::completionPanel);
  t.field("completionPanel2", &CharacterSelection::completionPanel2);
  t.field("currentCharacter", &CharacterSelection::currentCharacter);
  t.op("nextCar", &CharacterSelection::nextCar);
  t.op("prevCar", &CharacterSelection::prevCar);
  t.op("unlockCharacter", &CharacterSelection::unlockCharacter);
  t.op("test", &CharacterSelection::test);
  t.op("toggleConfirmationPanel", &CharacterSelection::toggleConfirmationPanel);
  t.op("toggleCompletionPanel", &CharacterSelection::toggleCompletionPanel);
  t.op("toggleCompletionPanel2", &CharacterSelection::toggleCompletionPanel2);
  t.op("toLevelSelection", &CharacterSelection::toLevelSelection);
  t.op("toMainMenu", &CharacterSelection::toMainMenu);
}

// Stepping on from 0 selects character 1 and shows the first model, and it also plays the button
// sound.
void CharacterSelection::onStart() { nextCar(); }

void CharacterSelection::nextCar() {
  btnSound->play();
  const int old = currentCharacter;
  currentCharacter = old + 1;
  // With three models, stepping on from 3 gives 4, which is past the end, so the number returns to
  // 1 and the switch is skipped.
  if (currentCharacter > static_cast<int>(characters.size())) {
    currentCharacter = 1;
    log::info("next 1");
    showFirst();
    return;
  }
  // This switch uses the number before the step, whereas prevCar uses the one after it. Case 1
  // here and case 2 there therefore both show index 1.
  switch (old) {
    case 0:
      log::info("next 1");
      showFirst();
      break;
    case 1:
      log::info("next 2");
      showOnly(1);
      break;
    case 2:
      log::info("next 3");
      showOnly(2);
      break;
    case 3:
      log::info("next 3");
      hideAll();
      break;
    default:
      log::info("next def");
      showFirst();
      break;
  }
}

void CharacterSelection::prevCar() {
  btnSound->play();
  currentCharacter -= 1;
  // With three models, stepping back from 1 gives 0, which becomes 3 and shows index 2.
  if (currentCharacter == 0) currentCharacter = static_cast<int>(characters.size());
  switch (currentCharacter) {
    case 1:
      log::info("prev 1");
      showFirst();
      break;
    case 2:
      log::info("prev 2");
      showOnly(1);
      break;
    case 3:
      log::info("prev 3");
      showOnly(2);
      break;
    // The number reaches 4 only when the list has at least four entries; the first three models
    // are then all hidden.
    case 4:
      log::info("next 4");
      hideAll();
      break;
    default:
      log::info("prev def");
      showFirst();
      break;
  }
}

// Besides the model, this resets the lock image and the two buttons to the unlocked state. The at
// calls throw when the list holds fewer than three models.
void CharacterSelection::showFirst() {
  characters.at(0)->setActive(true);
  characters.at(1)->setActive(false);
  characters.at(2)->setActive(false);
  lockImg->setActive(false);
  selectBtn->setActive(true);
  unlockBtn->setActive(false);
}

// Here k counts from 0, one less than the character number. The lock image and the buttons keep
// their state.
void CharacterSelection::showOnly(int k) {
  for (int i = 0; i < 3; ++i) characters.at(static_cast<size_t>(i))->setActive(i == k);
}

void CharacterSelection::hideAll() {
  for (size_t i = 0; i < 3; ++i) characters.at(i)->setActive(false);
}

// Characters 2, 3 and 4 each have their own panel; for the first one the call does nothing.
void CharacterSelection::unlockCharacter() {
  switch (currentCharacter) {
    case 2:
      toggleConfirmationPanel(true);
      break;
    case 3:
      toggleCompletionPanel(true);
      break;
    case 4:
      toggleCompletionPanel2(true);
      break;
    default:
      break;
  }
}

// The lock image and the panel are opposites: opening a panel hides the lock, and closing it
// brings the lock back.
void CharacterSelection::togglePanel(Ref<SceneObject>& panel, bool val) {
  lockImg->setActive(!val);
  panel->setActive(val);
}

void CharacterSelection::toggleConfirmationPanel(bool val) { togglePanel(confirmationPanel, val); }
void CharacterSelection::toggleCompletionPanel(bool val) { togglePanel(completionPanel, val); }
void CharacterSelection::toggleCompletionPanel2(bool val) { togglePanel(completionPanel2, val); }

void CharacterSelection::test() {
  SettingsStore::current().save();
  lockImg->setActive(false);
  // The panel is closed directly because togglePanel with false would show the lock image again.
  confirmationPanel->setActive(false);
  unlockBtn->setActive(false);
  selectBtn->setActive(true);
}

void CharacterSelection::toLevelSelection() {
  // The choice is stored before the load so that the next scene can read it as it starts. It still
  // counts from 1, as ChosenModel expects.
  GameConstants::activeCharacter = currentCharacter;
  btnSound->play();
  engine().loadScene("LevelSelection");
}

void CharacterSelection::toMainMenu() {
  btnSound->play();
  engine().loadScene("MainMenu");
}

}  // namespace ys
