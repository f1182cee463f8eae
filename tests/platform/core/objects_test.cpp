/*
 * Tests how objects live in an engine: the order of their hooks, hiding, deferred destruction,
 * lookups, transforms, scene changes and quitting. Probes write each hook into a shared journal,
 * and the tests clear it after the setup steps so that only the hooks under test are compared.
 * Frames are run by hand, because starts, updates and destruction happen inside a frame while
 * create, enable and disable happen during the call itself. A separate test at the end covers
 * opening addresses outside the program.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/core_fixture.h"
#include "platform/core/scene_file.h"

namespace ys::test {
namespace {

class Objects : public ::testing::Test {
 protected:
  // The journal is one static shared by the whole test program, so entries from an earlier test
  // would still be in it.
  void SetUp() override { journal().clear(); }
  Engine engine;
};

TEST_F(Objects, HooksRunInOrderAndStartComesBeforeTheFirstFrame) {
  SceneObject& o = engine.createObject("a");
  // The label is set after addComponent returns, by which time create and enable have run; that is
  // why both are noted under the default label, probe.
  o.addComponent<Probe>().label = "a";
  EXPECT_EQ(journal(), (std::vector<std::string>{"probe:create", "probe:enable"}));
  journal().clear();
  o.getComponent<Probe>()->label = "a";
  runFrames(engine, 2);
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:start", "a:first update"}));
  // The probe notes only its first update, so the second frame shows in the counter and not in the
  // journal.
  EXPECT_EQ(o.getComponent<Probe>()->updates, 2);
}

TEST_F(Objects, HidingAParentHidesChildrenAndFollowsWithEnableAndDisable) {
  SceneObject& parent = engine.createObject("parent");
  SceneObject& child = engine.createObject("child", &parent);
  auto& p = child.addComponent<Probe>();
  p.label = "child";
  // Start and the first update happen here, before the journal is cleared, so the count is already
  // 1 when the parent is hidden.
  runFrames(engine, 1);
  journal().clear();

  parent.setActive(false);
  // The child's own flag stays on while its parent is hidden, and that is how it comes back when
  // the parent is shown.
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  runFrames(engine, 3);
  EXPECT_EQ(p.updates, 1) << "a hidden object does not think";
  parent.setActive(true);
  runFrames(engine, 1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"child:disable", "child:enable"})) << "start runs only once";
  EXPECT_EQ(p.updates, 2);
}

TEST_F(Objects, ACreatedButInactiveComponentStartsWhenFirstShown) {
  SceneObject& o = engine.createObject("late");
  // Hidden before the component is added, so that even its create hook has to wait until the
  // object is first shown.
  o.setActive(false);
  auto& p = o.addComponent<Probe>();
  runFrames(engine, 2);
  EXPECT_TRUE(journal().empty()) << "nothing runs while the object is hidden";
  o.setActive(true);
  runFrames(engine, 1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"probe:create", "probe:enable", "probe:start", "probe:first update"}));
  EXPECT_EQ(p.updates, 1);
}

TEST_F(Objects, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesReferences) {
  SceneObject& o = engine.createObject("doomed");
  // Only the child carries a probe, which shows that destroying the parent runs the hooks of the
  // objects below it.
  engine.createObject("kid", &o).addComponent<Probe>().label = "kid";
  Ref<SceneObject> ref(&o);
  runFrames(engine, 1);
  journal().clear();
  engine.destroy(o);
  EXPECT_TRUE(ref) << "still there until the frame ends";
  EXPECT_TRUE(o.isDestroying());
  // The object still exists at this point and references still reach it, but a lookup by name
  // already leaves it out.
  EXPECT_EQ(engine.find("doomed"), nullptr) << "finds skip what is being destroyed";
  runFrames(engine, 1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(journal(), (std::vector<std::string>{"kid:disable", "kid:destroy"}));
  // Using an emptied reference throws and doesn't touch freed memory, so a caller can catch it.
  EXPECT_THROW(ref->name(), EmptyReference);
}

TEST_F(Objects, LookupsFindByPathTagTypeAndParent) {
  SceneObject& canvas = engine.createObject("Canvas");
  SceneObject& panel = engine.createObject("levelFailPanel", &canvas);
  SceneObject& btn = engine.createObject("retry", &panel);
  btn.setTag("Button");
  auto& probe = canvas.addComponent<Probe>();
  btn.addComponent<Wired>();

  EXPECT_EQ(engine.find("Canvas/levelFailPanel/retry"), &btn);
  EXPECT_EQ(engine.find("Canvas/nothing"), nullptr);
  EXPECT_EQ(canvas.transform().find("levelFailPanel/retry"), &btn);
  EXPECT_EQ(engine.findWithTag("Button"), &btn);
  // The search goes up more than one level: the probe sits on the canvas, two above the button.
  EXPECT_EQ(btn.getComponentInParent<Probe>(), &probe);
  EXPECT_EQ(canvas.getComponentInChildren<Wired>(), btn.getComponent<Wired>());
  EXPECT_EQ(engine.findObjectOfType<Wired>(), btn.getComponent<Wired>());
  EXPECT_EQ(btn.path(), "Canvas/levelFailPanel/retry");

  // Hiding the middle object is enough to make the button inactive, though the button's own flag
  // stays on.
  panel.setActive(false);
  EXPECT_EQ(engine.findWithTag("Button"), nullptr) << "tag and type lookups see active objects only";
  EXPECT_EQ(engine.findObjectOfType<Wired>(), nullptr);
  EXPECT_EQ(canvas.getComponentInChildren<Wired>(), nullptr);
  // Passing true includes hidden objects; the same call without it has just found nothing.
  EXPECT_EQ(canvas.getComponentInChildren<Wired>(true), btn.getComponent<Wired>());
  EXPECT_EQ(engine.find("Canvas/levelFailPanel/retry"), &btn) << "paths find hidden objects too";
}

TEST_F(Objects, TransformsComposeThroughParents) {
  SceneObject& parent = engine.createObject("parent");
  SceneObject& child = engine.createObject("child", &parent);
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setLocalEulerAngles({0, 90, 0});
  // With a yaw of 90 the local offset (0, 0, 2) points along +X in the world, and adding the
  // parent's x of 10 gives 12.
  child.transform().setLocalPosition({0, 0, 2});  // two metres ahead of the parent
  glm::vec3 p = child.transform().position();
  EXPECT_NEAR(p.x, 12.0f, 1e-4);
  EXPECT_NEAR(p.z, 0.0f, 1e-4);
  glm::vec3 f = parent.transform().forward();
  EXPECT_NEAR(f.x, 1.0f, 1e-4) << "yaw 90 turns forward (+Z) to +X";

  // Taking the child out of its parent rewrites its local pose so that the world pose holds: x
  // stays 12 and the yaw of 90 it had from the parent becomes its own.
  child.transform().setParent(nullptr);
  EXPECT_NEAR(child.transform().position().x, 12.0f, 1e-4) << "the world pose stays";
  glm::vec3 e = child.transform().eulerAngles();
  EXPECT_NEAR(e.y, 90.0f, 1e-3);

  struct Case {
    glm::vec3 euler;
  };
  // Sets angles, reads them back and sets them again. The angles themselves may differ, so the
  // rotations are compared; a quaternion and its negative are the same rotation, hence the
  // absolute value of the dot product.
  for (Case c : {Case{{10, 20, 30}}, Case{{-45, 170, 5}}, Case{{80, 0, -60}}}) {
    child.transform().setLocalEulerAngles(c.euler);
    glm::quat q = child.transform().localRotation();
    child.transform().setLocalEulerAngles(child.transform().localEulerAngles());
    EXPECT_NEAR(std::abs(glm::dot(q, child.transform().localRotation())), 1.0f, 1e-4)
        << "euler round trip " << c.euler.x << "," << c.euler.y << "," << c.euler.z;
  }
}

// Code that caches something worked out from a pose can compare stamps to learn whether it is out
// of date. The stamp must rise for a change anywhere above the object, not just for its own.
TEST_F(Objects, AChangeStampRisesWithEveryMoveOfTheObjectOrAParent) {
  SceneObject& root = engine.createObject("root");
  SceneObject& mid = engine.createObject("mid", &root);
  SceneObject& leaf = engine.createObject("leaf", &mid);
  SceneObject& other = engine.createObject("other");
  uint64_t s = leaf.transform().changeStamp();
  EXPECT_EQ(leaf.transform().changeStamp(), s) << "reading the pose changes nothing";
  (void)leaf.transform().position();
  EXPECT_EQ(leaf.transform().changeStamp(), s);
  struct Step {
    const char* what;
    std::function<void()> move;
  };
  // Each step touches a different level: the leaf itself, its parent, then the root two levels up,
  // and last the link to the parent.
  const Step steps[] = {
      {"own position",
       [&] {
         leaf.transform().setLocalPosition({1, 0, 0});
       }},
      {"parent rotation",
       [&] {
         mid.transform().setLocalEulerAngles({0, 30, 0});
       }},
      {"root world position",
       [&] {
         root.transform().setPosition({0, 2, 0});
       }},
      {"root scale",
       [&] {
         root.transform().setLocalScale({2, 2, 2});
       }},
      {"a new parent", [&] { leaf.transform().setParent(&other, false); }},
  };
  for (const Step& step : steps) {
    step.move();
    EXPECT_GT(leaf.transform().changeStamp(), s) << step.what;
    // Taken again after each step, so every step has to raise the stamp by itself and can't pass
    // on an earlier rise.
    s = leaf.transform().changeStamp();
  }
  // By now the leaf hangs under another object, so moving the old parent must leave its stamp
  // alone.
  mid.transform().setLocalPosition({5, 5, 5});
  EXPECT_EQ(leaf.transform().changeStamp(), s) << "its old parent no longer counts";
}

TEST_F(Objects, ObjectsMarkedToSurviveLiveAcrossSceneLoads) {
  engine.setSceneList({"Empty"});
  SceneObject& keep = engine.createObject("AdCalls");
  keep.addComponent<Probe>().label = "keep";
  engine.keepAcrossLoads(keep);
  engine.createObject("scenery").addComponent<Probe>().label = "gone";
  runFrames(engine, 1);
  journal().clear();
  SceneDesc empty;
  empty.name = "Empty";
  // Takes effect during the call: the scenery is gone and its hooks are in the journal with no
  // frame run in between. The kept object's probe notes nothing at all.
  engine.activateScene(empty);
  EXPECT_NE(engine.find("AdCalls"), nullptr);
  EXPECT_EQ(engine.find("scenery"), nullptr);
  EXPECT_EQ(journal(), (std::vector<std::string>{"gone:disable", "gone:destroy"}));
  EXPECT_EQ(engine.activeSceneName(), "Empty");
}

TEST_F(Objects, QuitRunsEveryLiveQuitHookOnce) {
  engine.createObject("a").addComponent<Probe>().label = "a";
  SceneObject& hidden = engine.createObject("b");
  hidden.addComponent<Probe>().label = "b";
  // Hidden after its probe was created and enabled, so the probe exists but is not active. The
  // journal below shows that such a component gets no quit hook.
  hidden.setActive(false);
  runFrames(engine, 1);
  journal().clear();
  engine.quit();
  // The second call must add nothing, since a program may be asked to quit from more than one
  // place.
  engine.quit();
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:quit"}));
}

}  // namespace
}  // namespace ys::test

#include "platform/core/application.h"

namespace ys::test {
namespace {

TEST(Application, OpensOnlyWebAndStoreAddressesAndRecordsEveryOne) {
  Engine engine;
  engine.transcript().keepInMemory(true);
  std::vector<std::string> launched;
  // Stands in for the platform's launcher, so nothing is really opened. It returns true, and the
  // list shows which addresses got this far.
  Application::setUrlOpener([&](const std::string& a) {
    launched.push_back(a);
    return true;
  });
  LogCapture logs;
  struct Case {
    const char* address;
    bool opens;
  };
  // Two addresses open and five are refused: one that looks like a command option, a file and a
  // script address, a web address with a space in it, and an empty one. All seven are written to
  // the transcript, and each refusal logs an error.
  for (Case c : {Case{"https://example.org/apps", true}, Case{"market://details?id=a.b", true},
                 Case{"-oProxyCommand=x", false}, Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                 Case{"https://a.b/ c", false}, Case{"", false}})
    EXPECT_EQ(Application::openURL(c.address), c.opens) << c.address;
  // The opener is shared by the whole program and this one refers to the local list, so it must be
  // removed before the test returns.
  Application::setUrlOpener({});
  EXPECT_EQ(launched, (std::vector<std::string>{"https://example.org/apps", "market://details?id=a.b"}));
  EXPECT_EQ(engine.transcript().linesOf("url").size(), 7u);
  EXPECT_EQ(logs.countErrors("refused to open"), 5u);
}

}  // namespace
}  // namespace ys::test
