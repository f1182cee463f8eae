#pragma once
// The game's process-wide state. Fields take their initial values once and live for the run of
// the app; scene loads leave them alone. Only the settings-store values under the key names
// held here survive a restart.
#include <array>
#include <string>

namespace ys {

// Why the level failed, as the failed panel names it. Whatever raises a failure notes its cause
// beside raising isLevelFail or calling GameOver; None until then.
enum class FailCause {
  None,
  TimeRanOut,
  LoadDropped,
  IntoTheSea,
  HitObstacle,
  ChainBroke,
  RivalWon,
  DeliveryFailed,
  GarbageFailed,
};

struct GameConstants {
  static int activeLevel;
  static int rateUsCount;
  static int toggleAdCheck;
  static int hitCount;
  static int privacyCount;
  static int activeMode;
  static int activeCharacter;
  static std::array<int, 15> riderCount;
  static std::string unlockedLevels;
  static std::string rateUs;
  static std::string privacy;
  static std::string removeAds;
  static std::string startCheck;
  static std::string packageName;
  static std::string moreAppsLink;
  static std::string rateUsLink;
  static bool isLevelComplete;
  static bool isLevelFail;
  static FailCause failCause;
  static bool isAlert;
  static bool firstObjectiveCleared;
  static bool secondObjectiveCleared;
  static bool thirdObjectiveCleared;
  static bool fourthObjectiveCleared;
  static bool fifthObjectiveCleared;
  static bool sixthObjectiveCleared;
  static bool pauseCheck;
  static bool lastEnemyCheck;
  static bool entryCheck;
  static bool policyPanelOn;
  static bool firstTimeAdCheck;
  static bool firstTimeCheck;

  // The first cause noted in a level stands: a later failure of the same level repeats the
  // failed sequence but did not end the level.
  static void noteFailCause(FailCause cause);
};

}  // namespace ys
