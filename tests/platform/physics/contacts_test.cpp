/*
 * Runs small physics scenes and checks what components hear from them: collisions, trigger enters
 * and exits, joint breaks and particle hits. Probes on the objects record each event with the
 * other side's tag, so a test compares whole lists and also catches repeated or extra events.
 * Other tests check how bodies react to impulses, gravity and kinematic switches, and how rays
 * find moved colliders. The last two compare repeated runs by a state hash and build a scene from
 * text. Objects are placed so that simple arithmetic gives the expected result.
 */
#include <gtest/gtest.h>

#include "platform/core/scene_file.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/particle_system.h"
#include "platform/physics/physics_fixture.h"

namespace ys::test {
namespace {

using Strings = std::vector<std::string>;

class Contacts : public ::testing::Test {
 protected:
  Engine engine;
};

TEST_F(Contacts, ALoadDroppedOnTheGroundRaisesOneCollisionOnEachSide) {
  auto& groundProbe = makeGround(engine).addComponent<ContactProbe>();
  SceneObject& load = makeBox(engine, "load", {0, 3, 0}, {1, 1, 1}, 10, "packages");
  auto& loadProbe = load.addComponent<ContactProbe>();
  runSeconds(engine, 3.0);
  // The load lies on the ground for the rest of the three seconds, yet there is one entry: a
  // lasting contact is not reported again. Each side hears the tag of the other.
  EXPECT_EQ(loadProbe.heard, Strings{"collide:ground"});
  EXPECT_EQ(groundProbe.heard, Strings{"collide:packages"});
  EXPECT_NEAR(load.transform().position().y, 0.5f, 0.05f) << "it rests on the ground";
  EXPECT_GT(groundProbe.last.impulse, 0.0f);
  EXPECT_EQ(groundProbe.last.body.get(), load.getComponent<Rigidbody>()) << "the other side's body";
  EXPECT_GT(loadProbe.last.normal.y, 0.5f) << "the normal points from the other toward the one who hears it";
  EXPECT_LT(groundProbe.last.normal.y, -0.5f);
}

TEST_F(Contacts, AKinematicBodyMovedThroughATriggerEntersThenExits) {
  SceneObject& zone = makeBox(engine, "zone", {0, 1, 0}, {2, 2, 2}, 0, "start", true);
  auto& zoneProbe = zone.addComponent<ContactProbe>();
  SceneObject& cart = makeBox(engine, "cart", {-5, 1, 0}, {1, 1, 1}, 5, "Player");
  cart.getComponent<Rigidbody>()->setKinematic(true);
  auto& cartProbe = cart.addComponent<ContactProbe>();
  for (int i = 0; i < 120; ++i) {
    // The cart goes from x = -5 to 7 in steps of 0.1. The zone reaches from -1 to 1 and the cart
    // is 0.5 to each side, so they overlap while its centre is between -1.5 and 1.5, roughly steps
    // 35 to 65.
    cart.transform().translate({0.1f, 0, 0}, true);
    runFrames(engine, 1);
  }
  EXPECT_EQ(zoneProbe.heard, (Strings{"enter:Player", "exit:Player"}));
  EXPECT_EQ(cartProbe.heard, (Strings{"enter:start", "exit:start"}));
  EXPECT_EQ(zoneProbe.last.body.get(), cart.getComponent<Rigidbody>());
}

// A load that touches the ground zone while still a trigger is made solid and given a body.
class TurnSolidOnGround : public Component {
 public:
  void onTriggerEnter(const Contact& c) override {
    // Contacts with other objects must leave the load as it is.
    if (c.object->tag() != "groundZone") return;
    getComponent<BoxCollider>()->setTrigger(false);
    gameObject().addComponent<Rigidbody>().mass = 20;
  }
};

TEST_F(Contacts, ATriggerTurnedSolidWithABodyAddedFallsAndCollides) {
  makeGround(engine, "ground");
  makeBox(engine, "zone", {0, 4, 0}, {4, 1, 4}, 0, "groundZone", true);
  // The load starts with mass 0 and no Rigidbody, so it stays at its height until the component
  // above gives it one.
  SceneObject& load = makeBox(engine, "load", {0, 4, 0}, {1, 1, 1}, 0, "packages", true);
  load.addComponent<TurnSolidOnGround>();
  auto& probe = load.addComponent<ContactProbe>();
  runSeconds(engine, 2.0);
  // The zone spans y 3.5 to 4.5, so the load leaves it once its centre drops below 3. The exit
  // therefore comes before the collision with the ground.
  EXPECT_EQ(probe.heard, (Strings{"enter:groundZone", "exit:groundZone", "collide:ground"}));
  EXPECT_NEAR(load.transform().position().y, 0.5f, 0.05f);
  EXPECT_FALSE(load.getComponent<BoxCollider>()->isTrigger);
}

TEST_F(Contacts, AColliderLeavingATriggerByHidingOrDestroyingIsHeardOnlyByTheTrigger) {
  // Each round builds its own engine, so hiding and destroying start from the same untouched
  // scene.
  for (bool destroy : {false, true}) {
    Engine e;
    SceneObject& zone = makeBox(e, "zone", {0, 0, 0}, {2, 2, 2}, 0, "zone", true);
    auto& zoneProbe = zone.addComponent<ContactProbe>();
    SceneObject& thing = makeBox(e, "thing", {0, 0, 0}, {1, 1, 1}, 0, "thing");
    auto& thingProbe = thing.addComponent<ContactProbe>();
    runFrames(e, 2);
    ASSERT_EQ(zoneProbe.heard, Strings{"enter:thing"});
    if (destroy)
      e.destroy(thing);
    else
      thing.setActive(false);
    runFrames(e, 3);
    EXPECT_EQ(zoneProbe.heard, (Strings{"enter:thing", "exit:thing"})) << (destroy ? "destroyed" : "hidden");
    // After a destroy, thingProbe refers to a component that is gone, so it may be read only in
    // the hidden case.
    if (!destroy) {
      EXPECT_EQ(thingProbe.heard, Strings{"enter:zone"}) << "the hidden one hears no exit";
    }
  }
}

// On the first collision it hears, hides or destroys the object named `victim`.
class RemoveOnCollision : public Component {
 public:
  SceneObject* victim = nullptr;
  bool destroy = false;
  void onCollision(const Contact&) override {
    if (!victim) return;
    if (destroy)
      engine().destroy(*victim);
    else
      victim->setActive(false);
    // Clearing the pointer makes later collisions do nothing, and keeps a destroyed object from
    // being touched again.
    victim = nullptr;
  }
};

TEST_F(Contacts, AnObjectHiddenOrDestroyedInTheSameStepGetsNoContact) {
  for (bool destroy : {false, true}) {
    Engine e;
    SceneObject& ground = makeGround(e);
    // The boxes have the same height, size and mass, so they fall alike and land together.
    SceneObject& a = makeBox(e, "a", {-2, 2, 0}, {1, 1, 1}, 1, "a");
    SceneObject& b = makeBox(e, "b", {2, 2, 0}, {1, 1, 1}, 1, "b");
    auto& groundProbe = ground.addComponent<ContactProbe>();
    auto& remover = ground.addComponent<RemoveOnCollision>();
    remover.destroy = destroy;
    // The entries are copied out to this list because b's own probe is gone once b is destroyed.
    Strings bHeard;
    b.addComponent<ContactProbe>().copyTo = &bHeard;
    a.addComponent<ContactProbe>();
    // Both land in the same tick; the ground hears `a` first (it was added first) and removes `b`.
    remover.victim = &b;
    runSeconds(e, 2.0);
    // Removing b drops the contact for both sides: b hears nothing, and the ground does not hear b
    // either.
    EXPECT_EQ(groundProbe.heard, Strings{"collide:a"}) << (destroy ? "destroyed" : "hidden");
    EXPECT_TRUE(bHeard.empty()) << (destroy ? "destroyed" : "hidden");
  }
}

TEST_F(Contacts, AHeavyLoadBreaksAJointAndTheHookHearsAForceAboveTheThreshold) {
  SceneObject& load = makeBox(engine, "load", {0, 5, 0}, {1, 1, 1}, 10, "packages");
  // No connected body is set, so the joint holds the load to the place where it was made.
  auto& joint = load.addComponent<FixedJoint>();
  joint.breakForce = 500;  // 10 kg hangs (98 N); 100 kg does not (981 N)
  auto& probe = load.addComponent<ContactProbe>();
  runSeconds(engine, 1.0);
  EXPECT_TRUE(probe.breakForces.empty());
  EXPECT_NEAR(load.transform().position().y, 5.0f, 0.05f) << "the joint holds the load";
  EXPECT_NEAR(joint.currentForce(), 98.1f, 10.0f);

  // The weight becomes 100 * 9.81 = 981 N, well over the limit of 500, so the joint gives way
  // without anything else touching the load.
  load.getComponent<Rigidbody>()->setMass(100);
  runSeconds(engine, 1.0);
  ASSERT_EQ(probe.breakForces.size(), 1u) << "it breaks once";
  EXPECT_GT(probe.breakForces[0], 500.0f);
  EXPECT_TRUE(joint.broken());
  // A free fall of one metre takes about 0.45 s, so there is time to spare within the second even
  // if the break comes a few ticks late.
  EXPECT_LT(load.transform().position().y, 4.0f) << "the load falls once free";
}

TEST_F(Contacts, ImpulsesAreInWorldAxesAndGravityCanBeSwitchedOff) {
  SceneObject& o = makeBox(engine, "barrel", {0, 10, 0}, {1, 1, 1}, 2);
  // Turned like this, the box's own x axis points along world -z. An impulse taken in its own axes
  // would show no speed in x, so the check below can tell the two apart.
  o.transform().setEulerAngles({0, 90, 0});
  auto& rb = *o.getComponent<Rigidbody>();
  rb.setUseGravity(false);
  rb.addImpulse({10, 0, 0});
  runSeconds(engine, 1.0);
  // An impulse of 10 on a mass of 2 gives 5 m/s, which also makes 5 m in the second.
  EXPECT_NEAR(rb.velocity().x, 5.0f, 0.01f) << "impulse / mass";
  EXPECT_NEAR(o.transform().position().x, 5.0f, 0.2f);
  EXPECT_NEAR(o.transform().position().y, 10.0f, 0.001f) << "no gravity";
  rb.setUseGravity(true);
  runSeconds(engine, 0.5);
  // Half a second of gravity gives about 4.9 m/s downward.
  EXPECT_LT(rb.velocity().y, -4.0f);
}

TEST_F(Contacts, AKinematicBodyStopsDeadAndMovesAgainWhenMadeDynamic) {
  SceneObject& o = makeBox(engine, "crate", {0, 20, 0}, {1, 1, 1}, 5);
  auto& rb = *o.getComponent<Rigidbody>();
  runSeconds(engine, 0.5);
  ASSERT_LT(rb.velocity().y, -3.0f);
  rb.setKinematic(true);
  // One frame lets the switch take effect before the position is noted; from then on it must match
  // exactly.
  runFrames(engine, 1);
  glm::vec3 held = o.transform().position();
  runSeconds(engine, 1.0);
  EXPECT_EQ(o.transform().position(), held);
  EXPECT_EQ(rb.velocity(), glm::vec3(0.0f));
  rb.setKinematic(false);
  runSeconds(engine, 0.5);
  // From rest, half a second of falling covers about 1.2 m, so the limit of 0.5 m is passed
  // easily.
  EXPECT_LT(o.transform().position().y, held.y - 0.5f);
}

TEST_F(Contacts, ParticlesAimedAtABoxRaiseOneHitEach) {
  makeBox(engine, "fire", {0, 1, 10}, {4, 4, 1}, 0, "fire");
  SceneObject& hose = engine.createObject("hose");
  hose.transform().setPosition({0, 1, 0});
  auto& ps = hose.addComponent<ParticleSystem>();
  // With steady emission off, the seven particles from emit() are the only ones in flight and the
  // count can be exact.
  ps.emitting = false;
  ps.speed = 20;
  // Without gravity the particles fly straight. The near face is 9.5 m away and reaches 2 m to
  // each side of the aim, so the spread still lands on it.
  ps.gravityScale = 0;
  ps.spread = 10;
  auto& probe = hose.addComponent<ContactProbe>();
  ps.emit(7);
  runSeconds(engine, 2.0);
  EXPECT_EQ(probe.particleHits, Strings(7, "fire"));
  EXPECT_TRUE(ps.particles().empty()) << "a particle dies when it hits";

  // Emitting at a rate: every particle that reaches the box is one hit, no more.
  probe.particleHits.clear();
  ps.rate = 30;
  ps.play();
  runSeconds(engine, 1.0);
  // A particle needs about half a second to reach the box at speed 20. The further second after
  // stopping lets those still in the air arrive, so one second at 30 per second gives 30 hits.
  ps.stop();
  runSeconds(engine, 1.0);
  EXPECT_EQ(probe.particleHits.size(), 30u);
}

TEST_F(Contacts, AStaticColliderMovedByTheGameIsFoundWhereItWentWithinAFewTicks) {
  SceneObject& wall = makeBox(engine, "wall", {0, 1, 10}, {4, 2, 1}, 0, "wall");
  auto& world = engine.system<PhysicsWorld>();
  // The wall has to be taken into the world by a frame before a ray can find it.
  runFrames(engine, 1);
  auto hit = world.raycast({0, 1, 0}, {0, 0, 1}, 50);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object.get(), &wall);
  // The wall is 1 m deep and centred at z = 10, so its near face is at 9.5. After the move to 20
  // it is at 19.5.
  EXPECT_NEAR(hit->distance, 9.5f, 0.01f);
  wall.transform().setPosition({0, 1, 20});
  // A collider moved through its transform is noticed by a scan spread over several ticks. This
  // many frames give the scan time to come round to the wall; a ray cast sooner may still meet it
  // at the old place.
  runFrames(engine, static_cast<int>(PhysicsWorld::kScanSlices));
  hit = world.raycast({0, 1, 0}, {0, 0, 1}, 50);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 19.5f, 0.01f);
  EXPECT_FALSE(world.raycast({0, 5, 0}, {0, 0, 1}, 50)) << "nothing above the wall";
}

TEST_F(Contacts, TheSameWorldRunTwiceEndsInTheSameState) {
  // The nudge shifts the boxes sideways in x. Each run makes a fresh engine, so nothing carries
  // over from one to the next.
  auto run = [](float nudge) {
    Engine e;
    makeGround(e);
    // Each box is 1.2 higher than the last and set 0.3 to the side, so they land on one another
    // off centre. Such a tumble makes small differences in the order of solving grow.
    for (int i = 0; i < 6; ++i)
      makeBox(e, "box" + std::to_string(i), {0.3f * i + nudge, 1.0f + 1.2f * i, 0.1f * i}, {1, 1, 1}, 1.0f + i);
    runSeconds(e, 3.0);
    return e.system<PhysicsWorld>().stateHash();
  };
  EXPECT_EQ(run(0), run(0));
  // A hash that ignored the bodies would pass the check above; a shift of 0.01 must change it.
  EXPECT_NE(run(0), run(0.01f));
}

TEST_F(Contacts, ASceneFileWiresBodiesCollidersAndJoints) {
  // The hinge names its connected body by object name, and the hook is kinematic, so it stays put
  // and carries the load. The load weighs about 294 N, far below the break force.
  const char* text = R"({"name": "t", "objects": [
    {"name": "ground", "tag": "ground", "components": [{"type": "GroundCollider"}]},
    {"name": "hook", "position": [0, 6, 0],
     "components": [{"type": "Rigidbody", "fields": {"isKinematic": true}}, {"type": "SphereCollider"}]},
    {"name": "load", "tag": "packages", "position": [0, 4, 0],
     "components": [{"type": "BoxCollider", "fields": {"size": [1, 0.5, 1]}},
                    {"type": "Rigidbody", "fields": {"mass": 30}},
                    {"type": "HingeJoint", "fields": {"connectedBody": "hook", "breakForce": 100000}}]},
    {"name": "crate", "position": [3, 2, 0],
     "components": [{"type": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.6}},
                    {"type": "Rigidbody", "fields": {"mass": 2, "freezeRotation": true}}]}
  ]})";
  engine.activateScene(parseSceneText(text, "test.json", engine.contentDir()));
  runSeconds(engine, 2.0);
  EXPECT_NEAR(engine.find("load")->transform().position().y, 4.0f, 0.1f) << "hangs from the hook";
  // The capsule is 1.6 high, so upright its centre rests at 0.8. Frozen rotation keeps it from
  // tipping over.
  EXPECT_NEAR(engine.find("crate")->transform().position().y, 0.8f, 0.05f) << "stands on its end";
  // The hook, the load and the crate have a Rigidbody; the ground is a collider alone and does not
  // count.
  EXPECT_EQ(engine.system<PhysicsWorld>().bodyCount(), 3u);
}

}  // namespace
}  // namespace ys::test
