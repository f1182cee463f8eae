/*
 * Moves the player's progress between the shared game state in memory and the settings store,
 * which keeps the highest unlocked level across restarts.
 */
#include "state/level_progress.h"

#include "state/game_constants.h"

namespace ys {

bool isLevelUnlocked(const SettingsStore& store, int level) {
  return store.getInt(GameConstants::unlockedLevels, 1) >= level;
}

void advanceActiveLevel(SettingsStore& store) {
  const int played = GameConstants::activeLevel;
  const int unlocked = store.getInt(GameConstants::unlockedLevels, 0);
  GameConstants::activeLevel = played + 1;
  // Finishing level 3 with 3 unlocked stores 4; replaying level 3 with 8 unlocked only moves
  // activeLevel to 4.
  if (played >= unlocked) {
    store.setInt(GameConstants::unlockedLevels, played + 1);
    store.save();
  }
}

bool takeRatingTurn(const SettingsStore& store) {
  if (GameConstants::rateUsCount == 2) {
    GameConstants::rateUsCount = 0;
    return store.getInt(GameConstants::rateUs, 0) != 1;
  }
  ++GameConstants::rateUsCount;
  return false;
}

}  // namespace ys
