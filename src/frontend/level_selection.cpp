/*
 * Opens level buttons according to stored progress and takes a picked level into the GamePlay
 * scene. A pick is checked against that same progress and written to GameConstants::activeLevel;
 * toGamePlay then raises the loading overlay and leaves the rest to two delayed steps, ad and
 * levels. LoadScreen is a separate way in that loads the scene in the background behind a slider
 * and leaves activeLevel as it stands.
 */
#include "frontend/level_selection.h"

#include "monetisation/velmo_ad_handler.h"
#include "platform/core/reflection.h"
#include "platform/render/screen.h"
#include "platform/store/settings_store.h"
#include "platform/ui/button.h"
#include "state/game_constants.h"
#include "state/level_progress.h"

namespace ys {

// The strings "ad" and "levels" are also the ones toGamePlay hands to invoke, so a rename has to
// be made in both places.
YS_COMPONENT(LevelSelection, t) {
  t.field("btnSound", &LevelSelection::btnSound);
  t.field("loading", &LevelSelection::loading);
  t.field("locks", &LevelSelection::locks);
  t.field("selectionBtn", &LevelSelection::selectionBtn);
  t.field("loadslider", &LevelSelection::loadslider);
  t.op("checkLevelsAreLocked", &LevelSelection::checkLevelsAreLocked);
  t.op("selectLevel", &LevelSelection::selectLevel);
  t.op("toGamePlay", &LevelSelection::toGamePlay);
  t.op("ad", &LevelSelection::ad);
  t.op("levels", &LevelSelection::levels);
  t.op("LoadScreen", &LevelSelection::LoadScreen);
  t.op("toMainMenu", &LevelSelection::toMainMenu);
  t.op("toModeSelection", &LevelSelection::toModeSelection);
  t.op("toVehicleSelection", &LevelSelection::toVehicleSelection);
  t.op("toCharacterSelection", &LevelSelection::toCharacterSelection);
}

void LevelSelection::onStart() {
  checkLevelsAreLocked();
  // A time scale left over from a paused level would hold back the delayed steps of toGamePlay.
  Time::setTimeScale(1.0f);
  Screen::setOrientationLandscapeLeft();
}

// Entry i of locks stands for level i + 1: with 3 levels unlocked, entries 0, 1 and 2 open and
// entry 3 onwards stays shut. The button is looked up on the icon's parent, so each icon must sit
// directly under its button. A locked entry's icon is left as the scene has it.
void LevelSelection::checkLevelsAreLocked() {
  for (size_t i = 0; i < locks.size(); ++i) {
    const int unlocked = SettingsStore::current().getInt(GameConstants::unlockedLevels, 1);
    SceneObject& lock = *locks[i];
    Button& button = deref(deref(lock.transform().parent()).getComponent<Button>());
    if (static_cast<int>(i) < unlocked) {
      lock.setActive(false);
      button.interactable = true;
    } else {
      button.interactable = false;
    }
  }
}

bool LevelSelection::checkIfLocked(int leveltoCheck) { return isLevelUnlocked(SettingsStore::current(), leveltoCheck); }

void LevelSelection::selectLevel(int num) {
  btnSound->play();
  // A locked pick ends after the click sound, with activeLevel unchanged.
  if (!checkIfLocked(num)) return;
  GameConstants::activeLevel = num;
  toGamePlay();
}

void LevelSelection::toGamePlay() {
  btnSound->play();
  loading->setActive(true);
  VelmoAdHandler::showMREC();
  // Both delays count from this call, so ad runs one second before levels, which also takes down
  // the banner shown above.
  invoke("ad", 1.5f);
  invoke("levels", 2.5f);
}

void LevelSelection::ad() { VelmoAdHandler::showPlayButtonInterstitial(); }

void LevelSelection::levels() {
  VelmoAdHandler::hideMREC();
  engine().loadScene("GamePlay");
}

void LevelSelection::LoadScreen() { startRoutine("loadedScreen", loadedScreen()); }

Routine LevelSelection::loadedScreen() {
  loading->setActive(true);
  async = engine().loadSceneAsync("GamePlay");
  // Holds the loaded scene back so that it cannot replace this one before the slider has been
  // filled.
  async->allowSceneActivation = false;
  while (!async->isDone()) {
    loadslider->setValue(async->progress());
    // Progress of 0.9 is taken as loaded and waiting: the slider jumps to full and the scene is
    // released.
    if (async->progress() == 0.9f) {
      loadslider->setValue(1.0f);
      log::info("slider1: {}", loadslider->getValue());
      async->allowSceneActivation = true;
    }
    // Gives the frame back between polls; without it the loop would never let the slider be drawn.
    co_await nextFrame();
  }
}

void LevelSelection::leaveFor(const char* scene) {
  btnSound->play();
  engine().loadScene(scene);
}

void LevelSelection::toMainMenu() { leaveFor("MainMenu"); }
void LevelSelection::toModeSelection() { leaveFor("ModeSelection"); }
void LevelSelection::toVehicleSelection() { leaveFor("VehicleSelection"); }
void LevelSelection::toCharacterSelection() { leaveFor("CharacterSelection"); }

}  // namespace ys
