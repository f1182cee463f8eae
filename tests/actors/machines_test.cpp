/*
 * Steps the work machine arms, the fire hose and the garbage truck in an in-process engine and
 * checks poses, active objects and timing. The tests build a small scene with a fixture, set the
 * static GameConstants fields that steer the components, run frames and compare. GameConstants
 * outlives the engine, so the machine tests reset it when their loops end, and fields such as
 * activeCharacter or hitCount are set only once the fixture stands. Delays are bracketed by one
 * check shortly before the due moment and one shortly after.
 */
#include <gtest/gtest.h>

#include "actors/actors_fixture.h"
#include "actors/crane_animations.h"
#include "actors/garbage_truck.h"
#include "actors/my_particle_system.h"
#include "actors/my_way_point.h"
#include "platform/core/reflection.h"
#include "platform/physics/particle_system.h"

namespace ys::test {
namespace {

// Compares rotations rather than Euler angles, because different angle triples can describe one
// rotation. The joint serves as its own probe: the wanted angles are written to it, the resulting
// quaternion is read, and the saved rotation is put back. That temporary write is why the const is
// cast away.
void expectPose(const SceneObject& joint, glm::vec3 want, const std::string& what) {
  const glm::quat q = joint.transform().localRotation();
  SceneObject& probe = const_cast<SceneObject&>(joint);
  const glm::quat saved = q;
  probe.transform().setLocalEulerAngles(want);
  const glm::quat w = probe.transform().localRotation();
  probe.transform().setLocalRotation(saved);
  // A quaternion and its negative are the same rotation, hence the absolute value. The dot product
  // is the cosine of half the angle between the two, so 0.99999 lets a pose be off by about 0.5
  // degrees.
  EXPECT_GT(std::abs(glm::dot(q, w)), 0.99999f) << what << " held at " << want.x << "," << want.y << "," << want.z;
}

struct Machines {
  Machines() {
    auto& o = e.createObject("crane");
    crane = &o.addComponent<CraneAnimations>();
    Ref<SceneObject>* joints[] = {&crane->cutterMainBody,    &crane->cutterHand,    &crane->cutterTool,
                                  &crane->hammerMainBody,    &crane->hammerHand,    &crane->hammerTool,
                                  &crane->excavatorMainBody, &crane->excavatorHand, &crane->excavatorTool,
                                  &crane->excavatorScoop,    &crane->truckBasket};
    int i = 0;
    for (auto* j : joints) {
      SceneObject& joint = e.createObject("joint" + std::to_string(i++));
      // Nonzero on all three axes, so a joint whose axes were zeroed or clamped can be told from
      // one that was left alone.
      joint.transform().setLocalEulerAngles({10, 20, 30});
      *j = &joint;
    }
  }
  Engine e;
  CraneAnimations* crane;
};

// The rows show the limits by example. A cutter hand placed at x 10 is raised to 50 and one at 150
// is lowered to 120, while a cutter tool at 150 stays there. The axes a joint does not use end at
// a fixed value: 0 for most, -90 for the basket's y.
TEST(CraneAnimations, TheChosenMachinesJointsSnapToTheirHeldPoses) {
  struct Case {
    int machine;
    glm::vec3 placed;
    // Pointers to members let the table name joints before a crane exists, since each case builds
    // a new one.
    std::vector<std::pair<Ref<SceneObject> CraneAnimations::*, glm::vec3>> held;
  } cases[] = {
      {1,
       {10, 20, 30},
       {{&CraneAnimations::cutterMainBody, {0, 0, 30}},
        {&CraneAnimations::cutterHand, {50, 0, 0}},
        {&CraneAnimations::cutterTool, {60, 0, 0}}}},
      {1,
       {150, 0, 0},
       {{&CraneAnimations::cutterMainBody, {0, 0, 100}},
        {&CraneAnimations::cutterHand, {120, 0, 0}},
        {&CraneAnimations::cutterTool, {150, 0, 0}}}},
      {2,
       {10, 20, 30},
       {{&CraneAnimations::hammerMainBody, {0, 0, 30}},
        {&CraneAnimations::hammerHand, {0, 20, 0}},
        {&CraneAnimations::hammerTool, {0, 20, 0}}}},
      {2,
       {0, 80, -20},
       {{&CraneAnimations::hammerMainBody, {0, 0, 2}},
        {&CraneAnimations::hammerHand, {0, 45, 0}},
        {&CraneAnimations::hammerTool, {0, 45, 0}}}},
      {3,
       {70, 0, 0},
       {{&CraneAnimations::excavatorMainBody, {0, 0, 2}},
        {&CraneAnimations::excavatorHand, {65, 0, 0}},
        {&CraneAnimations::excavatorTool, {60, 0, 0}},
        {&CraneAnimations::excavatorScoop, {70, 0, 0}}}},
      {4, {10, 20, 30}, {{&CraneAnimations::truckBasket, {0, -90, 50}}}},
      {4, {0, -90, 75}, {{&CraneAnimations::truckBasket, {0, -90, 75}}}},
  };
  for (const Case& c : cases) {
    Machines m;
    resetGameState(1);
    GameConstants::activeCharacter = c.machine;
    // The same angles go to each joint the case checks, so one placement can be below one joint's
    // limit and above another's.
    for (auto& [field, pose] : c.held) (m.crane->*field)->transform().setLocalEulerAngles(c.placed);
    // The other machines' joints are left as placed.
    SceneObject& other = *(c.machine == 1 ? m.crane->hammerHand : m.crane->cutterHand);
    other.transform().setLocalEulerAngles({10, 20, 30});
    m.e.setTimeScale(0.0f);  // the step runs whatever the time scale
    m.e.frame(1.0 / 60.0);
    for (auto& [field, pose] : c.held) expectPose(*(m.crane->*field), pose, "machine " + std::to_string(c.machine));
    expectPose(other, {10, 20, 30}, "another machine's joint");
  }
  // The last case leaves activeCharacter at 4 in static state, which a later test would otherwise
  // inherit.
  resetGameState();
}

// Two separate reasons to stay still are covered. Machines 0 and 5 run with entryCheck false, so
// only the number keeps the joints at rest; machine 1 is a real choice, so only entryCheck being
// true does.
TEST(CraneAnimations, NothingMovesForNoMachineOrWhileTheControlIsReleased) {
  for (int machine : {0, 5, 1}) {
    Machines m;
    resetGameState(1);
    GameConstants::activeCharacter = machine;
    GameConstants::entryCheck = machine == 1;
    runFrames(m.e, 3);
    expectPose(*m.crane->cutterHand, {10, 20, 30}, "machine " + std::to_string(machine));
    expectPose(*m.crane->truckBasket, {10, 20, 30}, "machine " + std::to_string(machine));
  }
  resetGameState();
  Machines m;
  auto& drill = m.e.createObject("drill").addComponent<Animator>();
  m.crane->drill = &drill.gameObject();
  // No frame runs between the call and the check, so playDrill has to set the animator's flag at
  // once.
  m.crane->playDrill(true);
  EXPECT_TRUE(drill.getBool("isTrue"));
  m.crane->playDrill(false);
  EXPECT_FALSE(drill.getBool("isTrue"));
}

// The fire hose: a hose on the player spraying at a fire 3 m ahead, in bursts.
struct Fire : Yard {
  explicit Fire(int level) : Yard(level) {
    target = &makeBox(e, "fire", {0, 1, 4}, {3, 3, 1}, 0, "Untagged");
    auto& hose = e.createObject("hose");
    hose.transform().setPosition({0, 1, 0});
    ps = &hose.addComponent<ParticleSystem>();
    // Without continuous emission, particles come only from emit(), which lets sprayTo ask for an
    // exact number of hits. No gravity and a straight forward direction keep each burst on the
    // target.
    ps->emitting = false;
    ps->gravityScale = 0.0f;
    ps->direction = {0, 0, 1};
    ps->speed = 20.0f;
    fireHigh = &e.createObject("fireHigh");
    fireMedium = &e.createObject("fireMedium");
    fireLow = &e.createObject("fireLow");
    fireMedium->setActive(false);
    fireLow->setActive(false);
    water = &hose.addComponent<MyParticleSystem>();
    water->fireHigh = fireHigh;
    water->fireMedium = fireMedium;
    water->fireLow = fireLow;
    water->gpm = gpm;
    runFrames(e, 1);
    // Hidden after the first frame, so a dialog found active later was opened during the test
    // itself.
    dialog->setActive(false);
  }
  // Sprays until the hit counter reaches `count`.
  void sprayTo(int count) {
    // Emits just the missing hits, relying on one hit per particle: going from 25 to 26 sends a
    // single one. The count must not be below the current hitCount. The loop gives up after 120
    // frames, and the equality check also catches an overshoot.
    ps->emit(count - GameConstants::hitCount);
    for (int i = 0; i < 120 && GameConstants::hitCount < count; ++i) runFrames(e, 1);
    ASSERT_EQ(GameConstants::hitCount, count);
  }
  // Gives one letter per active fire object, so "HL" means high and low burn together and an empty
  // string means the fire is out.
  std::string fire() const {
    return std::string(fireHigh->activeSelf() ? "H" : "") + (fireMedium->activeSelf() ? "M" : "") +
           (fireLow->activeSelf() ? "L" : "");
  }
  SceneObject* target;
  ParticleSystem* ps;
  MyParticleSystem* water;
  SceneObject *fireHigh, *fireMedium, *fireLow;
};

TEST(MyParticleSystem, TheFireStepsDownAtThe26th51stAnd101stHit) {
  Fire f(1);
  // The fixture never assigns part, so this shows the component finds the particle system by
  // itself.
  EXPECT_EQ(f.water->part.get(), f.ps);
  struct Step {
    int count;
    const char* fire;
    float val;
  } steps[] = {{25, "H", 24}, {26, "M", 25}, {50, "M", 49}, {51, "L", 50}, {100, "L", 99}, {101, "", 100}};
  for (auto s : steps) {
    f.sprayTo(s.count);
    EXPECT_EQ(f.fire(), s.fire) << "after hit " << s.count;
    EXPECT_EQ(f.water->val, s.val) << "the count before the latest hit";
  }
  const double out = f.e.time();
  EXPECT_TRUE(f.fading());
  runSeconds(f.e, 2.6);
  EXPECT_FALSE(f.mainCanvas->activeSelf()) << "level 1 hides the controls";
  EXPECT_FALSE(f.completed());
  // Runs to a moment counted from the last hit rather than adding another fixed span, so frame
  // rounding in the earlier waits does not shift the check. It lands at 6.45 s, and the next 0.1 s
  // crosses 6.5 s.
  runSeconds(f.e, out + 6.45 - f.e.time());
  EXPECT_FALSE(f.completed());
  runSeconds(f.e, 0.1);
  EXPECT_TRUE(f.completed()) << "2.5 s + 4.0 s after the 101st hit";
  EXPECT_TRUE(f.mainCanvas->activeSelf());
  f.sprayTo(110);
  EXPECT_EQ(f.fire(), "") << "each threshold acts once";
}

TEST(MyParticleSystem, AfterTheFireByLevel) {
  struct Case {
    int level;
    bool canvasAfter;
    int countAfter;  // the hit counter 7 s after the fire went out
    bool firstCleared;
    const char* text;  // the objective shown, "" for none
  } cases[] = {{5, false, 0, true, "Now extinguish the city shop"},
               {8, true, 0, true, "Now extinguish the city shop"},
               {7, true, 0, false, ""},
               {3, true, 101, false, ""}};
  for (const Case& c : cases) {
    Fire f(c.level);
    f.sprayTo(101);
    runSeconds(f.e, 7.0);
    EXPECT_FALSE(f.completed()) << c.level;
    EXPECT_EQ(f.mainCanvas->activeSelf(), c.canvasAfter) << c.level;
    EXPECT_EQ(GameConstants::hitCount, c.countAfter) << c.level;
    EXPECT_EQ(GameConstants::firstObjectiveCleared, c.firstCleared) << c.level;
    // An empty text has the terminating zero as its first character, so this reads as "a dialog is
    // expected exactly when the row has a text".
    EXPECT_EQ(f.dialog->activeSelf(), *c.text != 0) << c.level;
    if (*c.text) {
      EXPECT_EQ(f.dialogText->text, c.text);
    }
    if (c.level == 5 || c.level == 8) {
      // The second fire uses the same three objects: medium shows again at the 26th hit.
      f.sprayTo(26);
      EXPECT_EQ(f.fire(), "M");
      f.sprayTo(101);
      runSeconds(f.e, 6.6);
      EXPECT_TRUE(f.completed()) << "the second fire completes level " << c.level;
    }
  }
}

// The thresholds are met at exact counts, not at "this many or more". Starting from 30, the first
// hit makes 31, so 26 is never seen and high is not swapped for medium. At 51 low is switched on,
// but high is not switched off, which gives "HL".
TEST(MyParticleSystem, AStartingCountFromOtherHitsBringsTheStepsSooner) {
  Fire f(2);
  GameConstants::hitCount = 30;  // a struck prop and friends
  f.sprayTo(51);
  EXPECT_EQ(f.fire(), "HL") << "the medium fire never shows; high stays as it was";
  f.sprayTo(101);
  runSeconds(f.e, 6.6);
  EXPECT_TRUE(f.completed());
}

// A garbage truck with its hooks and can, and a civilian with a walker on a short path.
struct Garbage : Yard {
  explicit Garbage(int level) : Yard(level) {
    auto& t = e.createObject("garbageTruck");
    anim = &t.addComponent<Animator>();
    truck = &t.addComponent<GarbageTruck>();
    truck->gpm = gpm;
    hooks = &e.createObject("hooks", &t);
    can = &e.createObject("trashCan");
    truck->hooks = hooks;
    truck->trashCan = can;
    civilian = &e.createObject("civilian");
    civilianAnim = &civilian->addComponent<Animator>();
    walker = &civilian->addComponent<MyWayPoint>();
    auto& path = e.createObject("civilianPath");
    e.createObject("a", &path).transform().setPosition({0, 0, 0});
    e.createObject("b", &path).transform().setPosition({0, 0, 5});
    walker->path = &path;
    walker->go = false;
    truck->civilian = civilian;
    // The player, camera and controls start switched off, the state the truck's sequence has to
    // undo when it hands control back.
    playerBody->setKinematic(true);
    player->setActive(false);
    mainCam->setActive(false);
    mainCanvas->setActive(false);
    runFrames(e, 1);
    dialog->setActive(false);
  }
  Animator* anim;
  GarbageTruck* truck;
  SceneObject *hooks, *can, *civilian;
  Animator* civilianAnim;
  MyWayPoint* walker;
};

TEST(GarbageTruck, TheSequenceAndItsFollowUpByLevel) {
  struct Case {
    int level;
    bool secondCleared;
    bool completes;
    const char* text;
  } cases[] = {{3, false, true, ""},
               {5, false, true, ""},
               {1, false, false, "Now Go to Junk Yard and dump the garbage !"},
               {6, true, false, "Now Go to Junk Yard and dump the garbage !"},
               {6, false, false, ""},
               {7, true, false, "Now collect garbage from one other location!"},
               {8, true, false, "Now collect garbage from one other location and dump the garbage"}};
  for (const Case& c : cases) {
    Garbage g(c.level);
    // Set after the fixture is built and before the pick-up, so the sequence starts with the row's
    // value.
    GameConstants::secondObjectiveCleared = c.secondCleared;
    const double t0 = g.e.time();
    g.truck->pickUpGarbage();
    EXPECT_EQ(g.can->transform().parent(), g.hooks);
    EXPECT_TRUE(g.anim->getBool("isPick"));
    runSeconds(g.e, 6.9);
    EXPECT_FALSE(g.anim->getBool("isDrop"));
    runSeconds(g.e, 0.2);
    EXPECT_TRUE(g.anim->getBool("isDrop"));
    runSeconds(g.e, t0 + 14.1 - g.e.time());
    EXPECT_TRUE(g.fading());
    runSeconds(g.e, t0 + 15.25 - g.e.time());
    EXPECT_FALSE(g.player->activeSelf());
    runSeconds(g.e, 0.1);
    EXPECT_TRUE(g.player->activeSelf()) << "control returns 15.3 s after the pick-up";
    EXPECT_FALSE(g.playerBody->isKinematic);
    EXPECT_TRUE(g.mainCam->activeSelf());
    EXPECT_EQ(g.dialog->activeSelf(), *c.text != 0) << c.level;
    if (*c.text) {
      EXPECT_EQ(g.dialogText->text, c.text) << c.level;
    }
    EXPECT_EQ(g.mainCanvas->activeSelf(), *c.text == 0) << "the objective box hides the controls";
    runSeconds(g.e, 0.9);
    EXPECT_FALSE(g.completed());
    runSeconds(g.e, 0.2);
    EXPECT_EQ(g.completed(), c.completes) << c.level;
  }
}

// The reverse flag is set at once, but go follows only after about half a second, and the civilian
// is deactivated about 5 s after the call. Both starting values of firstObjectiveCleared must end
// as true.
TEST(GarbageTruck, TheCivilianWalksBackAndLeaves) {
  for (bool alreadyCleared : {false, true}) {
    Garbage g(3);
    GameConstants::firstObjectiveCleared = alreadyCleared;
    g.truck->CivilianReturn();
    EXPECT_TRUE(g.civilianAnim->getBool("isIdle"));
    EXPECT_TRUE(g.civilianAnim->getBool("isWalking"));
    EXPECT_TRUE(g.walker->reverse);
    EXPECT_FALSE(g.walker->go);
    runSeconds(g.e, 0.55);
    EXPECT_TRUE(g.walker->go);
    runSeconds(g.e, 4.4);
    EXPECT_TRUE(g.civilian->activeSelf());
    runSeconds(g.e, 0.1);
    EXPECT_FALSE(g.civilian->activeSelf());
    EXPECT_TRUE(GameConstants::firstObjectiveCleared);
  }
  Garbage g(3);
  callOperation(*g.truck, "Fail");  // inside the guard: the test yard has no countdown
  EXPECT_TRUE(g.failed());
}

}  // namespace
}  // namespace ys::test
