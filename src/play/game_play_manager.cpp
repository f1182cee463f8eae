/*
 * Runs one level from start to end state: onStart clears the static GameConstants flags, onUpdate
 * turns a raised isLevelFail into a single GameOver, and LevelComplete handles success. Both end
 * states mute the listeners, show their panel, freeze the countdown and bring up ads. The ways out
 * load a scene, and the level to play travels in GameConstants::activeLevel, so nextLevel has to
 * run before the load. LevelComplete already calls nextLevel, which is why code running after it
 * counts back one to name the level just played.
 */
#include "play/game_play_manager.h"

#include "monetisation/ad_calls.h"
#include "monetisation/analytics.h"
#include "monetisation/velmo_ad_handler.h"
#include "platform/core/application.h"
#include "platform/core/reflection.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/screen.h"
#include "platform/render/sky.h"
#include "platform/store/settings_store.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_settings.h"
#include "play/dialog_script.h"
#include "play/level_manager.h"
#include "play/my_screen_fader.h"
#include "play/timer.h"
#include "state/game_constants.h"
#include "state/level_progress.h"

namespace ys {

// The strings are the names under which members are registered. "testing1", "ad" and "levels" are
// also passed to invoke below, so a renamed entry needs the same change there. Members left out,
// such as adCheck, twoTimeCheck and camCount, begin with the header's initial values.
YS_COMPONENT(GamePlayManager, t) {
  t.field("player", &GamePlayManager::player);
  t.field("truck", &GamePlayManager::truck);
  t.field("mainCam", &GamePlayManager::mainCam);
  t.field("leftCam2", &GamePlayManager::leftCam2);
  t.field("frontCam2", &GamePlayManager::frontCam2);
  t.field("rightCam2", &GamePlayManager::rightCam2);
  t.field("topCam2", &GamePlayManager::topCam2);
  t.field("mainCanvas", &GamePlayManager::mainCanvas);
  t.field("pausePanel", &GamePlayManager::pausePanel);
  t.field("levelFailPanel", &GamePlayManager::levelFailPanel);
  t.field("levelCompletePanel", &GamePlayManager::levelCompletePanel);
  t.field("confirmPanel", &GamePlayManager::confirmPanel);
  t.field("rateUsPanel", &GamePlayManager::rateUsPanel);
  t.field("unlockPanel", &GamePlayManager::unlockPanel);
  t.field("loading", &GamePlayManager::loading);
  t.field("lm", &GamePlayManager::lm);
  t.field("time", &GamePlayManager::time);
  t.field("screenFader", &GamePlayManager::screenFader);
  t.field("dialogScript", &GamePlayManager::dialogScript);
  t.field("rewardText", &GamePlayManager::rewardText);
  t.field("nextBtn", &GamePlayManager::nextBtn);
  t.field("arrow", &GamePlayManager::arrow);
  t.field("arrow2", &GamePlayManager::arrow2);
  t.field("radialProgressBar", &GamePlayManager::radialProgressBar);
  t.field("loadingBar", &GamePlayManager::loadingBar);
  t.field("siren", &GamePlayManager::siren);
  t.field("changeControlsBtn", &GamePlayManager::changeControlsBtn);
  t.field("changeCameraBtn", &GamePlayManager::changeCameraBtn);
  t.field("forkLifterSlider", &GamePlayManager::forkLifterSlider);
  t.field("steeringBtn", &GamePlayManager::steeringBtn);
  t.field("ButtonBtn", &GamePlayManager::ButtonBtn);
  t.field("BtnSound", &GamePlayManager::BtnSound);
  t.field("crashSound", &GamePlayManager::crashSound);
  t.field("listener", &GamePlayManager::listener);
  t.field("listener2", &GamePlayManager::listener2);
  t.field("listener3", &GamePlayManager::listener3);
  t.field("waterSplash", &GamePlayManager::waterSplash);
  t.field("oneTimeCheck", &GamePlayManager::oneTimeCheck);
  t.field("reverseCheck", &GamePlayManager::reverseCheck);
  t.field("handBrakeCheck", &GamePlayManager::handBrakeCheck);
  t.field("skySpeed", &GamePlayManager::skySpeed);
  t.field("practiceRun", &GamePlayManager::practiceRun);
  t.op("GameOver", &GamePlayManager::GameOver);
  t.op("LevelComplete", &GamePlayManager::LevelComplete);
  t.op("fadeIn", &GamePlayManager::fadeIn);
  t.op("fadeOut", &GamePlayManager::fadeOut);
  t.op("pauseGame", &GamePlayManager::pauseGame);
  t.op("resumeGame", &GamePlayManager::resumeGame);
  t.op("testing1", &GamePlayManager::testing1);
  t.op("restartGame", &GamePlayManager::restartGame);
  t.op("restartGameWithAd", &GamePlayManager::restartGameWithAd);
  t.op("toMainMenu", &GamePlayManager::toMainMenu);
  t.op("toMainMenuWithAd", &GamePlayManager::toMainMenuWithAd);
  t.op("ad", &GamePlayManager::ad);
  t.op("levels", &GamePlayManager::levels);
  t.op("nextLevel", &GamePlayManager::nextLevel);
  t.op("gotoLevelSelection", &GamePlayManager::gotoLevelSelection);
  t.op("toVehicleSelection", &GamePlayManager::toVehicleSelection);
  t.op("showSkipRewardedAd", &GamePlayManager::showSkipRewardedAd);
  t.op("onRewardedVideoCompleted", &GamePlayManager::onRewardedVideoCompleted);
  t.op("fail", &GamePlayManager::fail);
  t.op("changeCam", &GamePlayManager::changeCam);
  t.op("changeControls", &GamePlayManager::changeControls);
  t.op("toggleSiren", &GamePlayManager::toggleSiren);
  t.op("toggleRatePanel", &GamePlayManager::toggleRatePanel);
  t.op("RateUs", &GamePlayManager::RateUs);
  t.op("toggleConfirmPanel", &GamePlayManager::toggleConfirmPanel);
  t.op("toggleUnlockPanel", &GamePlayManager::toggleUnlockPanel);
  t.op("toggleComplatePanel", &GamePlayManager::toggleComplatePanel);
  t.op("logGameTime", &GamePlayManager::logGameTime);
}

void GamePlayManager::onCreate() {
  // The background music plays softer during a level.
  deref(deref(engine().findWithTag("Music")).getComponent<AudioSource>()).setVolume(0.3f);
}

// The flags are static and outlive a scene load, so a restarted level would otherwise begin with
// the last run's result. With isLevelFail still set, for instance, the first onUpdate would call
// GameOver at once.
void GamePlayManager::onStart() {
  GameConstants::isLevelComplete = false;
  GameConstants::isLevelFail = false;
  GameConstants::failCause = FailCause::None;
  GameConstants::firstObjectiveCleared = false;
  GameConstants::secondObjectiveCleared = false;
  GameConstants::thirdObjectiveCleared = false;
  GameConstants::fourthObjectiveCleared = false;
  GameConstants::fifthObjectiveCleared = false;
  GameConstants::sixthObjectiveCleared = false;
  GameConstants::isAlert = false;
  GameConstants::lastEnemyCheck = false;
  GameConstants::entryCheck = false;
  GameConstants::hitCount = 0;
  Screen::setOrientationLandscapeLeft();
  // Level 8 has no next level, nor has a practice job.
  if (GameConstants::activeLevel == 8 || practiceRun) nextBtn->setActive(false);
  Screen::setNeverSleep();
  // A scene can be entered while the scale is still 0, since gotoLevelSelection and
  // toVehicleSelection load without restoring it.
  Time::setTimeScale(1.0f);
  VelmoAdHandler::hideMREC();
  Analytics::LogLevelStart(GameConstants::activeLevel);
}

void GamePlayManager::onUpdate() {
  // The angle comes from the clock and is not summed per frame, so the frame rate does not change
  // the speed. With the default skySpeed of 0.5, a clock of 60 s gives 30.
  skyMaterial()->setFloat("_Rotation", Time::time() * skySpeed);
  // isLevelFail stays set after a failure, and the timer may set it again. The latch keeps the
  // panel, the ads and the analytics call from repeating every frame.
  if (GameConstants::isLevelFail && !twoTimeCheck) {
    twoTimeCheck = true;
    GameOver();
  }
}

void GamePlayManager::onApplicationQuit() {
  logGameTime();
  SettingsStore::current().save();
}

// Passing true turns the listeners off. In this file only resumeGame turns them back on; the end
// states leave them off until the scene is left.
void GamePlayManager::silence(bool off) {
  listener->setEnabled(!off);
  listener2->setEnabled(!off);
  listener3->setEnabled(!off);
}

void GamePlayManager::setPlayerKinematic(bool kinematic) {
  deref(player->getComponent<Rigidbody>()).setKinematic(kinematic);
}

void GamePlayManager::GameOver() {
  // adCheck is set only at the end of LevelComplete, so a failure raised after the level is won
  // changes nothing.
  if (adCheck) return;
  silence(true);
  levelFailPanel->setActive(true);
  // Stops Timer::step, so the time shown on the result panel no longer moves.
  time->stop = true;
  VelmoAdHandler::showFailureInterstitial();
  VelmoAdHandler::showBanner();
  VelmoAdHandler::showMREC();
  Analytics::LogLevelFail(GameConstants::activeLevel);
}

// Completes a level at most once. The order matters in the middle: nextLevel changes activeLevel,
// and the analytics call below relies on that change.
void GamePlayManager::LevelComplete() {
  if (adCheck) return;
  silence(true);
  levelCompletePanel->setActive(true);
  // restartGame reads this flag to know that activeLevel has already moved on.
  GameConstants::isLevelComplete = true;
  nextLevel();
  toggleRatePanel(true);
  // A countdown left running could still reach its limit and raise isLevelFail behind the
  // completed panel.
  time->stop = true;
  VelmoAdHandler::showSuccessInterstitial();
  VelmoAdHandler::showBanner();
  VelmoAdHandler::showMREC();
  // With level 3 just finished, nextLevel has made activeLevel 4, so 4 - 1 reports level 3.
  Analytics::LogLevelComplete(GameConstants::activeLevel - 1);
  adCheck = true;
}

// The argument is ignored: the length of the fade is the fader's own transitionTime.
void GamePlayManager::fadeIn(float) { screenFader->startFade(); }

void GamePlayManager::fadeOut() {}

// Stops the level in several ways at once: the time scale halts game time, the kinematic body no
// longer answers to forces, and pauseCheck tells other code that the game is paused.
void GamePlayManager::pauseGame() {
  GameConstants::pauseCheck = true;
  silence(true);
  setPlayerKinematic(true);
  BtnSound->play();
  Time::setTimeScale(0.0f);
  updateCheck = false;
  pausePanel->setActive(true);
  VelmoAdHandler::showPauseInterstitial();
  VelmoAdHandler::showMREC();
}

void GamePlayManager::resumeGame() {
  // pauseCheck stays true for another 0.4 s after the game resumes. The wait is only counted down
  // once the time scale is back at 1, which happens a few lines below.
  invoke("testing1", 0.4f);
  silence(false);
  setPlayerKinematic(false);
  BtnSound->play();
  Time::setTimeScale(1.0f);
  updateCheck = true;
  pausePanel->setActive(false);
  VelmoAdHandler::hideMREC();
}

// The delayed half of resumeGame, reached by name through invoke.
void GamePlayManager::testing1() { GameConstants::pauseCheck = false; }

void GamePlayManager::restartGame() {
  BtnSound->play();
  Time::setTimeScale(1.0f);
  // After a completed level activeLevel names the next one, so it steps back to replay the same
  // level: 3 became 4 and returns to 3. After a failure or from the pause panel it never moved and
  // is left alone.
  if (GameConstants::isLevelComplete) GameConstants::activeLevel -= 1;
  engine().loadScene(engine().activeSceneName());
}

void GamePlayManager::restartGameWithAd() {
  BtnSound->play();
  Time::setTimeScale(1.0f);
  engine().loadScene(engine().activeSceneName());
}

void GamePlayManager::toMainMenu() {
  BtnSound->play();
  loading->setActive(true);
  VelmoAdHandler::showMREC();
  // The two delays are staggered: the interstitial is asked for at 1.5 s and the menu loads at 2.5
  // s, so levels, which ends this scene, must stay the later one.
  invoke("ad", 1.5f);
  invoke("levels", 2.5f);
  // Leaving from the pause panel: the delayed calls need time to run.
  Time::setTimeScale(1.0f);
}

void GamePlayManager::toMainMenuWithAd() { toMainMenu(); }

void GamePlayManager::ad() { VelmoAdHandler::showPlayButtonInterstitial(); }

void GamePlayManager::levels() {
  // toMainMenu put this ad up over the loading screen; it is taken down before the menu scene
  // appears.
  VelmoAdHandler::hideMREC();
  engine().loadScene("MainMenu");
}

void GamePlayManager::nextLevel() {
  if (practiceRun) {
    // The increment is still needed in a practice run, because LevelComplete and restartGame both
    // subtract one afterwards.
    ++GameConstants::activeLevel;  // the unlocked levels stay as the campaign left them
    return;
  }
  advanceActiveLevel(SettingsStore::current());
}

// Despite its name it loads the gameplay scene itself, where LevelManager sets up whatever
// activeLevel holds.
void GamePlayManager::gotoLevelSelection() {
  BtnSound->play();
  engine().loadScene("GamePlay");
}

void GamePlayManager::toVehicleSelection() { engine().loadScene("CharacterSelection"); }

void GamePlayManager::showSkipRewardedAd() {
  // The ad answers later, when this manager may be gone. The callbacks hold a Ref and test it, so
  // a late answer is dropped and no dead object is used.
  Ref<GamePlayManager> self(this);
  AdCalls::instance->ShowRewardedAd(
      [self] {
        if (auto* m = self.get())
          Engine::guarded(m, "onRewardedVideoCompleted", [m] { m->onRewardedVideoCompleted(); });
      },
      [self] {
        if (auto* m = self.get()) Engine::guarded(m, "fail", [m] { m->fail(); });
      });
}

// The level moves on first, because the scene being loaded reads activeLevel as it starts.
void GamePlayManager::onRewardedVideoCompleted() {
  nextLevel();
  gotoLevelSelection();
}

void GamePlayManager::fail() { rewardText->setText("No Reward At the Moment or No Internet at the Moment!"); }

void GamePlayManager::changeCam() {
  // Cycles 1, 2, 3 and back to 1. The count starts at 1 for the main camera, so the first press
  // shows leftCam2, the second topCam2 and the third the main camera again; frontCam2 and
  // rightCam2 take no part.
  camCount = camCount >= 3 ? 1 : camCount + 1;
  mainCam->setActive(camCount == 1);
  leftCam2->setActive(camCount == 2);
  topCam2->setActive(camCount == 3);
}

void GamePlayManager::changeControls() {
  // The wheel setting and the flag switch first: a button without a picture keeps them.
  const bool wheel = !steeringCheck;
  deref(engine().findObjectOfType<VehicleSettings>()).setSteeringWheel(wheel);
  steeringCheck = wheel;
  // The button shows ButtonBtn while the wheel is in use and steeringBtn otherwise.
  deref(changeControlsBtn->getComponent<Image>()).sprite = wheel ? ButtonBtn : steeringBtn;
}

void GamePlayManager::toggleSiren() {
  // sirenCheck is true while the siren is off. It starts false, so the first call switches the
  // siren off.
  if (sirenCheck) {
    siren->setActive(true);
    sirenCheck = false;
  } else {
    siren->setActive(false);
    sirenCheck = true;
  }
}

void GamePlayManager::toggleRatePanel(bool val) {
  if (!val) {
    rateUsPanel->setActive(false);
    return;
  }
  // Asking to show the panel is only a request: takeRatingTurn decides whether it appears this
  // time. Hiding it, above, is unconditional.
  if (takeRatingTurn(SettingsStore::current())) rateUsPanel->setActive(true);
}

void GamePlayManager::RateUs() {
  BtnSound->play();
  Application::openURL(GameConstants::rateUsLink);
  SettingsStore::current().setInt(GameConstants::rateUs, 1);
  // Saved at once and not left to onApplicationQuit, since opening the link can move the player
  // out of the game.
  SettingsStore::current().save();
  toggleRatePanel(false);
}

// Swaps the failed panel and the confirm panel, so just one of the two is showing after each call.
void GamePlayManager::toggleConfirmPanel(bool val) {
  if (val) {
    levelFailPanel->setActive(false);
    confirmPanel->setActive(true);
    updateCheck = false;
  } else {
    confirmPanel->setActive(false);
    levelFailPanel->setActive(true);
  }
}

void GamePlayManager::toggleUnlockPanel(bool val) { unlockPanel->setActive(val); }

void GamePlayManager::toggleComplatePanel(bool val) {
  if (val) {
    levelCompletePanel->setActive(true);
  } else {
    // Closing the panel also restores normal speed, in case time was halted while it was up.
    Time::setTimeScale(1.0f);
    levelCompletePanel->setActive(false);
  }
}

// Converts the clock's seconds to fractional minutes: 90 s is logged as 1.5.
void GamePlayManager::logGameTime() { log::info("min: {}", Time::time() / 60.0f); }

}  // namespace ys
