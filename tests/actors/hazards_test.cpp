/*
 * Tests what can harm the player's run: obstacles, barrels and cars, a breaking chain and a moving
 * gate. Most tests drive the player's box into a target by velocity, so that a real physics
 * contact triggers the component. They then look at the hit counter, the panels or the body just
 * before and just after a change is due. Those times add up over a test, and each strike itself
 * takes about 0.43 s of them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "actors/actors_fixture.h"
#include "actors/animation_set.h"
#include "actors/barrel_hit.h"
#include "actors/chain_break.h"
#include "actors/obstacles.h"
#include "actors/strike_events.h"
#include "platform/physics/fixed_joint.h"
#include "platform/render/mesh_renderer.h"
#include "play/user_health.h"

namespace ys::test {
namespace {

// Drives the player's box into `target` from `from` at 6 m/s, then takes it away again.
void strike(Yard& y, SceneObject& target, glm::vec3 from) {
  // At 6 m/s for 0.4 s the box covers at most 2.4 m, so the start must lie close to the target.
  // Moving it off to z = -40 afterwards ends the contact, which lets the next strike begin a new
  // one.
  y.player->transform().setPosition(from);
  const glm::vec3 dir = glm::normalize(target.transform().position() - from);
  y.playerBody->setVelocity(dir * 6.0f);
  runSeconds(y.e, 0.4);
  y.player->transform().setPosition({0, 0.5f, -40});
  y.playerBody->setVelocity({0, 0, 0});
  runFrames(y.e, 2);
}

// A yard with a trigger pole ahead of the player. The fixture keeps the warning material so that
// blinking can compare pointers: the pole shows the warning when its renderer shares this very
// object.
struct ObstacleYard : Yard {
  ObstacleYard() {
    pole = &makeBox(e, "pole", {0, 0.5f, 0}, {1, 2, 1}, 0, "obstacle", true);
    auto& r = pole->addComponent<MeshRenderer>();
    r.setMesh("box");
    r.setMaterial(std::make_shared<Material>());
    warning = std::make_shared<Material>();
    obstacle = &pole->addComponent<Obstacles>();
    obstacle->gpm = gpm;
    obstacle->materialToRender = warning;
    runFrames(e, 1);
  }
  bool blinking() const { return pole->getComponent<MeshRenderer>()->sharedMaterial() == warning; }
  void driveIn() {
    player->transform().setPosition({0, 0.5f, -3});
    playerBody->setVelocity({0, 0, 8});
  }
  SceneObject* pole = nullptr;
  Obstacles* obstacle = nullptr;
  std::shared_ptr<Material> warning;
};

TEST(Obstacles, TouchFreezesTheVehicleAtOnceBlinksAndFailsThreeSecondsLater) {
  ObstacleYard y;
  LogCapture logs;
  y.driveIn();
  double touched = -1;
  // The freeze makes the body kinematic, which marks the moment of the touch. The wait is bounded
  // to 120 frames, 2 s.
  for (int i = 0; i < 120 && touched < 0; ++i) {
    runFrames(y.e, 1);
    if (y.playerBody->isKinematic) touched = y.e.time();
  }
  ASSERT_GE(touched, 0.0) << "the vehicle reaches the pole";
  EXPECT_TRUE(y.blinking()) << "the warning material shows at once";
  const float z = y.player->transform().position().z;
  runSeconds(y.e, 0.5);
  EXPECT_FALSE(y.blinking());
  EXPECT_NEAR(y.player->transform().position().z, z, 1e-4) << "frozen";
  runSeconds(y.e, 0.5);
  EXPECT_TRUE(y.blinking());
  EXPECT_FALSE(y.failed());
  runSeconds(y.e, 2.1);
  EXPECT_TRUE(y.failed()) << "the failure follows 3 s after the touch";
  EXPECT_TRUE(y.mainCanvas->activeSelf());
  const bool before = y.blinking();
  runSeconds(y.e, 0.5);
  EXPECT_NE(y.blinking(), before) << "still blinking after the failure";
  auto infos = logs.infos();
  EXPECT_NE(std::find(infos.begin(), infos.end(), "player triggered False"), infos.end());
}

TEST(Obstacles, PausingDuringTheThreeSecondsDelaysTheFailure) {
  ObstacleYard y;
  y.driveIn();
  while (!y.playerBody->isKinematic) runFrames(y.e, 1);
  runSeconds(y.e, 1.0);
  y.e.setTimeScale(0.0f);
  const bool blinkWhenPaused = y.blinking();
  // These 300 frames pass 5 s of real time while game time stands still. Afterwards 1.0 + 1.9 =
  // 2.9 s of game time is still too early for the failure, and 0.2 s more passes the 3 s.
  for (int i = 0; i < 300; ++i) y.e.frame(1.0 / 60.0);
  EXPECT_FALSE(y.failed()) << "5 s of pause do not count";
  EXPECT_EQ(y.blinking(), blinkWhenPaused) << "the blink stands still too";
  y.e.setTimeScale(1.0f);
  runSeconds(y.e, 1.9);
  EXPECT_FALSE(y.failed());
  runSeconds(y.e, 0.2);
  EXPECT_TRUE(y.failed());
}

TEST(Obstacles, AnEndVolumeHidesTheControlsAndCompletesThreeSecondsLater) {
  ObstacleYard y;
  // The tag changes after the component's first frame, so the choice between failing and
  // completing has to be made at the touch, not at the start.
  y.pole->setTag("End");
  y.driveIn();
  while (!y.playerBody->isKinematic) runFrames(y.e, 1);
  EXPECT_FALSE(y.mainCanvas->activeSelf());
  EXPECT_FALSE(y.blinking()) << "an end volume does not blink";
  runSeconds(y.e, 2.9);
  EXPECT_FALSE(y.completed());
  runSeconds(y.e, 0.2);
  EXPECT_TRUE(y.completed());
  EXPECT_TRUE(y.mainCanvas->activeSelf());
}

TEST(Obstacles, IsAnimatorHaltsTheAnimatorOfAParentOnly) {
  for (bool isAnimator : {false, true}) {
    ObstacleYard y;
    auto& anim = y.e.createObject("swing").addComponent<Animator>();
    // The Animator is on the pole's new parent, so the component must look upwards from its own
    // object to halt it.
    y.pole->transform().setParent(&anim.gameObject());
    y.obstacle->isAnimator = isAnimator;
    y.driveIn();
    while (!y.playerBody->isKinematic) runFrames(y.e, 1);
    EXPECT_EQ(anim.speed, isAnimator ? 0.0f : 1.0f) << isAnimator;
  }
}

TEST(BarrelHit, ABarrelHitTwiceIsPushedTwiceButCountedAndDestroyedOnce) {
  Yard y;
  runFrames(y.e, 1);
  SceneObject& barrel = makeBox(y.e, "barrel", {0, 0.5f, 0}, {1, 1, 1}, 5, "barrel");
  SceneObject& boom = y.e.createObject("barrelBoom");
  boom.setActive(false);
  auto& hit = barrel.addComponent<barrelHit>();
  hit.barrelBoom = &boom;
  hit.explode = &y.e.createObject("explode").addComponent<AudioSource>();
  Rigidbody& rb = *barrel.getComponent<Rigidbody>();
  rb.useGravity = false;
  const double t0 = y.e.time();
  strike(y, barrel, {0, 0.5f, -2});
  EXPECT_EQ(GameConstants::hitCount, 1);
  EXPECT_FALSE(rb.useGravity) << "weightless after the knock";
  // The player strikes along z, so speed along x comes from the push: an impulse of 100 on mass 5
  // gives 20 m/s.
  EXPECT_GT(rb.velocity().x, 5.0f) << "the fixed world impulse (100, 0, 100) pushes it";
  const glm::vec3 v1 = rb.velocity();
  rb.setVelocity({0, 0, 0});
  runFrames(y.e, 2);
  strike(y, barrel, barrel.transform().position() - glm::vec3(0, 0, 2));
  EXPECT_GT(rb.velocity().x, 5.0f) << "pushed again";
  EXPECT_EQ(GameConstants::hitCount, 1) << "counted once";
  EXPECT_GT(glm::length(v1), 0.0f);
  // The hit lands about 0.08 s after t0, so the fall is due near 3.08 s and the removal near 7.08
  // s. The checks at 3.3, 7.0 and 7.5 s lie around these.
  runSeconds(y.e, t0 + 3.3 - y.e.time());  // 3 s after the first hit
  EXPECT_TRUE(rb.useGravity);
  EXPECT_EQ(rb.mass, 30.0f);
  EXPECT_TRUE(boom.activeSelf());
  EXPECT_TRUE(barrel.activeSelf());
  runSeconds(y.e, 3.7);
  EXPECT_TRUE(barrel.activeSelf());
  runSeconds(y.e, 0.5);
  EXPECT_FALSE(barrel.activeSelf()) << "gone 4 s after it fell";
  EXPECT_EQ(GameConstants::hitCount, 1);
}

// Strikes 3.6 s apart count; those at 1.5 and 5.0 s do not. The one at 3.6 s counts although only
// 2.1 s have passed since the ignored one, so the wait runs from the last counted strike. The
// third raises hitCount and takes the tag away, and the strike at 10.8 s then changes nothing.
TEST(BarrelHit, ACarCountsOnlyStrikesThreeSecondsApartAndGoesOnTheThird) {
  for (const char* tag : {"car", "container"}) {
    Yard y;
    runFrames(y.e, 1);
    LogCapture logs;
    SceneObject& car = makeBox(y.e, "car", {0, 1, 0}, {2, 2, 4}, 800, tag);
    car.getComponent<Rigidbody>()->setKinematic(true);
    SceneObject& boom = y.e.createObject("carBoom");
    boom.setActive(false);
    auto& hit = car.addComponent<barrelHit>();
    hit.carBoom = &boom;
    hit.explode = &y.e.createObject("explode").addComponent<AudioSource>();
    // (time of the strike, strikes counted after it, hit counter after it)
    struct Step {
      double at;
      int total;
      int hits;
    } steps[] = {{0.0, 1, 0}, {1.5, 1, 0}, {3.6, 2, 0}, {5.0, 2, 0}, {7.2, 3, 1}, {10.8, 3, 1}};
    double start = y.e.time();
    for (const Step& s : steps) {
      runSeconds(y.e, start + s.at - y.e.time());
      strike(y, car, {0, 1, -4});
      EXPECT_EQ(hit.totalCount, s.total) << tag << " at " << s.at;
      EXPECT_EQ(GameConstants::hitCount, s.hits) << tag << " at " << s.at;
    }
    EXPECT_EQ(car.tag(), "Untagged");
    EXPECT_TRUE(car.activeSelf());
    // The third strike lands near 7.4 s, which puts the removal near 13.4 s. The last strike ends
    // near 11.2 s with the car still there, and 3 s more passes the removal.
    runSeconds(y.e, 3.0);
    const auto infos = logs.infos();
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "hit0"), 2) << "the first two counted strikes log the count";
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "hit1"), 1) << "ignored strikes do not log";
    EXPECT_FALSE(car.activeSelf()) << tag << ": destroyed 3 s + 3 s after the third strike";
  }
}

TEST(BarrelHit, TheHealthIconsFollowTheHitCounterThroughTheStrikeBinding) {
  Yard y;
  auto& health = y.e.createObject("health").addComponent<UserHealth>();
  std::vector<SceneObject*> hearts;
  for (int i = 1; i <= 5; ++i) hearts.push_back(&y.e.createObject("health" + std::to_string(i)));
  health.health1 = hearts[0];
  health.health2 = hearts[1];
  health.health3 = hearts[2];
  health.health4 = hearts[3];
  health.health5 = hearts[4];
  runFrames(y.e, 1);
  for (int i = 0; i < 2; ++i) {
    SceneObject& barrel = makeBox(y.e, "barrel" + std::to_string(i), {4.0f * i, 0.5f, 0}, {1, 1, 1}, 5, "barrel");
    barrel.getComponent<Rigidbody>()->useGravity = false;
    barrel.addComponent<barrelHit>();
    OpBinding b;
    b.target = &health;
    b.op = health.typeInfo()->op("changeHealth");
    // The op is found by its registered name. It has to run after barrelHit has raised the
    // counter: then it sees 1 and 2 and hides health5 and health4. Run before, it would see 0 and
    // 1 and hide just health5.
    barrel.addComponent<StrikeEvents>().onStrike.push_back(b);
    strike(y, barrel, barrel.transform().position() - glm::vec3(0, 0, 2));
  }
  EXPECT_EQ(GameConstants::hitCount, 2);
  std::string shown;
  for (auto* h : hearts) shown += h->activeSelf() ? '1' : '0';
  EXPECT_EQ(shown, "11100") << "one heart less for each counted strike, the last first";
}

TEST(BarrelHit, SceneryIsPushedOnEveryContactAndNeverCounted) {
  Yard y;
  runFrames(y.e, 1);
  SceneObject& crate = makeBox(y.e, "crate", {0, 0.5f, 0}, {1, 1, 1}, 10, "environment");
  crate.getComponent<Rigidbody>()->useGravity = false;
  crate.addComponent<barrelHit>();
  Rigidbody& rb = *crate.getComponent<Rigidbody>();
  for (int i = 0; i < 2; ++i) {
    // Clearing the velocity makes each push show by itself: an impulse of 20 on mass 10 gives 2
    // m/s along x, above the limit of 1.
    rb.setVelocity({0, 0, 0});
    runFrames(y.e, 1);
    strike(y, crate, crate.transform().position() - glm::vec3(0, 0, 2));
    EXPECT_GT(rb.velocity().x, 1.0f) << "pushed along +x by (20, 4, 20), strike " << i;
  }
  EXPECT_EQ(GameConstants::hitCount, 0);
  EXPECT_TRUE(crate.activeSelf());
}

TEST(ChainBreak, AJointBreakRaisesTheFailureTheManagerTurnsIntoGameOver) {
  Yard y;
  runFrames(y.e, 1);
  LogCapture logs;
  SceneObject& hook = makeBox(y.e, "hook", {0, 10, 0}, {0.2f, 0.2f, 0.2f}, 0);
  SceneObject& beam = makeBox(y.e, "beam", {0, 8, 0}, {4, 0.5f, 0.5f}, 200, "Untagged");
  // makeBox gave the hook no body, as its mass is 0, but the joint is to connect to one; kinematic
  // keeps it hanging in place.
  hook.addComponent<Rigidbody>().isKinematic = true;
  auto& joint = beam.addComponent<FixedJoint>();
  joint.connectedBody = hook.getComponent<Rigidbody>();
  joint.breakForce = 1e9f;
  beam.addComponent<ChainBreak>();
  runSeconds(y.e, 0.5);
  EXPECT_FALSE(GameConstants::isLevelFail) << "the chain holds the beam's weight";
  // A mass of 200 weighs about 1960 N, far above 500 and far below the earlier 1e9.
  joint.breakForce = 500.0f;  // a weak link: the beam's own weight breaks it
  runSeconds(y.e, 0.2);
  EXPECT_TRUE(GameConstants::isLevelFail);
  EXPECT_TRUE(y.failed()) << "the manager's next frame fails the level";
  const auto infos = logs.infos();
  EXPECT_EQ(
      std::count_if(infos.begin(), infos.end(), [](const std::string& l) { return l.rfind("chain broke: ", 0) == 0; }),
      1);
}

TEST(AnimationSet, GoBackTogglesEveryFourSecondsAndGoUpStaysOnceReached) {
  Yard y;
  SceneObject& gate = makeBox(y.e, "pole", {0, 1, 0}, {4, 2, 1}, 0, "pole", true);
  auto& anim = gate.addComponent<Animator>();
  auto& set = gate.addComponent<AnimationSet>();
  set.animator = &anim;
  const double t0 = y.e.time();
  struct Sample {
    double at;
    bool goBack;
  } samples[] = {{0.1, false}, {3.9, false}, {4.1, true}, {7.9, true}, {8.1, false}, {11.9, false}, {12.1, true}};
  // The samples lie 0.1 s to each side of 4, 8 and 12 s, measured from before the first frame.
  for (auto s : samples) {
    runSeconds(y.e, t0 + s.at - y.e.time());
    EXPECT_EQ(anim.getBool("goBack"), s.goBack) << s.at;
  }
  EXPECT_FALSE(anim.getBool("goUp"));
  strike(y, gate, {0, 1, -3});
  EXPECT_TRUE(anim.getBool("goUp"));
  // 5 s take in at least one more toggle of goBack, which goUp has to survive.
  runSeconds(y.e, 5.0);
  EXPECT_TRUE(anim.getBool("goUp")) << "nothing resets it";
}

}  // namespace
}  // namespace ys::test
