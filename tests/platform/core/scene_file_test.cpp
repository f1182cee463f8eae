/*
 * Tests reading scenes, prefabs and level files from JSON and building them in an engine. Each
 * test writes its own files into a fresh folder, then parses and activates a scene directly, loads
 * it by name, or only checks the files. Direct loading throws one exception carrying the whole
 * list of errors, while loading by name logs them and keeps the running scene. Much of the work is
 * on references: which paths belong to the prefab, which to the scene, and which file is blamed
 * when one leads nowhere.
 */
#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/core_fixture.h"

namespace ys::test {
namespace {

namespace fs = std::filesystem;

// Gives each test its own content folder with one good prefab, the crate, and an engine that reads
// from it.
class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    journal().clear();
    dir = freshTestDir("scenes");
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "prefabs");
    fs::create_directories(dir / "levels");
    write("prefabs/crate.json", R"({"name": "crate", "tag": "packages",
      "components": [{"type": "Probe", "fields": {"label": "crate"}},
                     {"type": "Wired", "fields": {"target": "lid", "count": 1}}],
      "children": [{"name": "lid", "position": [0, 1, 0]}]})");
    // The folder must be set before the engine is built, since the engine takes its options in the
    // constructor.
    options.contentDir = dir;
    engine = std::make_unique<Engine>(options);
  }
  void TearDown() override {
    // The engine goes first, so nothing is still using the folder when it is deleted.
    engine.reset();
    fs::remove_all(dir);
  }
  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be read by the next one.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  // Parses and activates in one try, since errors can come from either step. An empty result means
  // the scene was accepted and has replaced the one before it.
  std::vector<SceneError> errorsOf(const std::string& text) {
    try {
      SceneDesc d = parseSceneText(text, "scenes/T.json", dir);
      engine->activateScene(d);
    } catch (const SceneLoadError& e) {
      return e.errors();
    }
    return {};
  }

  fs::path dir;
  EngineOptions options;
  std::unique_ptr<Engine> engine;
};

TEST_F(SceneFiles, ObjectsFieldsReferencesAndBindingsAreWired) {
  // The button refers to gpm, which comes later in the file, so references can only be resolved
  // once all the objects are known.
  SceneDesc d = parseSceneText(R"({"name": "T", "objects": [
    {"name": "Canvas", "children": [
      {"name": "levelFailPanel", "active": false},
      {"name": "pauseBtn", "components": [{"type": "Wired", "fields": {
         "target": "Canvas/levelFailPanel", "probe": "gpm", "items": ["gpm", "Canvas"],
         "onPress": {"target": "gpm", "component": "Probe", "op": "setLabel", "arg": "pressed"},
         "count": 3, "speed": 2.5, "title": "Pause", "offset": [1, 2, 3], "flag": true}}]}]},
    {"name": "gpm", "tag": "GameController", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Probe", "fields": {"label": "gpm"}}]}]})",
                               "scenes/T.json", dir);
  engine->activateScene(d);
  SceneObject* btn = engine->find("Canvas/pauseBtn");
  ASSERT_NE(btn, nullptr);
  auto* w = btn->getComponent<Wired>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->target.get(), engine->find("Canvas/levelFailPanel"));
  // The file names just the object; because the field refers to a Probe, the loader looks up that
  // component on it.
  EXPECT_EQ(w->probe.get(), engine->find("gpm")->getComponent<Probe>());
  ASSERT_EQ(w->items.size(), 2u);
  EXPECT_EQ(w->items[1].get(), engine->find("Canvas"));
  EXPECT_EQ(w->count, 3);
  EXPECT_FLOAT_EQ(w->speed, 2.5f);
  EXPECT_EQ(w->title, "Pause");
  EXPECT_EQ(w->offset, glm::vec3(1, 2, 3));
  EXPECT_TRUE(w->flag);
  EXPECT_FALSE(engine->find("Canvas/levelFailPanel")->activeSelf());
  EXPECT_EQ(engine->findWithTag("GameController")->transform().position(), glm::vec3(1, 2, 3));
  // Goes the whole way through a binding: the target, component, operation and argument from the
  // file end in setLabel("pressed") on gpm's probe, the same one the probe field points to.
  w->onPress.fire();
  EXPECT_EQ(w->probe->label, "pressed");
}

TEST_F(SceneFiles, PrefabsResolveTheirOwnPathsAndTakeOverrides) {
  // Two copies of one prefab show whose paths are whose. The crate's own target, lid, is looked up
  // inside each copy, while the target given in crateB's overrides is looked up in the scene and
  // finds crateA.
  engine->activateScene(parseSceneText(R"({"objects": [
    {"prefab": "crate", "name": "crateA", "position": [5, 0, 0]},
    {"prefab": "crate", "name": "crateB", "overrides": {
       "": {"tag": "Player", "components": {"Wired": {"count": 7, "target": "crateA"}}},
       "lid": {"active": false, "components": {"Probe": {"label": "added"}}}}}]})",
                                       "scenes/T.json", dir));
  SceneObject* a = engine->find("crateA");
  SceneObject* b = engine->find("crateB");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->tag(), "packages");
  EXPECT_EQ(a->getComponent<Wired>()->target.get(), engine->find("crateA/lid")) << "prefab paths are its own";
  EXPECT_EQ(a->transform().position(), glm::vec3(5, 0, 0));
  EXPECT_EQ(b->tag(), "Player");
  EXPECT_EQ(b->getComponent<Wired>()->count, 7);
  EXPECT_EQ(b->getComponent<Wired>()->target.get(), a) << "override paths are the scene's";
  EXPECT_FALSE(engine->find("crateB/lid")->activeSelf());
  // The prefab's lid has no components at all, so the Probe named in the override has to be
  // created and not just changed.
  ASSERT_NE(engine->find("crateB/lid")->getComponent<Probe>(), nullptr) << "an override may add a component";
  EXPECT_EQ(engine->find("crateB/lid")->getComponent<Probe>()->label, "added");
}

// Each scene has a single mistake and must give a single error. File, object path and field are
// compared exactly, since an editor of the file finds the place by them; the message only has to
// contain the given words.
TEST_F(SceneFiles, EveryErrorNamesFileObjectAndField) {
  struct Case {
    const char* scene;
    const char* object;
    const char* field;
    const char* message;
  };
  // The numbers near the end fail at different stages. 1e39 is a valid double but beyond a float,
  // whose limit is about 3.4e38, and 99999999999 is beyond a 32-bit int, so both are reported with
  // their object and field. 1e400 doesn't even fit a double, so the parser refuses the text before
  // there is an object to name.
  const Case cases[] = {
      {R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})", "a", "Nope",
       "unknown component type 'Nope'"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Probe", "fields": {"lable": 1}}]}]})", "a", "Probe.lable",
       "unknown field of Probe"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Wired", "fields": {"count": "three"}}]}]})", "a",
       "Wired.count", "expected a number"},
      {R"({"objects": [{"name": "a", "children": [{"name": "b", "components": [{"type": "Wired", "fields": {"target": "a/zz"}}]}]}]})",
       "a/b", "Wired.target", "reference 'a/zz' names no object"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Wired", "fields": {"probe": "a"}}]}]})", "a",
       "Wired.probe", "object 'a' has no Probe"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Wired", "fields": {"onPress": {"target": "a", "component": "Wired", "op": "fly"}}}]}]})",
       "a", "Wired.onPress", "unknown operation 'fly' of Wired"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Wired", "fields": {"onPress": {"target": "a", "component": "Probe", "op": "setLabel", "arg": 4}}}]}]})",
       "a", "Wired.onPress", "takes a string argument"},
      {R"({"objects": [{"prefab": "barrel"}]})", "", "prefab", "prefab 'barrel' not found"},
      {R"({"objects": [{"prefab": "../../etc/passwd"}]})", "", "prefab", "must stay inside content/prefabs"},
      {R"({"objects": [{"name": "a", "position": [1, 2]}]})", "a", "position", "expected an array of 3 numbers"},
      {R"({"objects": [{"name": "a", "colour": "red"}]})", "a", "colour", "unknown key of an object"},
      {"{\"objects\": [\n  {\"name\": \"a\",}\n]}", "", "", "not valid JSON at line 2"},
      {R"({"objects": [{"name": "a", "position": [1e39, 0, 0]}]})", "a", "position", "is out of range"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Wired", "fields": {"speed": 1e39}}]}]})", "a",
       "Wired.speed", "is out of range"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Wired", "fields": {"count": 99999999999}}]}]})", "a",
       "Wired.count", "the number 99999999999 is out of range"},
      {R"({"objects": [{"name": "a", "scale": [1e400, 1, 1]}]})", "", "", "not valid JSON"},
  };
  for (const Case& c : cases) {
    auto errors = errorsOf(c.scene);
    // Ends the test on any other count, because the lines below read the first entry.
    ASSERT_EQ(errors.size(), 1u) << c.scene;
    EXPECT_EQ(errors[0].file, "scenes/T.json");
    EXPECT_EQ(errors[0].objectPath, c.object) << c.scene;
    EXPECT_EQ(errors[0].field, c.field) << c.scene;
    EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].text();
  }
  write("scenes/Many.json",
        R"({"objects": [{"name": "a", "components": [{"type": "Nope"}, {"type": "Probe", "fields": {"x": 1}}]},
                                       {"name": "b", "components": [{"type": "Wired", "fields": {"target": "q"}}]}]})");
  // The three are the unknown type Nope, the unknown field x and the reference q that leads
  // nowhere. They lie in two objects and are of different kinds, so checking must go on after each
  // one.
  EXPECT_EQ(checkSceneFiles(*engine, {dir / "scenes/Many.json"}).size(), 3u)
      << "every error is reported, not just the first";
}

TEST_F(SceneFiles, ABrokenFileIsRefusedWholeAndTheOldSceneStays) {
  engine->activateScene(parseSceneText(R"({"name": "Good", "objects": [{"name": "keep",
      "components": [{"type": "Probe", "fields": {"label": "keep"}}]}]})",
                                       "scenes/Good.json", dir));
  runFrames(*engine, 1);
  journal().clear();
  // The first object is fine and only the second is broken. If objects were built while errors
  // were still being looked for, the first would exist and its hooks would be in the journal.
  auto errors = errorsOf(R"({"name": "Bad", "objects": [{"name": "new", "components": [{"type": "Probe"}]},
                                                         {"name": "x", "components": [{"type": "Wired", "fields": {"target": "nowhere"}}]}]})");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(engine->activeSceneName(), "Good");
  EXPECT_NE(engine->find("keep"), nullptr);
  EXPECT_EQ(engine->find("new"), nullptr);
  EXPECT_TRUE(journal().empty()) << "no hook of the refused scene ran, and the old scene was not touched";
}

TEST_F(SceneFiles, LoadingByNameTakesEffectAtTheNextFrameAndBrokenFilesKeepTheScene) {
  LogCapture logs;
  write("scenes/One.json", R"({"name": "One", "objects": [{"name": "one"}]})");
  write("scenes/Two.json", R"({"name": "Two", "objects": [{"name": "two", "components": [{"type": "Nope"}]}]})");
  engine->setSceneList({"One", "Two"});
  // The number is an index into the scene list, so 0 means One. The call only asks for the load;
  // the scene is swapped when the next frame runs.
  engine->loadScene(0);
  EXPECT_EQ(engine->find("one"), nullptr);
  runFrames(*engine, 1);
  EXPECT_NE(engine->find("one"), nullptr);
  engine->loadScene("Two");
  runFrames(*engine, 1);
  // Two was refused during the frame, so the objects of One are still there and the error is in
  // the log.
  EXPECT_NE(engine->find("one"), nullptr);
  EXPECT_TRUE(logs.hasError("scenes/Two.json: object 'two', field 'Nope': unknown component type 'Nope'"));
  // A name that isn't in the list is reported by the call itself, with no frame needed.
  engine->loadScene("Three");
  EXPECT_TRUE(logs.hasError("load of unknown scene 'Three'"));
}

TEST_F(SceneFiles, BackgroundLoadsHoldAtNinetyPercentUntilAllowed) {
  write("scenes/Big.json", R"({"name": "Big", "objects": [{"name": "big"}]})");
  engine->setSceneList({"Big"});
  auto load = engine->loadSceneAsync("Big");
  // Set before the first frame runs, so the load can't activate the scene early.
  load->allowSceneActivation = false;
  runSeconds(*engine, 0.25);
  EXPECT_GT(load->progress(), 0.0f);
  // A quarter of a second in, the bar has moved but not reached its stop, so a loading screen has
  // something to show even for a tiny file.
  EXPECT_LT(load->progress(), 0.9f);
  runSeconds(*engine, 2.0);
  // Two more seconds don't move it past 0.9. Waiting for isDone before allowing activation would
  // therefore wait for ever; compare the progress with 0.9 instead.
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(engine->find("big"), nullptr);
  load->allowSceneActivation = true;
  // One frame after being allowed, the scene is active, the load is done and progress jumps from
  // 0.9 to 1.
  runFrames(*engine, 1);
  EXPECT_TRUE(load->isDone());
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  EXPECT_NE(engine->find("big"), nullptr);
  EXPECT_EQ(engine->activeSceneName(), "Big");
}

TEST_F(SceneFiles, BackgroundLoadOfABrokenFileEndsWithAnErrorAndChangesNothing) {
  LogCapture logs;
  // The name is a number where a string is expected, so the text is valid JSON but not a valid
  // scene.
  write("scenes/Bad.json", R"({"name": "Bad", "objects": [{"name": 3}]})");
  engine->setSceneList({"Bad"});
  engine->createObject("old");
  auto load = engine->loadSceneAsync("Bad");
  runSeconds(*engine, 1.0);
  // A failed load also counts as done, so a caller waiting on isDone comes to an end but has to
  // read error() to tell failure from success.
  EXPECT_TRUE(load->isDone());
  EXPECT_FALSE(load->error().empty());
  EXPECT_NE(engine->find("old"), nullptr);
  EXPECT_TRUE(logs.hasError("background load of 'Bad' refused"));
}

TEST_F(SceneFiles, CheckingReportsEveryBrokenFile) {
  write("scenes/Ok.json", R"({"objects": [{"prefab": "crate"}]})");
  write("scenes/Broken.json",
        R"({"objects": [{"name": "x", "components": [{"type": "Probe", "fields": {"label": 5}}]}]})");
  write(
      "prefabs/bad.json",
      R"({"name": "bad", "children": [{"name": "c", "components": [{"type": "Wired", "fields": {"target": "nope"}}]}]})");
  // With an empty list of paths the check finds the files of the content folder by itself. The
  // good scene and the crate add nothing, and the broken prefab is reported before the broken
  // scene.
  auto errors = checkSceneFiles(*engine, {});
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].text(),
            "prefabs/bad.json: object 'bad/c', field 'Wired.target': reference 'nope' names no object of the prefab");
  EXPECT_EQ(errors[1].file, "scenes/Broken.json");
  EXPECT_EQ(errors[1].field, "Probe.label");
}

// In a level file a path that starts with a slash is looked up in the scene, and one without it
// among the level's own objects. That lets a level point at things every frame scene has, such as
// gpm, without containing them.
TEST_F(SceneFiles, LevelFilesAndPrefabsNameObjectsOfTheSceneTheyAreInstancedInto) {
  write("levels/level1.json", R"({"name": "level1", "comment": "a yard and a crate",
    "components": [{"type": "Wired", "fields": {"probe": "/gpm", "target": "/gpm/light", "items": ["crate", "/gpm"]}}],
    "children": [{"prefab": "crate", "comment": ["the crate", "on the floor"]}]})");
  engine->activateScene(parseSceneText(R"({"name": "T", "comment": "frame", "objects": [
    {"name": "gpm", "components": [{"type": "Probe"}], "children": [{"name": "light"}]},
    {"prefab": "levels/level1", "active": false}]})",
                                       "scenes/T.json", dir));
  SceneObject* level = engine->find("level1");
  ASSERT_NE(level, nullptr);
  // The scene's entry for the level sets active to false, and that applies to the root of the
  // instance.
  EXPECT_FALSE(level->activeSelf());
  auto& w = *level->getComponent<Wired>();
  EXPECT_EQ(w.probe.get(), engine->find("gpm")->getComponent<Probe>());
  EXPECT_EQ(w.target.get(), engine->find("gpm/light"));
  ASSERT_EQ(w.items.size(), 2u);
  EXPECT_EQ(w.items[0].get(), engine->find("level1/crate")) << "paths without '/' stay the level's own";
  EXPECT_EQ(w.items[1].get(), engine->find("gpm"));

  // Checked on its own, a level file leaves its scene references to the scene that instances it;
  // instanced where they name nothing, they are errors of the level file.
  EXPECT_TRUE(checkSceneFiles(*engine, {dir / "levels/level1.json"}).empty());
  // Here gpm exists but has no Probe and no light, so two references fail. The /gpm among the
  // items still resolves, which is why there are not three errors.
  write("scenes/Frame.json", R"({"objects": [{"name": "gpm"}, {"prefab": "levels/level1"}]})");
  auto errors = checkSceneFiles(*engine, {dir / "scenes/Frame.json"});
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].text(), "levels/level1.json: object 'level1', field 'Wired.probe': object '/gpm' has no Probe");
  EXPECT_EQ(errors[1].text(),
            "levels/level1.json: object 'level1', field 'Wired.target': reference '/gpm/light' names no object of "
            "the scene");
  // Allowed names are a plain prefab or a single file under levels. These climb out of the folder,
  // go one folder too deep, start from another folder or name no file.
  for (const char* name : {"levels/../scenes/T", "levels/a/b", "scenes/T", "levels/"}) {
    auto e = errorsOf(std::string(R"({"objects": [{"prefab": ")") + name + R"("}]})");
    ASSERT_EQ(e.size(), 1u) << name;
    EXPECT_NE(e[0].message.find("must stay inside content/prefabs"), std::string::npos) << e[0].text();
  }
}

TEST_F(SceneFiles, CheckingCoversTheLevelFiles) {
  // The field name is misspelled on a child, so the error has to carry the path inside the level,
  // level2/zone.
  write(
      "levels/level2.json",
      R"({"name": "level2", "children": [{"name": "zone", "components": [{"type": "Probe", "fields": {"lable": 1}}]}]})");
  auto errors = checkSceneFiles(*engine, {});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text(), "levels/level2.json: object 'level2/zone', field 'Probe.lable': unknown field of Probe");
}

// A prefab whose two children are itself would build 2^64 objects; a chain of prefabs each
// holding the next twice, 2^20. Both are refused, the first at its first step.
TEST_F(SceneFiles, APrefabInsideItselfAndALoadOfTooManyObjectsAreRefused) {
  write("prefabs/bomb.json", R"({"name": "b", "children": [{"prefab": "bomb"}, {"prefab": "bomb"}]})");
  // Shows how small a file can ask for an endless build: the limit has to be on what is built, not
  // on the size of the text.
  EXPECT_LE(fs::file_size(dir / "prefabs/bomb.json"), 90u);
  auto errors = errorsOf(R"({"objects": [{"prefab": "bomb"}]})");
  // Two children make the same mistake, so the number of errors is left open and only the first is
  // examined.
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].file, "prefabs/bomb.json");
  EXPECT_EQ(errors[0].objectPath, "b");
  EXPECT_NE(errors[0].message.find("the prefab includes itself (prefabs/bomb.json -> prefabs/bomb.json)"),
            std::string::npos)
      << errors[0].text();

  // Neither file names itself; the loop only closes through the other. The message lists the chain
  // ping, pong, ping so that the reader can see where to break it.
  write("prefabs/ping.json", R"({"name": "ping", "children": [{"prefab": "pong"}]})");
  write("prefabs/pong.json", R"({"name": "pong", "children": [{"prefab": "ping"}]})");
  errors = errorsOf(R"({"objects": [{"prefab": "ping"}]})");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text(),
            "prefabs/ping.json: object 'ping/pong', field 'prefab': the prefab includes itself (prefabs/ping.json -> "
            "prefabs/pong.json -> prefabs/ping.json)");

  // Each of p0 to p19 holds the next one twice, so the last level alone would have 2^20 = 1048576
  // objects. No prefab includes itself here, so the check for loops finds nothing and only the
  // limit of 100000 objects stops the load.
  for (int i = 0; i < 20; ++i)
    write("prefabs/p" + std::to_string(i) + ".json", "{\"name\": \"n\", \"children\": [{\"prefab\": \"p" +
                                                         std::to_string(i + 1) + "\"}, {\"prefab\": \"p" +
                                                         std::to_string(i + 1) + "\"}]}");
  write("prefabs/p20.json", R"({"name": "leaf"})");
  errors = errorsOf(R"({"objects": [{"prefab": "p0"}]})");
  // One error for the whole load, not one for each object over the limit.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].message.find("the load builds more than 100000 objects"), std::string::npos) << errors[0].text();
  // The objects counted before the limit was reached must not show up in the engine.
  EXPECT_EQ(engine->find("n"), nullptr);
}

}  // namespace
}  // namespace ys::test
