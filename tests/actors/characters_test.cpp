/*
 * Tests the figures of a level: enemies reacting to the alert, the rival's checkpoints, the goat's
 * animation control, and the aiming and reaching of an arm. Each test builds its own engine and
 * component, changes a shared flag, the input or a position, and runs frames so that the component
 * can react. Results are read from the animator, mover, physics body or log. Game state and input
 * are static, so several tests put them back at their end.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "actors/actors_fixture.h"
#include "actors/aim_script.h"
#include "actors/animation_loader.h"
#include "actors/enemy_check_points.h"
#include "actors/enemy_script.h"
#include "actors/ik_handling.h"
#include "actors/terrorist.h"
#include "platform/anim/clip_animation.h"
#include "platform/input/input.h"
#include "platform/motion/path_mover.h"
#include "platform/vehicle/vehicle_controller.h"

namespace ys::test {
namespace {

SplinePath& makePath(Engine& e, const std::string& name, std::vector<glm::vec3> points) {
  auto& p = e.createObject(name);
  for (size_t i = 0; i < points.size(); ++i)
    e.createObject("p" + std::to_string(i), &p).transform().setLocalPosition(points[i]);
  return p.addComponent<SplinePath>();
}

// A figure with an animator and a mover set on a path. The mover is not started here, so the
// figure stands until a test or the component under test starts it.
struct Figure {
  explicit Figure(Engine& e, SplinePath& path, float speed) {
    object = &e.createObject("figure");
    anim = &object->addComponent<Animator>();
    mover = &object->addComponent<PathMover>();
    mover->path = &path;
    mover->speed = speed;
  }
  SceneObject* object;
  Animator* anim;
  PathMover* mover;
};

// Levels 6, 3, 1 and 8 start a standing figure; on 2 and 15 the alert leaves it standing. Speed
// goes from 1.5 to 3 on 6, 2 and 15 and stays 1.5 on the others, so starting and speeding up are
// separate choices.
TEST(EnemyScript, TheAlertByLevel) {
  struct Case {
    int level;
    bool startsMoving;  // the alert starts the mover (else it is expected to walk already)
    const char* logLine;
  } cases[] = {{6, true, "1"}, {3, true, "2"}, {2, false, "1"}, {1, true, "2"}, {15, false, "1"}, {8, true, "2"}};
  for (const Case& c : cases) {
    Engine e;
    resetGameState(c.level);
    SplinePath& path = makePath(e, "path", {{0, 0, 0}, {0, 0, 100}});
    Figure f(e, path, 1.5f);
    auto& enemy = f.object->addComponent<EnemyScript>();
    runFrames(e, 2);
    EXPECT_FALSE(f.mover->isMoving());
    // Capture begins after the set-up frames, so the count below holds just what the alert logs.
    LogCapture logs;
    GameConstants::isAlert = true;
    runFrames(e, 1);
    EXPECT_TRUE(enemy.alertCheck);
    EXPECT_TRUE(f.anim->getBool("isRun")) << c.level;
    EXPECT_EQ(f.mover->isMoving(), c.startsMoving) << c.level;
    EXPECT_EQ(f.mover->speed, c.level == 6 || !c.startsMoving ? 3.0f : 1.5f) << c.level;
    const auto infos = logs.infos();
    EXPECT_EQ(std::count(infos.begin(), infos.end(), c.logLine), 1) << c.level;
    runFrames(e, 5);
    EXPECT_EQ(logs.infos().size(), infos.size()) << "the alert reaction runs once";
  }
  resetGameState();
}

TEST(EnemyScript, DeathBeforeTheAlertKeepsTheFigureStopped) {
  Engine e;
  resetGameState(3);
  SplinePath& path = makePath(e, "path", {{0, 0, 0}, {0, 0, 100}});
  Figure f(e, path, 2.0f);
  auto& enemy = f.object->addComponent<EnemyScript>();
  f.mover->startMoving();
  runFrames(e, 10);
  enemy.Death();
  EXPECT_TRUE(f.anim->getBool("isDead"));
  GameConstants::isAlert = true;
  const glm::vec3 at = f.object->transform().position();
  runSeconds(e, 1.0);
  EXPECT_FALSE(f.anim->getBool("isRun")) << "the alert does nothing for the dead";
  f.mover->startMoving();  // something else starts it: the next frame stops it again
  runFrames(e, 3);
  EXPECT_FALSE(f.mover->isMoving());
  // At speed 2 one frame covers about 0.033, so the 0.1 leaves room for a few frames of walking
  // before the figure is stopped.
  EXPECT_NEAR(glm::length(f.object->transform().position() - at), 0.0f, 0.1f);
  resetGameState();
}

TEST(Terrorist, TheAlertRunsItToTheSecondPathAndHitBodyKillsOnce) {
  Engine e;
  resetGameState(4);
  SplinePath& first = makePath(e, "first", {{0, 0, 0}, {0, 0, 50}});
  // This path lies 10 to the side of the first. At speed 4 the crossing takes about 2.5 s, so
  // after 5 s the figure has joined it and is still short of its end.
  SplinePath& flight = makePath(e, "flight", {{10, 0, 0}, {10, 0, 50}});
  Figure f(e, first, 1.0f);
  auto& t = f.object->addComponent<Terrorist>();
  t.newPath = &flight;
  auto& blood = e.createObject("blood");
  blood.setActive(false);
  t.blood = &blood;
  f.mover->startMoving();
  runSeconds(e, 1.0);
  GameConstants::isAlert = true;
  runFrames(e, 1);
  EXPECT_TRUE(t.alertCheck);
  EXPECT_TRUE(f.anim->getBool("isRunning"));
  EXPECT_EQ(f.mover->speed, 4.0f);
  EXPECT_TRUE(f.mover->moveToPath);
  EXPECT_TRUE(f.mover->isJoining()) << "first carried from where it stands to the new path";
  runSeconds(e, 5.0);
  EXPECT_NEAR(f.object->transform().position().x, 10.0f, 1e-3) << "on the second path";

  t.hitBody();
  EXPECT_TRUE(blood.activeSelf());
  EXPECT_TRUE(f.anim->getBool("isDead"));
  EXPECT_FALSE(f.mover->isMoving());
  // Hiding the blood by hand makes a repeated reaction visible: a second run of the effect would
  // show it again.
  blood.setActive(false);
  t.hitBody();
  EXPECT_FALSE(blood.activeSelf()) << "a second hit changes nothing";
  resetGameState();
}

// A checkpoint touched by the rival hides itself and shows its nextCheckPoint, so one of the three
// is active at a time. The finish leads back to cp1, which closes the lap, and keeps its
// enemyHitCount while it is hidden.
TEST(EnemyCheckPoints, TheRivalsSecondFinishFailsTheLevel) {
  Yard y(2);
  runFrames(y.e, 1);
  LogCapture logs;
  // A loop of two checkpoints and the finish, the rival (tag "enemy") driven round by hand.
  SceneObject& cp1 = makeBox(y.e, "cp1", {0, 1, 10}, {4, 2, 1}, 0, "enemyCheckPoints", true);
  SceneObject& cp2 = makeBox(y.e, "cp2", {10, 1, 10}, {4, 2, 1}, 0, "enemyCheckPoints", true);
  SceneObject& finish = makeBox(y.e, "finish", {10, 1, 0}, {4, 2, 1}, 0, "enemyFinish", true);
  auto& c1 = cp1.addComponent<EnemyCheckPoints>();
  auto& c2 = cp2.addComponent<EnemyCheckPoints>();
  auto& fin = finish.addComponent<EnemyCheckPoints>();
  c1.nextCheckPoint = &cp2;
  c2.nextCheckPoint = &finish;
  fin.nextCheckPoint = &cp1;
  for (auto* c : {&c1, &c2, &fin}) c->gpm = y.gpm;
  cp2.setActive(false);
  finish.setActive(false);
  SceneObject& rival = makeBox(y.e, "rival", {0, 1, -10}, {1, 1, 1}, 1, "enemy");
  rival.getComponent<Rigidbody>()->setKinematic(true);
  // Two frames on the checkpoint let the trigger fire. The two at (-20, 1, -20) take the rival out
  // of all three boxes, so that each visit is a fresh entry.
  auto visit = [&](SceneObject& cp) {
    rival.transform().setPosition(cp.transform().position());
    runFrames(y.e, 2);
    rival.transform().setPosition({-20, 1, -20});
    runFrames(y.e, 2);
  };
  visit(cp1);
  EXPECT_FALSE(cp1.activeSelf());
  EXPECT_TRUE(cp2.activeSelf());
  visit(cp2);
  visit(finish);
  EXPECT_EQ(fin.enemyHitCount, 1);
  EXPECT_TRUE(cp1.activeSelf()) << "the loop goes on";
  EXPECT_FALSE(y.failed()) << "one lap does nothing more";
  visit(cp1);
  visit(cp2);
  visit(finish);
  EXPECT_EQ(fin.enemyHitCount, 2);
  EXPECT_TRUE(y.failed()) << "the second finish fails at once";
  const auto infos = logs.infos();
  EXPECT_EQ(std::count(infos.begin(), infos.end(), "enemyHitCount: 1"), 1);
  EXPECT_EQ(std::count(infos.begin(), infos.end(), "enemyHitCount: 2"), 1);

  // The player passing a checkpoint of the rival's course changes nothing.
  y.player->transform().setPosition(cp1.transform().position());
  // cp1 is active again after the second finish, so its trigger could react here; it must tell the
  // player from the rival.
  runFrames(y.e, 2);
  EXPECT_TRUE(cp1.activeSelf());
}

// The goat: a body with a vehicle controller (no wheels: it only reads top speed here), its
// model with the five clips, and the run button.
struct Goat : Yard {
  Goat() {
    body = &makeBox(e, "goatBody", {0, 1, 0}, {1, 1, 2}, 60, "Untagged");
    controller = &body->addComponent<VehicleController>();
    controller->controllable = false;
    auto& model = e.createObject("goat", body);
    clips = &model.addComponent<ClipAnimation>();
    for (const char* n : {"walk", "run", "idleBreathe", "ramAttack", "howl"}) {
      AnimationClip c;
      c.name = n;
      c.length = 1.0f;
      clips->clips.push_back(std::make_shared<const AnimationClip>(c));
    }
    runButton = &e.createObject("runbutton");
    loader = &e.createObject("goatControls").addComponent<AnimationLoader>();
    loader->goat = &model;
    loader->runbutton = runButton;
    loader->gpm = gpm;
    runFrames(e, 1);
  }
  // The control is set before the frame in which the loader reads it. It keeps its value in later
  // frames until it is set again.
  void throttle(float t) {
    Input::setControl("Vertical", t);
    runFrames(e, 1);
  }
  SceneObject* body = nullptr;
  VehicleController* controller = nullptr;
  ClipAnimation* clips = nullptr;
  SceneObject* runButton = nullptr;
  AnimationLoader* loader = nullptr;
};

TEST(AnimationLoader, ThrottleThresholds) {
  Goat g;
  struct Case {
    float t;
    const char* clip;
    float walkSpeed;
    bool kinematic;
    bool runButton;
  } cases[] = {{0.05f, "idleBreathe", 1, true, false}, {0.1f, "walk", 1, false, true},
               {1.0f, "walk", 1, false, true},         {-0.005f, "idleBreathe", 1, true, false},
               {-0.01f, "walk", -1, false, false},     {-1.0f, "walk", -1, false, false},
               {0.0f, "idleBreathe", 1, true, false}};
  for (const Case& c : cases) {
    g.throttle(c.t);
    EXPECT_EQ(g.clips->current(), c.clip) << c.t;
    EXPECT_EQ(g.body->getComponent<Rigidbody>()->isKinematic, c.kinematic) << c.t;
    if (std::string(c.clip) == "walk") {
      EXPECT_EQ(g.clips->speedOf("walk"), c.walkSpeed) << c.t;
      if (c.walkSpeed > 0) {
        EXPECT_TRUE(g.runButton->activeSelf()) << c.t;
        EXPECT_EQ(g.controller->topSpeed, 30.0f);
      }
    } else {
      EXPECT_FALSE(g.runButton->activeSelf()) << c.t;
    }
  }
  Input::setControl("Vertical", 0.0f);
}

TEST(AnimationLoader, TheRamLocksTheThrottleForThreeQuartersOfASecondAndRunUntilIdle) {
  Goat g;
  g.throttle(0.5f);
  g.loader->attacking();
  EXPECT_TRUE(g.loader->isAttacking);
  runFrames(g.e, 1);
  EXPECT_EQ(g.clips->current(), "ramAttack");
  g.throttle(-1.0f);
  // Two frames have already run since attacking, so this reaches about 0.73 s, and the next 0.1 s
  // passes the 0.75 s lock. The throttle stays at -1 all the while, which is why the walk comes
  // back reversed.
  runSeconds(g.e, 0.7);
  EXPECT_EQ(g.clips->current(), "ramAttack") << "throttle has no effect during the ram";
  runSeconds(g.e, 0.1);
  EXPECT_EQ(g.clips->current(), "walk") << "back to the throttle after 0.75 s";
  EXPECT_EQ(g.clips->speedOf("walk"), -1.0f);
  EXPECT_TRUE(g.loader->isAttacking) << "only notAttacking clears it";
  g.loader->notAttacking();
  EXPECT_FALSE(g.loader->isAttacking);

  // The howl is held for between 2.7 and 2.8 s, well beyond the 1 s length of its clip.
  g.loader->Howl();
  runSeconds(g.e, 2.7);
  EXPECT_EQ(g.clips->current(), "howl");
  runSeconds(g.e, 0.1);
  EXPECT_EQ(g.clips->current(), "walk");

  g.loader->run();
  runSeconds(g.e, 5.0);
  EXPECT_EQ(g.clips->current(), "run") << "a run lasts until idle or restore";
  EXPECT_EQ(g.clips->speedOf("run"), 2.0f);
  EXPECT_EQ(g.controller->topSpeed, 40.0f);
  // The throttle still stands at -1 from the ram, so it is set to 0 before the frame; otherwise
  // the backward walk would follow the run, not idle.
  g.loader->idle();
  Input::setControl("Vertical", 0.0f);
  runFrames(g.e, 1);
  EXPECT_EQ(g.clips->current(), "idleBreathe");
  EXPECT_TRUE(g.loader->updateCheck);
}

// A right arm: shoulder at (0, 1.5, 0), elbow 0.3 along +x, hand 0.3 further.
struct Arm {
  explicit Arm(Engine& e) {
    figure = &e.createObject("worker");
    anim = &figure->addComponent<Animator>();
    upper = &e.createObject("RightUpperArm", figure);
    upper->transform().setLocalPosition({0, 1.5f, 0});
    lower = &e.createObject("RightLowerArm", upper);
    lower->transform().setLocalPosition({0.3f, 0, 0});
    // With the arm quite straight, the plane in which the elbow bends would be undefined.
    lower->transform().setLocalEulerAngles({0, 0, 10});  // a slight bend
    hand = &e.createObject("RightHand", lower);
    hand->transform().setLocalPosition({0.3f, 0, 0});
  }
  SceneObject *figure, *upper, *lower, *hand;
  Animator* anim;
};

TEST(AimScript, TheForearmPointsAtTheTargetThenTurnsByTheOffset) {
  Engine e;
  Arm arm(e);
  auto& target = e.createObject("forklift");
  target.transform().setPosition({5, 1.8f, 5});
  auto& aim = arm.figure->addComponent<AimScript>();
  aim.Target = &target;
  runFrames(e, 1);
  EXPECT_EQ(aim.chest.get(), arm.lower) << "the right lower arm";
  const Transform& f = arm.lower->transform();
  const glm::vec3 want = glm::normalize(target.transform().position() - f.position());
  EXPECT_GT(glm::dot(f.forward(), want), 0.9999f);
  aim.Offset = {0, 90, 0};
  runFrames(e, 1);
  EXPECT_NEAR(glm::dot(f.forward(), want), 0.0f, 1e-3) << "a quarter turn further about its own up";
  // Turned by +90 about up, the forearm has its left side towards the target, so right points
  // straight away from it.
  EXPECT_GT(glm::dot(f.right(), -want), 0.999f);
}

// The arm reaches 0.6 from the shoulder at (0, 1.5, 0). The first two targets are about 0.54 and
// 0.44 away, so the hand gets there within 1e-3. The third is 3 away, so the best possible miss is
// 3 - 0.6 = 2.4, and 2.41 leaves a little slack.
TEST(IKHandling, TheRightHandReachesTheTargetByItsWeight) {
  struct Case {
    glm::vec3 target;
    float weight;
    float maxMiss;  // how far the hand may end from the target
  } cases[] = {{{0.3f, 1.9f, 0.2f}, 1.0f, 1e-3f}, {{0.1f, 1.2f, 0.3f}, 1.0f, 1e-3f}, {{3, 1.5f, 0}, 1.0f, 2.41f}};
  for (const Case& c : cases) {
    Engine e;
    Arm arm(e);
    arm.anim->ikPass = true;
    auto& goal = e.createObject("load");
    goal.transform().setPosition(c.target);
    auto& ik = arm.figure->addComponent<IKHandling>();
    ik.IKTarget = &goal;
    ik.IKWeight = c.weight;
    runFrames(e, 1);
    EXPECT_EQ(arm.anim->ikPositionWeight(AvatarIKGoal::RightHand), c.weight);
    const glm::vec3 handAt = arm.hand->transform().position();
    EXPECT_LE(glm::length(handAt - c.target), c.maxMiss) << c.target.x << "," << c.target.y << "," << c.target.z;
    EXPECT_NEAR(glm::length(arm.lower->transform().position() - arm.upper->transform().position()), 0.3f, 1e-4)
        << "bones keep their lengths";
  }
  // Weight 0 leaves the pose alone.
  Engine e;
  Arm arm(e);
  arm.anim->ikPass = true;
  auto& goal = e.createObject("load");
  // This is the first reachable target again, so a weight that was ignored would move the hand.
  goal.transform().setPosition({0.3f, 1.9f, 0.2f});
  auto& ik = arm.figure->addComponent<IKHandling>();
  ik.IKTarget = &goal;
  ik.IKWeight = 0.0f;
  const glm::vec3 before = arm.hand->transform().position();
  runFrames(e, 1);
  EXPECT_NEAR(glm::length(arm.hand->transform().position() - before), 0.0f, 1e-6);
}

}  // namespace
}  // namespace ys::test
