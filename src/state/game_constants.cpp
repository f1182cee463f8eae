/*
 * Holds the storage and starting values of the process-wide game state, together with the rule
 * that keeps the first failure cause. Other code reads and writes the fields directly, so a value
 * stays until something assigns it again.
 */
#include "state/game_constants.h"

#include "state/build_settings.h"

namespace ys {

// Defined in declaration order: rateUsLink is joined from packageName, defined above it.
int GameConstants::activeLevel = 1;
// takeRatingTurn steps this through 0, 1, 2 and back to 0; a restart of the app begins again at 0.
int GameConstants::rateUsCount = 0;
int GameConstants::toggleAdCheck = 1;
int GameConstants::hitCount = 0;
int GameConstants::privacyCount = 0;
int GameConstants::activeMode = 1;
int GameConstants::activeCharacter = 1;
std::array<int, 15> GameConstants::riderCount = {5, 5, 5, 10, 7, 10, 3, 2, 3, 2, 3, 1, 4, 5, 5};
// This and rateUs name settings-store keys, not stored values; changing the text would leave
// earlier saved progress unread.
std::string GameConstants::unlockedLevels = "unlockedLevels";
std::string GameConstants::rateUs = "rateUs";
std::string GameConstants::privacy = "privacy";
std::string GameConstants::removeAds = "removeAds";
std::string GameConstants::startCheck = "startCheck";
std::string GameConstants::packageName = build::kPackageName;
std::string GameConstants::moreAppsLink = build::kMoreAppsLink;
std::string GameConstants::rateUsLink = build::kStoreDetailsPrefix + GameConstants::packageName;
bool GameConstants::isLevelComplete = false;
bool GameConstants::isLevelFail = false;
FailCause GameConstants::failCause = FailCause::None;
bool GameConstants::isAlert = false;
bool GameConstants::firstObjectiveCleared = false;
bool GameConstants::secondObjectiveCleared = false;
bool GameConstants::thirdObjectiveCleared = false;
bool GameConstants::fourthObjectiveCleared = false;
bool GameConstants::fifthObjectiveCleared = false;
bool GameConstants::sixthObjectiveCleared = false;
bool GameConstants::pauseCheck = false;
bool GameConstants::lastEnemyCheck = false;
bool GameConstants::entryCheck = false;
bool GameConstants::policyPanelOn = false;
bool GameConstants::firstTimeAdCheck = false;
bool GameConstants::firstTimeCheck = false;

// If LoadDropped is noted and TimeRanOut follows, LoadDropped stays; a new cause is taken only
// once the field is back at None.
void GameConstants::noteFailCause(FailCause cause) {
  if (failCause == FailCause::None) failCause = cause;
}

}  // namespace ys
