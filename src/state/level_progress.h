#pragma once
// The rules of stored progress, shared by the gameplay manager and level selection.
#include "platform/store/settings_store.h"

namespace ys {

// Level k is playable when the stored highest unlocked level (1 when absent) is k or more.
bool isLevelUnlocked(const SettingsStore& store, int level);

// Moves GameConstants::activeLevel on by one. When the level just played was the highest
// unlocked one (or beyond it; an absent key counts as 0), the next level is stored as unlocked
// and the store is saved. There is no upper bound: completing level 8 yields 9.
void advanceActiveLevel(SettingsStore& store);

// One level completion's turn of the rating counter: every third turn resets the count and
// says whether the rating panel is due (never once the player has rated).
bool takeRatingTurn(const SettingsStore& store);

}  // namespace ys
