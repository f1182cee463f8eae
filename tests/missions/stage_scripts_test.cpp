// Each level's stages played through a chain of small zones: a load or the vehicle is moved
// into the zone at the head of the chain, and the objective text, the level objects and the
// completion are read after each stage.
#include <gtest/gtest.h>

#include <map>

#include "missions/destination_point.h"
#include "missions/trigger_script.h"
#include "missions_fixture.h"
#include "platform/physics/box_collider.h"
#include "play/dialog_script.h"
#include "play/level_manager.h"
#include "state/game_constants.h"

namespace ys {
namespace {

using G = GameConstants;
// The head of a chain stands here and later zones follow along x.
const glm::vec3 P{2000.0f, 50.0f, 2000.0f};
// Resting place for probes, 40 m above P and 100 m along z, well outside the 4 m zones.
const glm::vec3 kAway{2000.0f, 90.0f, 2100.0f};

// Pairs a name with the LevelManager field it stands for, so one loop can wire the fields and a
// test can look up the same object by name. A name used in a test but absent here would make
// objects[name] insert a null pointer, which the test then dereferences.
const std::pair<const char*, Ref<SceneObject> LevelManager::*> kLevelObjects[] = {
    {"truck1Level1", &LevelManager::truck1Level1}, {"truck2Level1", &LevelManager::truck2Level1},
    {"pack1Level1", &LevelManager::pack1Level1},   {"pack2Level1", &LevelManager::pack2Level1},
    {"pack3Level1", &LevelManager::pack3Level1},   {"pack4Level1", &LevelManager::pack4Level1},
    {"pack5Level1", &LevelManager::pack5Level1},   {"pack6Level1", &LevelManager::pack6Level1},
    {"truck1Level2", &LevelManager::truck1Level2}, {"truck2Level2", &LevelManager::truck2Level2},
    {"pack1Level2", &LevelManager::pack1Level2},   {"pack2Level2", &LevelManager::pack2Level2},
    {"pack3Level2", &LevelManager::pack3Level2},   {"pack4Level2", &LevelManager::pack4Level2},
    {"pack5Level2", &LevelManager::pack5Level2},   {"pack6Level2", &LevelManager::pack6Level2},
    {"pack1Level3", &LevelManager::pack1Level3},   {"truck1Level4", &LevelManager::truck1Level4},
    {"truck2Level4", &LevelManager::truck2Level4}, {"pack1Level4", &LevelManager::pack1Level4},
    {"pack2Level4", &LevelManager::pack2Level4},   {"pack3Level4", &LevelManager::pack3Level4},
    {"pack4Level4", &LevelManager::pack4Level4},   {"pack5Level4", &LevelManager::pack5Level4},
    {"pack6Level4", &LevelManager::pack6Level4},   {"pack7Level4", &LevelManager::pack7Level4},
    {"pack1Level5", &LevelManager::pack1Level5},   {"pack2Level5", &LevelManager::pack2Level5},
    {"pack1Level6", &LevelManager::pack1Level6},   {"pack2Level6", &LevelManager::pack2Level6},
    {"pack3Level6", &LevelManager::pack3Level6},   {"truck1Level7", &LevelManager::truck1Level7},
    {"truck2Level7", &LevelManager::truck2Level7}, {"pack1Level7", &LevelManager::pack1Level7},
    {"pack2Level7", &LevelManager::pack2Level7},   {"pack3Level7", &LevelManager::pack3Level7},
    {"pack4Level7", &LevelManager::pack4Level7},   {"pack5Level7", &LevelManager::pack5Level7},
    {"pack6Level7", &LevelManager::pack6Level7},   {"pack7Level7", &LevelManager::pack7Level7},
    {"truck1Level8", &LevelManager::truck1Level8}, {"truck2Level8", &LevelManager::truck2Level8},
    {"pack1Level8", &LevelManager::pack1Level8},   {"pack2Level8", &LevelManager::pack2Level8},
    {"pack3Level8", &LevelManager::pack3Level8},   {"pack4Level8", &LevelManager::pack4Level8},
    {"pack5Level8", &LevelManager::pack5Level8},   {"pack6Level8", &LevelManager::pack6Level8},
    {"pack7Level8", &LevelManager::pack7Level8},   {"pack8Level8", &LevelManager::pack8Level8},
    {"pack9Level8", &LevelManager::pack9Level8},
};

struct Step {
  const char* tag;   // the zone's tag; "Player" touches parking zones, loads everything else
  const char* text;  // the objective text afterwards (nullptr: unchanged)
};

// One row of the table test. The entries of steps match the texts returned by play() index by
// index, and level objects in neither hidden nor shown are not checked.
struct Case {
  int level;
  std::vector<bool*> flagsBefore;  // set by some other stage component
  std::vector<Step> steps;
  bool completes;
  std::vector<const char*> hidden;  // level objects hidden at the end
  std::vector<const char*> shown;   // level objects shown at the end
};

const char* kTruck = "Now deliver these Packages to warehouse !";
const char* kRack = "Now deliver these Wooden rack to warehouse !";
const char* kOneMore = "Pick up one more package !";
const char* kAnother = "Pick another package from truck and lift to destination !";
// Differs from kAnother by a second space before the exclamation mark. The comparison is exact, so
// the two cannot be swapped.
const char* kAnother2 = "Pick another package from truck and lift to destination  !";

class StageBase : public test::MissionFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    // The flags are static and outlive a test, so progress from an earlier test would otherwise
    // steer the stages of this one.
    for (bool* f : flags()) *f = false;
    // Every level object the stages name, shown, far from the zones.
    LevelManager& lm = *gpm->lm;
    for (auto [field, member] : kLevelObjects) {
      SceneObject& o = thing(field);
      // The objects stand 300 m along x, while the longest chain, nine steps, ends at 80 m, so
      // they cannot get in the way of a zone or a probe.
      o.transform().setPosition(P + glm::vec3(300, 0, 0));
      objects[field] = &o;
      lm.*member = Ref<SceneObject>(&o);
    }
  }
  static std::vector<bool*> flags() {
    return {&G::firstObjectiveCleared,  &G::secondObjectiveCleared, &G::thirdObjectiveCleared,
            &G::fourthObjectiveCleared, &G::fifthObjectiveCleared,  &G::sixthObjectiveCleared};
  }
  // Builds the chain, head first shown, and plays it; returns the text after each step.
  std::vector<std::string> play(int level, const std::vector<Step>& steps) {
    G::activeLevel = level;
    std::vector<SceneObject*> zones(steps.size());
    SceneObject* next = &thing("after");
    // Built from the tail to the head, because a zone needs a reference to its successor when it
    // is made. With three steps i runs 2, 1, 0: zone 2 points to "after", zone 1 to zone 2, and
    // zone 0 to zone 1. Testing before the decrement keeps the unsigned index from wrapping inside
    // the loop.
    for (size_t i = steps.size(); i-- > 0;) {
      // Zones of 4 m at 10 m spacing leave 6 m between their edges, so a 1 m probe touches one
      // zone at a time. Step 2, for example, is centred at x = 2020.
      glm::vec3 at = P + glm::vec3(10.0f * static_cast<float>(i), 0, 0);
      std::string tag = steps[i].tag;
      // These two tags are served by TriggerScript instead of DestinationPoint, so the zone is put
      // together by hand with the same box size and trigger setting as zone() uses. As in the
      // other branch, just the head of the chain starts shown.
      if (tag == "one" || tag == "two") {
        auto& o = e.createObject("zone" + std::to_string(i));
        o.setTag(tag);
        o.transform().setPosition(at);
        auto& box = o.addComponent<BoxCollider>();
        box.size = glm::vec3(4.0f);
        box.isTrigger = true;
        o.addComponent<TriggerScript>().nextDestination = Ref<SceneObject>(next);
        if (i > 0) o.setActive(false);
        zones[i] = &o;
      } else {
        zones[i] = &zone("zone" + std::to_string(i), tag, at, next, i == 0).gameObject();
      }
      next = zones[i];
    }
    auto& load = probe("load", "box", kAway);
    auto& car = probe("car", "Player", kAway);
    std::vector<std::string> texts;
    Text& label = *gpm->dialogScript->dialogText;
    // Blanked here and after each reading, so a text written in a step can be told from one left
    // by the step before. Level 5 needs this, as two of its steps in a row expect the same
    // sentence.
    label.setText("");
    for (size_t i = 0; i < steps.size(); ++i) {
      SceneObject& who = std::string(steps[i].tag) == "parking" ? car : load;
      // Three frames inside the zone let the physics ticks report the contact. The probe then
      // leaves, so it is clear of the chain before the next zone is played.
      moveTo(who, zones[i]->transform().position(), 3);
      moveTo(who, kAway + glm::vec3(0, 0, static_cast<float>(i)), 3);
      // The stage has these 78 frames after the probe's retreat to finish its hand-over before the
      // label is read.
      seconds(1.3);
      texts.push_back(label.text);
      label.setText("");
    }
    // Another 96 frames pass after the last step, so the completion has had time to run when the
    // caller checks it.
    seconds(1.6);
    return texts;
  }
  std::map<std::string, SceneObject*> objects;
};

class Stages : public StageBase, public ::testing::WithParamInterface<Case> {};
// The edge cases choose their own level, zones and flags, so they use the common set-up without a
// Case parameter.
class StageEdges : public StageBase {};

// Rows are played as written. In the second one the car enters a parking zone at x = 2000, then
// the load enters end zones at 2010 and 2020. texts[1] must equal kAnother, while the null entries
// leave texts[0] and texts[2] uncompared. Level 7 appears twice to show that the tags "one" and
// "two" lead to the same result as two "start" zones.
const Case kCases[] = {
    {1, {}, {{"start", nullptr}}, true, {}, {}},
    {1,
     {},
     {{"parking", nullptr}, {"end", kAnother}, {"end", nullptr}},
     true,
     {"pack3Level1", "pack5Level1"},
     {"pack4Level1", "truck2Level1"}},
    {2,
     {&G::firstObjectiveCleared},
     {{"start", kTruck}, {"parking", nullptr}, {"end", kAnother2}, {"end", nullptr}},
     true,
     {"pack6Level2", "truck1Level2", "pack3Level2", "pack5Level2"},
     {"pack4Level2", "truck2Level2"}},
    {3,
     {},
     {{"end", "Pick another package and deliver to other warehouse !"}, {"end", nullptr}},
     true,
     {"pack1Level3"},
     {}},
    {4,
     {&G::secondObjectiveCleared},
     {{"start", kTruck}, {"parking", nullptr}, {"end", kAnother}, {"end", kAnother2}, {"end", nullptr}},
     true,
     {"truck1Level4", "pack4Level4", "pack5Level4", "pack6Level4"},
     {"pack7Level4", "truck2Level4"}},
    {5,
     {},
     {{"end", "Pick another Car from destination drive to Warehouse !"},
      {"end", "Pick another Car from destination drive to Warehouse !"},
      {"end", nullptr}},
     true,
     {"pack1Level5", "pack2Level5"},
     {}},
    {5, {}, {{"start", nullptr}}, true, {}, {}},
    {6,
     {},
     {{"end", "Pick a Car from destination drive to Warehouse !"},
      {"end", "Pick a Wooden Pallet from destination drive to Warehouse  !"},
      {"end", "Pick a Car from destination drive to Warehouse  !"},
      {"end", nullptr}},
     true,
     {"pack1Level6", "pack2Level6", "pack3Level6"},
     {}},
    {7,
     {},
     {{"start", kOneMore}, {"start", kRack}, {"parking", nullptr}, {"end", kAnother}, {"end", nullptr}},
     true,
     {"pack1Level7", "pack3Level7", "truck1Level7", "pack5Level7"},
     {"pack2Level7", "truck2Level7"}},
    {7,
     {},
     {{"one", kOneMore}, {"two", kRack}, {"parking", nullptr}, {"end", kAnother}, {"end", nullptr}},
     true,
     {"pack1Level7", "pack3Level7", "truck1Level7", "pack5Level7"},
     {"pack2Level7", "truck2Level7"}},
    {8,
     {},
     {{"start", kOneMore},
      {"start", kOneMore},
      {"start", kOneMore},
      {"start", kRack},
      {"parking", nullptr},
      {"end", kAnother},
      {"end", kAnother2},
      {"end", kAnother2},
      {"end", nullptr}},
     true,
     {"pack1Level8", "pack3Level8", "pack4Level8", "pack5Level8", "truck1Level8", "pack6Level8", "pack7Level8",
      "pack8Level8", "pack9Level8"},
     {"pack2Level8", "truck2Level8"}},
};
TEST_P(Stages, RunInTheirOrder) {
  const Case& c = GetParam();
  // Has to follow SetUp, which clears these flags. The rows for levels 2 and 4 depend on it:
  // without their flag the start zone hands nothing over, as the first StageEdges test shows.
  for (bool* f : c.flagsBefore) *f = true;
  auto texts = play(c.level, c.steps);
  for (size_t i = 0; i < c.steps.size(); ++i)
    if (c.steps[i].text) {
      EXPECT_EQ(texts[i], c.steps[i].text) << "step " << i;
    }
  // An exact count also catches a level that completes twice.
  EXPECT_EQ(panelShows("panels/levelCompletePanel"), c.completes ? 1 : 0);
  EXPECT_EQ(logCount("DP Complete"), c.completes ? 1 : 0);
  // Completion moves the active level on by one, so the level 8 row ends at 9.
  EXPECT_EQ(G::activeLevel, c.level + (c.completes ? 1 : 0));
  for (const char* name : c.hidden) EXPECT_FALSE(objects[name]->activeSelf()) << name;
  for (const char* name : c.shown) EXPECT_TRUE(objects[name]->activeSelf()) << name;
}

// Test names must be unique within a suite, and levels 1, 5 and 7 have two rows each. The row
// index keeps them apart, as in level1_0 and level1_1.
INSTANTIATE_TEST_SUITE_P(Levels, Stages, ::testing::ValuesIn(kCases), [](const auto& info) {
  return "level" + std::to_string(info.param.level) + "_" + std::to_string(info.index);
});

}  // namespace
}  // namespace ys

namespace ys {
namespace {

TEST_F(StageEdges, TruckLevelsWithoutTheirFlagLoadNothingAndKeepTheZone) {
  for (int level : {2, 4}) {
    SCOPED_TRACE(level);
    G::activeLevel = level;
    // The zones for the two levels stand apart, at x = 2100 and x = 2200, because the first one
    // stays active while the second round runs.
    auto& start = zone("start" + std::to_string(level), "start", P + glm::vec3(50.0f * level, 0, 0));
    auto& load = probe("load" + std::to_string(level), "box", kAway);
    // The second visit shows that entering a zone whose loading is already scheduled does not
    // bring the hand-over about either.
    for (int i = 0; i < 2; ++i) {
      moveTo(load, start.transform().position());
      moveTo(load, kAway);
      seconds(1.3);
    }
    EXPECT_TRUE(start.scheduledLoading());
    EXPECT_TRUE(start.gameObject().activeSelf());
    EXPECT_TRUE(objects["truck1Level" + std::to_string(level)]->activeSelf()) << "no hand-over";
    EXPECT_NE(gpm->dialogScript->dialogText->text, kTruck);
  }
  EXPECT_EQ(panelShows("panels/levelCompletePanel"), 0);
}

// The next object starts hidden, so a hand-over from either zone would show up as its activation.
// Level 6 advances through "end" zones in the table above; here it meets "parking" and "start"
// instead.
TEST_F(StageEdges, OperationsOfALevelWithoutARowChangeNothing) {
  G::activeLevel = 6;
  auto& next = thing("next", false);
  auto& parking = zone("parking", "parking", P, &next);
  auto& start = zone("start", "start", P + glm::vec3(20, 0, 0), &next);
  auto& car = probe("car", "Player", kAway);
  auto& load = probe("load", "box", kAway);
  moveTo(car, P);
  moveTo(load, start.transform().position());
  seconds(1.5);
  EXPECT_TRUE(parking.gameObject().activeSelf());
  EXPECT_TRUE(start.gameObject().activeSelf());
  EXPECT_FALSE(next.activeSelf());
  for (auto& [name, o] : objects) EXPECT_TRUE(o->activeSelf()) << name;
  for (bool* f : flags()) EXPECT_FALSE(*f);
}

TEST_F(StageEdges, Level3CompletedByItsLoadingRunsNoLevel4Stage) {
  // The first unloading stage has set the second flag, which level 4's loading reads.
  auto texts = play(3, {{"end", "Pick another package and deliver to other warehouse !"}, {"start", nullptr}});
  EXPECT_EQ(panelShows("panels/levelCompletePanel"), 1);
  // The start zone completes level 3, so the active level is already 4 while the second flag is
  // still set. Those are the two conditions for level 4's loading, and the checks below prove that
  // the same visit does not go on to run it.
  EXPECT_EQ(G::activeLevel, 4);
  EXPECT_TRUE(objects["truck1Level4"]->activeSelf()) << "no level-4 hand-over";
  EXPECT_TRUE(objects["pack7Level4"]->activeSelf());
  EXPECT_NE(texts.back(), kTruck);
}

TEST_F(StageEdges, TheSecondLevel7EndLoadSetsTheThirdFlagAndCompletes) {
  // The returned texts are dropped, so the strings in these steps are not compared. What counts is
  // that two unloadings, with no loading or parking before them, reach completion and set the
  // third flag but not the fourth.
  play(7, {{"end", kAnother}, {"end", nullptr}});
  EXPECT_TRUE(G::thirdObjectiveCleared);
  EXPECT_FALSE(G::fourthObjectiveCleared);
  EXPECT_EQ(logCount("DP Complete"), 1);
}

}  // namespace
}  // namespace ys
