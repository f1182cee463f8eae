#pragma once
// The hub of the gameplay scene: starts the level, watches for a raised failure, and owns the
// level's end states (failed, completed), pause and resume, restart, the next level, the way
// back to the main menu and the rewarded skip; it also carries the camera cycle, the steering
// switch, the siren and the rotating sky. Missions reach it through their `gpm` field.
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/asset_ref.h"
#include "platform/core/engine.h"
#include "platform/ui/text.h"

namespace ys {

class LevelManager;
class Timer;
class MyScreenFader;
class DialogScript;

class GamePlayManager : public Component {
 public:
  Ref<SceneObject> player;
  Ref<SceneObject> truck;
  Ref<SceneObject> mainCam;
  Ref<SceneObject> leftCam2;
  Ref<SceneObject> frontCam2;
  Ref<SceneObject> rightCam2;
  Ref<SceneObject> topCam2;
  Ref<SceneObject> mainCanvas;
  Ref<SceneObject> pausePanel;
  Ref<SceneObject> levelFailPanel;
  Ref<SceneObject> levelCompletePanel;
  Ref<SceneObject> confirmPanel;
  Ref<SceneObject> rateUsPanel;
  Ref<SceneObject> unlockPanel;
  Ref<SceneObject> loading;
  Ref<LevelManager> lm;
  Ref<Timer> time;
  Ref<MyScreenFader> screenFader;
  Ref<DialogScript> dialogScript;
  Ref<Text> rewardText;
  Ref<SceneObject> nextBtn;
  Ref<SceneObject> arrow;
  Ref<SceneObject> arrow2;
  Ref<SceneObject> radialProgressBar;
  Ref<SceneObject> loadingBar;
  Ref<SceneObject> siren;
  Ref<SceneObject> changeControlsBtn;
  Ref<SceneObject> changeCameraBtn;
  Ref<SceneObject> forkLifterSlider;
  AssetRef steeringBtn;
  AssetRef ButtonBtn;
  Ref<AudioSource> BtnSound;
  Ref<AudioSource> crashSound;
  Ref<AudioListener> listener;
  Ref<AudioListener> listener2;
  Ref<AudioListener> listener3;
  Ref<AudioSource> waterSplash;
  bool oneTimeCheck = false;
  bool twoTimeCheck = false;
  bool adCheck = false;
  bool sirenCheck = false;
  bool updateCheck = true;
  int startCount = 1;
  int camCount = 1;
  bool reverseCheck = false;
  bool steeringCheck = false;
  bool handBrakeCheck = false;
  float skySpeed = 0.5f;
  // Set in a scene that plays practice jobs (the proving ground): finishing or skipping there
  // moves the level on for the scene's own panel and restart but stores no progress, and the
  // completed panel offers no next level.
  bool practiceRun = false;

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onApplicationQuit() override;

  void GameOver();
  void LevelComplete();
  void fadeIn(float time);
  void fadeOut();
  void pauseGame();
  void resumeGame();
  void testing1();
  void restartGame();
  void restartGameWithAd();
  void toMainMenu();
  void toMainMenuWithAd();
  void ad();
  void levels();
  void nextLevel();
  void gotoLevelSelection();
  void toVehicleSelection();
  void showSkipRewardedAd();
  void onRewardedVideoCompleted();
  void fail();
  void changeCam();
  void changeControls();
  void toggleSiren();
  void toggleRatePanel(bool val);
  void RateUs();
  void toggleConfirmPanel(bool val);
  void toggleUnlockPanel(bool val);
  void toggleComplatePanel(bool val);
  void logGameTime();

 private:
  void silence(bool off);
  void setPlayerKinematic(bool kinematic);
};

}  // namespace ys
