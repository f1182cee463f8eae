/*
 * Runs the main menu's buttons and its exit panel. Play raises the overlay and schedules ad and
 * levels by name, while the three selection screens ask for an interstitial and load their scene
 * in the same call. Starting the menu also seeds the stored level progress that the level screen
 * reads.
 */
#include "frontend/main_menu.h"

#include "monetisation/velmo_ad_handler.h"
#include "platform/core/application.h"
#include "platform/core/reflection.h"
#include "platform/input/input.h"
#include "platform/render/screen.h"
#include "platform/store/settings_store.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(MainMenu, t) {
  t.field("btnSound", &MainMenu::btnSound);
  t.field("exitPanel", &MainMenu::exitPanel);
  t.field("loading", &MainMenu::loading);
  t.op("toLevelSelection", &MainMenu::toLevelSelection);
  t.op("toVehicleSelection", &MainMenu::toVehicleSelection);
  t.op("toCharacterSelection", &MainMenu::toCharacterSelection);
  t.op("toModeSelection", &MainMenu::toModeSelection);
  t.op("RateUs", &MainMenu::RateUs);
  t.op("MoreApps", &MainMenu::MoreApps);
  t.op("toggleExitScreen", &MainMenu::toggleExitScreen);
  t.op("YesExit", &MainMenu::YesExit);
  t.op("NoResumePlay", &MainMenu::NoResumePlay);
  t.op("ad", &MainMenu::ad);
  t.op("levels", &MainMenu::levels);
}

void MainMenu::onStart() {
  // Coming back from a paused level must not hold the delayed steps of play.
  Time::setTimeScale(1.0f);
  SettingsStore& store = SettingsStore::current();
  // Written only when the key is absent, so a returning player's progress is kept and a new one
  // starts with level 1 open.
  if (!store.hasKey(GameConstants::unlockedLevels)) store.setInt(GameConstants::unlockedLevels, 1);
  Screen::setOrientationLandscapeLeft();
}

void MainMenu::onUpdate() {
  // Acts on the key's release, so holding Back does not ask for the ad on every frame. While
  // policyPanelOn is false the key does nothing here.
  if (Input::getKeyUp("Back") && GameConstants::policyPanelOn) {
    VelmoAdHandler::showExitInterstitial();
    exitPanel->setActive(true);
  }
}

void MainMenu::toLevelSelection() {
  btnSound->play();
  loading->setActive(true);
  VelmoAdHandler::showMREC();
  // Timed from the same call: the interstitial is asked for at 1.5 s and the scene changes at 2.5
  // s, which leaves one second between them.
  invoke("ad", 1.5f);
  invoke("levels", 2.5f);
}

void MainMenu::ad() { VelmoAdHandler::showPlayButtonInterstitial(); }

void MainMenu::levels() {
  // Takes down the banner that toLevelSelection put up, before the menu scene is left.
  VelmoAdHandler::hideMREC();
  engine().loadScene("LevelSelection");
}

void MainMenu::toCharacterSelection() {
  btnSound->play();
  VelmoAdHandler::showPlayButtonInterstitial();
  engine().loadScene("CharacterSelection");
}

void MainMenu::toVehicleSelection() {
  btnSound->play();
  VelmoAdHandler::showPlayButtonInterstitial();
  engine().loadScene("VehicleSelection");
}

void MainMenu::toModeSelection() {
  btnSound->play();
  VelmoAdHandler::showPlayButtonInterstitial();
  engine().loadScene("ModeSelection");
}

void MainMenu::RateUs() {
  btnSound->play();
  Application::openURL(GameConstants::rateUsLink);
}

void MainMenu::MoreApps() {
  btnSound->play();
  Application::openURL(GameConstants::moreAppsLink);
}

// Sets the panel directly and asks for no ad, unlike the Back key.
void MainMenu::toggleExitScreen(bool val) { exitPanel->setActive(val); }

void MainMenu::YesExit() { Application::quit(); }

void MainMenu::NoResumePlay() { exitPanel->setActive(false); }

}  // namespace ys
