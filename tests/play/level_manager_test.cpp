#include "play/level_manager.h"

#include <gtest/gtest.h>

#include "state/game_constants.h"
#include "support/test_support.h"

namespace ys {
namespace {

// A manager wired to its level roots and markers but not to the gameplay manager: the level
// still shows, and the missing reference stops the start right after, with one error.
TEST(LevelManagerStart, TheLevelRootShowsBeforeAnUnwiredGameplayManagerIsReached) {
  for (int level : {1, 2}) {  // a forklift start and a truck start
    test::LogCapture logs;
    Engine e;
    auto& lmObject = e.createObject("lm");
    lmObject.setActive(false);
    auto& lm = lmObject.addComponent<LevelManager>();
    lm.testMode = true;
    lm.level = level;
    for (int l = 1; l <= 2; ++l) {
      auto& root = e.createObject("level" + std::to_string(l));
      root.setActive(false);
      lm.levels.emplace_back(&root);
      lm.startingPoints.emplace_back(&e.createObject("startPoint", &root));
    }
    lmObject.setActive(true);
    test::runFrames(e, 1);
    EXPECT_TRUE(e.find("level" + std::to_string(level))->activeSelf()) << level;
    EXPECT_FALSE(e.find(level == 1 ? "level2" : "level1")->activeSelf()) << level;
    EXPECT_EQ(logs.countErrors("LevelManager"), 1u) << level;
  }
  GameConstants::activeLevel = 1;
}

}  // namespace
}  // namespace ys
