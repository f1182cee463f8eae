// The menu components on small scenes of their own: edge cases of the carousel, the truck
// screen, the stored progress, the music that survives and the consent toggles.
#include <gtest/gtest.h>

#include "frontend/bg_sound_controller.h"
#include "frontend/character_selection.h"
#include "frontend/chosen_model.h"
#include "frontend/level_selection.h"
#include "frontend/main_menu.h"
#include "frontend/mode_selection.h"
#include "frontend/vehicle_selection.h"
#include "monetisation/cross_promotion.h"
#include "monetisation/privacy_policy.h"
#include "platform/core/scene_file.h"
#include "platform/store/settings_store.h"
#include "platform/ui/text.h"
#include "state/game_constants.h"
#include "support/test_support.h"

namespace ys {
namespace {

using test::runFrames;

// Gives each test its own settings store and engine, and sets the static choices back to 1 so that
// an earlier test's selection cannot leak in. Tests that need another choice set it before calling
// scene(), because the components pick it up when the scene starts.
class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsStore::setCurrent(&store);
    e.transcript().keepInMemory(true);
    GameConstants::activeCharacter = 1;
    GameConstants::activeMode = 1;
  }
  // The static current store points at a member of this fixture, so it is cleared before the
  // member is destroyed.
  void TearDown() override { SettingsStore::setCurrent(nullptr); }
  // Takes the inside of the JSON object list, without the brackets. The frame run afterwards lets
  // the new components start before the test looks at them.
  void scene(const std::string& objects) {
    e.activateScene(parseSceneText(R"({"name": "Test", "objects": [)" + objects + "]}", "Test.json", e.contentDir()));
    runFrames(e, 1);
  }
  // The result is dereferenced unchecked, so the scene must contain a component of type T.
  template <class T>
  T& the() {
    return *e.findObjectOfType<T>();
  }
  bool shown(const char* path) { return e.find(path)->activeSelf(); }
  std::vector<std::string> infos(const test::LogCapture& logs) { return logs.infos(); }

  SettingsStore store;
  Engine e;
};

// Has no trailing comma, so text appended to it has to begin with one.
constexpr const char* kSound = R"({"name": "snd", "components": [{"type": "AudioSource"}]})";

TEST_F(Screens, TheCarouselByTheEntryItLeaves) {
  // Four models: entry 4 exists and is shown as none of the first three.
  scene(std::string(kSound) + R"(, {"name": "c1"}, {"name": "c2"}, {"name": "c3"}, {"name": "c4"},
        {"name": "lock"}, {"name": "select"}, {"name": "unlock"}, {"name": "p2"}, {"name": "p3"}, {"name": "p4"},
        {"name": "cs", "components": [{"type": "CharacterSelection", "fields": {"btnSound": "snd",
          "characters": ["c1", "c2", "c3", "c4"], "lockImg": "lock", "selectBtn": "select", "unlockBtn": "unlock",
          "confirmationPanel": "p2", "completionPanel": "p3", "completionPanel2": "p4"}}]})");
  auto& cs = the<CharacterSelection>();
  EXPECT_EQ(cs.currentCharacter, 1) << "the start shows entry 1";
  // Each step names the operation, the entry it must land on, the log line and which of the first
  // three models is visible. The line depends on the entry being left and need not contain the new
  // number: going from 3 to 4 logs "next 3", while going back from 1 to 4 logs "next 4".
  struct Step {
    void (CharacterSelection::*op)();
    int now;
    const char* line;
    bool c1, c2, c3;
  };
  const std::vector<Step> steps = {
      {&CharacterSelection::nextCar, 2, "next 2", false, true, false},
      {&CharacterSelection::nextCar, 3, "next 3", false, false, true},
      {&CharacterSelection::nextCar, 4, "next 3", false, false, false},
      {&CharacterSelection::nextCar, 1, "next 1", true, false, false},
      {&CharacterSelection::prevCar, 4, "next 4", false, false, false},
      {&CharacterSelection::prevCar, 3, "prev 3", false, false, true},
  };
  for (const Step& s : steps) {
    test::LogCapture logs;
    (cs.*s.op)();
    EXPECT_EQ(cs.currentCharacter, s.now) << s.line;
    // Comparing the whole list also proves that a step logs exactly one info line.
    EXPECT_EQ(logs.infos(), std::vector<std::string>{s.line});
    EXPECT_EQ(shown("c1"), s.c1) << s.line;
    EXPECT_EQ(shown("c2"), s.c2) << s.line;
    EXPECT_EQ(shown("c3"), s.c3) << s.line;
  }
  // Lock panels only show and hide.
  cs.currentCharacter = 3;
  cs.unlockCharacter();
  EXPECT_TRUE(shown("p3"));
  EXPECT_FALSE(shown("lock"));
  cs.toggleCompletionPanel(false);
  EXPECT_TRUE(shown("lock"));
  EXPECT_FALSE(shown("p3"));
  // Stepping wraps within 1 to 4, so an entry outside that range has to be set by hand to reach
  // the fallback.
  cs.currentCharacter = 6;
  {
    test::LogCapture logs;
    cs.prevCar();
    EXPECT_EQ(logs.infos(), std::vector<std::string>{"prev def"});
  }
}

TEST_F(Screens, TheTruckScreenAfterAForkliftThreeAndItsLimits) {
  // Set before the scene loads, because the truck screen opens on this number. Its own stepping
  // stays within 1 and 2, so 3 can only come from here.
  GameConstants::activeCharacter = 3;
  scene(std::string(kSound) + R"(, {"name": "large"}, {"name": "small", "active": false},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "name", "components": [{"type": "Text"}]}]},
        {"name": "vs", "components": [{"type": "VehicleSelection", "fields": {"btnSound": "snd", "smallCar": "small",
          "largeCar": "large", "carName": "Canvas/name"}}]})");
  auto& vs = the<VehicleSelection>();
  runFrames(e, 2);
  EXPECT_EQ(vs.currentCar, 3);
  EXPECT_EQ(e.find("Canvas/name")->getComponent<Text>()->getText(), "") << "choice 3 names no car";
  EXPECT_TRUE(shown("large"));
  vs.prevCar();
  EXPECT_EQ(vs.currentCar, 2);
  // The step back has just left 3, so it is set again to check that going forward from it leads to
  // 1.
  vs.currentCar = 3;
  vs.nextCar();
  EXPECT_EQ(vs.currentCar, 1);
  vs.prevCar();
  EXPECT_EQ(vs.currentCar, 1) << "no wrap backwards";
  vs.currentCar = 2;
  vs.nextCar();
  EXPECT_EQ(vs.currentCar, 1);
  runFrames(e, 1);
  EXPECT_EQ(e.find("Canvas/name")->getComponent<Text>()->getText(), "Luxury Saloon");
  // The screen now stands on car 1, so a stored choice of 3 shows that leaving this way does not
  // write the current car.
  vs.toMainMenu();
  EXPECT_EQ(GameConstants::activeCharacter, 3) << "back keeps the earlier choice";
}

TEST_F(Screens, TheMenusTurntableShowsTheChosenForklift) {
  // The scene is rebuilt for each choice with f1 visible, so choices 2 and 3 must both hide it and
  // show another model. Choice 4 has no model and falls back to the first.
  for (auto [chosen, shownName] :
       std::vector<std::pair<int, const char*>>{{1, "f1"}, {2, "f2"}, {3, "f3"}, {4, "f1"}}) {
    GameConstants::activeCharacter = chosen;
    scene(R"({"name": "f1"}, {"name": "f2", "active": false}, {"name": "f3", "active": false},
          {"name": "c", "components": [{"type": "ChosenModel", "fields": {"models": ["f1", "f2", "f3"]}}]})");
    for (const char* name : {"f1", "f2", "f3"}) EXPECT_EQ(shown(name), std::string(name) == shownName) << chosen;
  }
}

TEST_F(Screens, StoredProgressDecidesWhatIsPlayable) {
  scene(std::string(kSound) +
        R"(, {"name": "ls", "components": [{"type": "LevelSelection", "fields": {"btnSound": "snd"}}]})");
  auto& ls = the<LevelSelection>();
  struct Case {
    std::optional<int> stored;
    int highestPlayable;
  };
  // The case without a stored value must come first: the store starts empty, and once a number is
  // written the key stays. A stored 9 exceeds the eight levels and simply leaves all of them
  // playable.
  for (const Case& c : std::vector<Case>{{std::nullopt, 1}, {3, 3}, {9, 8}}) {
    if (c.stored) store.setInt("unlockedLevels", *c.stored);
    // Despite its name, checkIfLocked() returns true for a level that may be played. The same
    // component is asked after each write, so it has to read the store at the time of the call.
    for (int level = 1; level <= 8; ++level)
      EXPECT_EQ(ls.checkIfLocked(level), level <= c.highestPlayable) << level << " with " << c.stored.value_or(-1);
  }
}

TEST_F(Screens, MenusKeepWhatIsStoredTheModeShownAndTheFirstMusic) {
  store.setInt("unlockedLevels", 5);
  scene(std::string(kSound) + R"(, {"name": "Music", "components": [{"type": "BgSoundController"}]},
        {"name": "mm", "components": [{"type": "MainMenu", "fields": {"btnSound": "snd"}}]},
        {"name": "ms", "components": [{"type": "ModeSelection", "fields": {"btnSound": "snd"}}]})");
  EXPECT_EQ(store.getInt("unlockedLevels"), 5) << "a later launch leaves the progress alone";
  // This pointer is used again after the next scene is activated, which works only because the
  // music object survives the change of scene.
  SceneObject* first = e.find("Music");
  ASSERT_EQ(BgSoundController::Instance(), first->getComponent<BgSoundController>());
  scene(std::string(kSound) + R"(, {"name": "Music", "components": [{"type": "BgSoundController"}]},
        {"name": "ms", "components": [{"type": "ModeSelection", "fields": {"btnSound": "snd"}}]})");
  runFrames(e, 1);
  EXPECT_EQ(e.findObjectsOfType<BgSoundController>().size(), 1u) << "the newcomer went at once";
  EXPECT_EQ(BgSoundController::Instance()->gameObject().name(), "Music");
  EXPECT_EQ(BgSoundController::Instance(), first->getComponent<BgSoundController>()) << "the first one plays on";
  SettingsStore fresh;
  SettingsStore::setCurrent(&fresh);
  scene(std::string(kSound) +
        R"(, {"name": "mm", "components": [{"type": "MainMenu", "fields": {"btnSound": "snd"}}]})");
  EXPECT_EQ(fresh.getInt("unlockedLevels"), 1) << "the first launch unlocks level 1";
  // The fresh store is a local that ends before TearDown runs, so the fixture's store is made
  // current again while both still exist.
  SettingsStore::setCurrent(&store);

  GameConstants::activeMode = 2;
  scene(std::string(kSound) +
        R"(, {"name": "ms", "components": [{"type": "ModeSelection", "fields": {"btnSound": "snd"}}]})");
  // The static mode is changed after the scene has started. Getting 2 back on leaving shows that
  // the screen writes the mode it took on arrival, not whatever the static holds now.
  GameConstants::activeMode = 1;
  the<ModeSelection>().toLevelSelection();
  EXPECT_EQ(GameConstants::activeMode, 2) << "leaving without a choice keeps the mode shown on arrival";
}

TEST_F(Screens, ConsentTogglesAndTheCrossPromotionPanel) {
  scene(R"({"name": "panel"}, {"name": "a"}, {"name": "b", "active": false}, {"name": "template", "active": false},
        {"name": "pp", "components": [{"type": "PrivacyPolicy", "fields": {"privacyPanel": "panel",
          "analyticsObject": "template"}}]},
        {"name": "cp", "components": [{"type": "CrossPromotion", "fields": {"AdsArray": ["b", "a"]}}]})");
  EXPECT_TRUE(shown("panel")) << "nothing stored: the panel waits";
  auto& pp = the<PrivacyPolicy>();
  pp.togglePrivacyPanel(false);
  EXPECT_FALSE(shown("panel"));
  // The flag runs opposite to the panel: hiding the panel sets it to true and showing the panel
  // sets it to false.
  EXPECT_TRUE(GameConstants::policyPanelOn);
  pp.togglePrivacyPanel(true);
  EXPECT_TRUE(shown("panel"));
  EXPECT_FALSE(GameConstants::policyPanelOn);
  EXPECT_FALSE(store.hasKey("privacy")) << "the toggles store nothing";
  // First means first in AdsArray, where b precedes a, not first in the scene. Since b starts
  // inactive, seeing it proves that a call turned it on.
  for (int i = 0; i < 5; ++i) the<CrossPromotion>().CallCrossPromoAd();
  EXPECT_TRUE(shown("b")) << "always the first panel";
}

}  // namespace
}  // namespace ys
