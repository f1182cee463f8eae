/*
 * Checks the starting values of the game-wide constants, then the rules that unlock levels and
 * decide when the rating panel is due. Progress is held in two places: the active level and the
 * rating counter are statics shared by the whole process, while the unlocked frontier and the
 * rated flag sit in a settings store that each test makes afresh.
 */
#include "state/game_constants.h"

#include <gtest/gtest.h>

#include "platform/store/settings_store.h"
#include "state/build_settings.h"
#include "state/level_progress.h"

namespace ys {
namespace {

// These reads hold only while nothing earlier in the process has changed the statics.
TEST(GameConstants, InitialValuesAndKeys) {
  EXPECT_EQ(GameConstants::toggleAdCheck, 1);
  EXPECT_EQ(GameConstants::activeMode, 1);
  EXPECT_EQ(GameConstants::activeCharacter, 1);
  EXPECT_EQ(GameConstants::riderCount, (std::array<int, 15>{5, 5, 5, 10, 7, 10, 3, 2, 3, 2, 3, 1, 4, 5, 5}));
  EXPECT_EQ(GameConstants::unlockedLevels, "unlockedLevels");
  EXPECT_EQ(GameConstants::rateUs, "rateUs");
  EXPECT_EQ(GameConstants::privacy, "privacy");
  EXPECT_EQ(GameConstants::removeAds, "removeAds");
  EXPECT_EQ(GameConstants::startCheck, "startCheck");
  EXPECT_EQ(GameConstants::rateUsLink, std::string(build::kStoreDetailsPrefix) + build::kPackageName);
  EXPECT_FALSE(GameConstants::firstTimeCheck);
}

class LevelProgress : public ::testing::Test {
 protected:
  // The statics outlive a test, so a level or count left by one would shift the results of the
  // next.
  void SetUp() override {
    GameConstants::activeLevel = 1;
    GameConstants::rateUsCount = 0;
  }
  SettingsStore store;
};

TEST_F(LevelProgress, FreshInstallUnlocksOnlyLevelOne) {
  EXPECT_TRUE(isLevelUnlocked(store, 1));
  EXPECT_FALSE(isLevelUnlocked(store, 2));
  store.setInt("unlockedLevels", 4);
  EXPECT_TRUE(isLevelUnlocked(store, 4));
  EXPECT_FALSE(isLevelUnlocked(store, 5));
}

TEST_F(LevelProgress, AdvanceStoresOnlyAtTheFrontier) {
  struct Case {
    int played;
    std::optional<int> stored;
    int expectedStored;  // -1: still absent
  } cases[] = {
      {1, std::nullopt, 2},  // an absent key counts as 0 and is written
      {8, 8, 9},             // no upper bound
      {3, 6, 6},             // a replay leaves the stored value alone
      {6, 6, 7},
  };
  for (auto& c : cases) {
    SettingsStore s;
    if (c.stored) s.setInt("unlockedLevels", *c.stored);
    // Saving clears the dirty mark that setInt may leave, so a dirty store at the end can come
    // only from advanceActiveLevel.
    s.save();
    GameConstants::activeLevel = c.played;
    advanceActiveLevel(s);
    EXPECT_EQ(GameConstants::activeLevel, c.played + 1) << c.played;
    EXPECT_EQ(s.getInt("unlockedLevels", -1), c.expectedStored) << c.played;
    EXPECT_FALSE(s.dirty()) << "the new frontier is saved at once";
  }
}

TEST_F(LevelProgress, RatingPanelEveryThirdCompletionUnlessRated) {
  std::vector<bool> shown;
  for (int i = 0; i < 6; ++i) shown.push_back(takeRatingTurn(store));
  EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false, false, true}));

  // Six calls are two full rounds, so the counter stands at 0 here; a rated player's calls still
  // move it 1, 2, 0, 1 but do not show the panel.
  store.setInt("rateUs", 1);
  std::vector<int> counts;
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(takeRatingTurn(store));
    counts.push_back(GameConstants::rateUsCount);
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(LevelProgress, LowerCaseKeyIsSeparate) {
  store.setInt("removeads", 1);
  EXPECT_EQ(store.getInt(GameConstants::removeAds, 0), 0);
}

}  // namespace
}  // namespace ys
