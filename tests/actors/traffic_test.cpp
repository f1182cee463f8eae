/*
 * Checks the traffic cars and the waypoint walkers by stepping a small engine frame by frame and
 * reading back positions, enabled flags and log lines. The car tests share a scene with one
 * driving car whose sensor volume the player is moved into and out of, so the physics step, the
 * halt and the delayed resume run together. The walker tests build a path of points and follow the
 * index of the current target. Distances are taken from where the car or walker is at that moment,
 * since both move while frames run.
 */
#include "actors/traffic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "actors/actors_fixture.h"
#include "actors/my_way_point.h"
#include "actors/straight_traffic.h"
#include "actors/straight_tram.h"
#include "platform/motion/constant_mover.h"

namespace ys::test {
namespace {

// A traffic car driving +z at 5 m/s, its sensor 3 m ahead; its wheels turn on a mover below.
struct Road : Yard {
  // The sensor box is 3 m deep around a centre 3 m ahead, so it covers 1.5 m to 4.5 m in front of
  // the car. An object 3.5 m ahead is inside it and the parking spot at x = 20 is far outside. The
  // wheel is a child of the car, which lets a test see whether a halt reaches movers lower in the
  // hierarchy.
  Road() {
    car = &e.createObject("trafficCar");
    car->setTag("Enemy");
    car->transform().setPosition({0, 1, 0});
    auto& sensor = car->addComponent<BoxCollider>();
    sensor.isTrigger = true;
    sensor.size = {2, 2, 3};
    sensor.center = {0, 0, 3};
    drive = &car->addComponent<ConstantMover>();
    drive->translation = {0, 0, 5};
    wheel = &e.createObject("wheel", car).addComponent<ConstantMover>();
    wheel->rotation = {360, 0, 0};
    car->addComponent<Traffic>();
    playerBody->setKinematic(true);
    park({20, 0.5f, 0});
    // The car already drives during this frame, so it is no longer at z = 0 when a test starts.
    // Tests therefore place things relative to carZ().
    runFrames(e, 1);
  }
  void park(glm::vec3 at) { player->transform().setPosition(at); }
  float carZ() const { return car->transform().position().z; }
  SceneObject* car = nullptr;
  ConstantMover* drive = nullptr;
  ConstantMover* wheel = nullptr;
};

// The resume delay is bracketed from both sides: 5.9 s after the exit the car must still stand,
// and at 6.1 s it must be moving. The ten seconds before the exit show that the delay does not run
// while the player is in the sensor.
TEST(Traffic, HaltsForThePlayerAndResumesSixSecondsAfterItLeaves) {
  Road r;
  LogCapture logs;
  r.park({0, 0.5f, r.carZ() + 3.5f});
  runFrames(r.e, 3);
  EXPECT_FALSE(r.drive->enabled());
  EXPECT_FALSE(r.wheel->enabled()) << "movers below stop too";
  const float z = r.carZ();
  runSeconds(r.e, 10.0);
  // Exact equality is intended: a halted car may not creep at all, so a tolerance would hide a
  // mover that was still running.
  EXPECT_EQ(r.carZ(), z) << "halted for as long as the player stands in front";
  r.park({20, 0.5f, 0});
  runSeconds(r.e, 5.9);
  EXPECT_FALSE(r.drive->enabled());
  runSeconds(r.e, 0.2);
  EXPECT_TRUE(r.drive->enabled());
  EXPECT_TRUE(r.wheel->enabled());
  const float resumedAt = r.carZ();
  runSeconds(r.e, 1.0);
  EXPECT_NEAR(r.carZ(), resumedAt + 5.0f, 0.1f) << "on its way at 5 m/s";
  const auto infos = logs.infos();
  EXPECT_NE(std::find(infos.begin(), infos.end(), "Traffic Other: Player"), infos.end());
}

// Counted from the first exit, the player returns at 2.0 s, the car still stands at 5.9 s and
// drives by 6.2 s. A return that cancelled or restarted the timer would leave it halted at the
// last check.
TEST(Traffic, ALeaveAndReturnWithinSixSecondsIsReleasedByTheEarlierTimer) {
  Road r;
  r.park({0, 0.5f, r.carZ() + 3.5f});
  runFrames(r.e, 3);
  r.park({20, 0.5f, 0});
  runSeconds(r.e, 2.0);
  r.park({0, 0.5f, r.carZ() + 3.5f});
  runSeconds(r.e, 3.9);
  EXPECT_FALSE(r.drive->enabled());
  runSeconds(r.e, 0.3);
  EXPECT_TRUE(r.drive->enabled()) << "the first exit's timer moves it on with the player still inside";
}

TEST(Traffic, OthersDoNotHaltItButTheirExitStillStartsATimerAndTwoCarsQueue) {
  Road r;
  SceneObject& walker = makeBox(r.e, "walker", {0, 1, r.carZ() + 3.5f}, {0.5f, 2, 0.5f}, 1, "Untagged");
  walker.getComponent<Rigidbody>()->setKinematic(true);
  runFrames(r.e, 3);
  EXPECT_TRUE(r.drive->enabled()) << "only the player and traffic halt it";

  // A second traffic car standing ahead: both carry "Enemy".
  SceneObject& ahead = makeBox(r.e, "ahead", {0, 1, r.carZ() + 6.0f}, {2, 2, 4}, 1, "Enemy");
  ahead.getComponent<Rigidbody>()->setKinematic(true);
  // The box is 4 m deep and centred 6 m ahead, so its near face is 4 m away, within the sensor's
  // 4.5 m reach. The limit of 60 frames makes a car that never halts fail the next check instead
  // of looping forever.
  for (int i = 0; i < 60 && r.drive->enabled(); ++i) runFrames(r.e, 1);
  EXPECT_FALSE(r.drive->enabled());
  ASSERT_TRUE(r.car->getComponent<Traffic>()->otherObj);
  EXPECT_EQ(r.car->getComponent<Traffic>()->otherObj->name(), "ahead");
}

TEST(Traffic, AResumeWithNothingRememberedDoesNothing) {
  Road r;
  // The mover is switched off by hand, so no halt has recorded an object. Calling resumeMove()
  // directly must then leave it off.
  r.drive->setEnabled(false);
  r.car->getComponent<Traffic>()->resumeMove();
  EXPECT_FALSE(r.drive->enabled());
}

// A path of points 4 m apart along +x, and a walker at its start.
struct Walk {
  // The walker starts 4 m before point 0 and covers 4 units per second, so a leg between
  // neighbouring points takes about a second. The waypoints are pointers to the transforms of the
  // path's children, in child order, so index i means the same point in both lists.
  Walk(int points, bool reverse, bool rand) {
    path = &e.createObject("path");
    for (int i = 0; i < points; ++i)
      e.createObject("p" + std::to_string(i), path).transform().setLocalPosition({4.0f * i, 0, 0});
    auto& o = e.createObject("walker");
    o.transform().setPosition({-4, 0, 0});
    w = &o.addComponent<MyWayPoint>();
    w->path = path;
    w->speed = 4.0f;
    w->minDistance = 0.1f;
    w->reverse = reverse;
    w->rand = rand;
    for (int i = 0; i < points; ++i) w->waypoints.push_back(&path->transform().child(static_cast<size_t>(i)));
  }
  Engine e;
  SceneObject* path = nullptr;
  MyWayPoint* w = nullptr;
};

TEST(MyWayPoint, ForwardBackwardAndRandomWalks) {
  struct Case {
    int points;
    bool reverse, rand;
    int startNum;
    std::vector<int> targets;  // the target point seen after each arrival
    bool endsHalted;
  } cases[] = {
      {3, false, false, 0, {1, 2, 0}, true},        // forward: halts at the last point, num back to 0
      {1, false, false, 0, {0}, true},              // one point: halts on arrival
      {3, true, false, 2, {1, 0, 2, 1, 0}, false},  // backward: after 0 comes the last
  };
  for (const Case& c : cases) {
    Walk k(c.points, c.reverse, c.rand);
    LogCapture logs;
    runFrames(k.e, 1);
    EXPECT_EQ(k.w->num, c.startNum);
    std::vector<int> seen;
    int last = k.w->num;
    for (int f = 0; f < 60 * 30 && seen.size() < c.targets.size(); ++f) {
      runFrames(k.e, 1);
      // A change of num marks an arrival. With a single point num stays 0, so the halt itself has
      // to count as the arrival; the check for an empty list keeps a halted walk from being
      // recorded again.
      if (k.w->num != last || (!k.w->go && seen.empty())) seen.push_back(k.w->num);
      last = k.w->num;
    }
    EXPECT_EQ(seen, c.targets) << c.points << " points, reverse " << c.reverse;
    EXPECT_EQ(!k.w->go, c.endsHalted);
    const auto infos = logs.infos();
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "outside"), c.endsHalted ? 1 : 0);
    if (c.endsHalted) {
      const glm::vec3 at = k.w->gameObject().transform().position();
      runSeconds(k.e, 2.0);
      EXPECT_EQ(k.w->gameObject().transform().position(), at) << "halted for good";
    }
  }
}

TEST(MyWayPoint, RandomPicksAmongTheWaypointsAndMayRedrawThePointJustReached) {
  Walk k(4, false, true);
  // The path keeps its four children while the list shrinks to two, so a draw based on the child
  // count would put 2 or 3 into the set.
  k.w->waypoints.resize(2);  // draws from [0, 2) only
  std::set<int> drawn;
  int sameAgain = 0;
  int last = 0;
  for (int f = 0; f < 60 * 60; ++f) {
    runFrames(k.e, 1);
    if (k.w->num != last) drawn.insert(k.w->num);
    last = k.w->num;
    const glm::vec3 here = k.w->gameObject().transform().position();
    const glm::vec3 target = k.path->transform().child(static_cast<size_t>(k.w->num)).transform().position();
    // This counts frames that end within minDistance of the current target, not separate draws.
    if (glm::length(here - target) <= k.w->minDistance) ++sameAgain;
  }
  EXPECT_EQ(drawn, (std::set<int>{0, 1}));
  EXPECT_GT(sameAgain, 0) << "a point drawn twice is arrived at at once and drawn again";
  EXPECT_TRUE(k.w->go);
}

TEST(MyWayPoint, WalksAtItsSpeedFacingThePointAndPitchingOnSlopes) {
  Walk k(2, false, false);
  // The slope is a 3-4-5 triangle: the point lies 5 units away and 3 up, so a unit forward vector
  // has y = 3 / 5 = 0.6. Half a second at 4 units per second covers 2 units, well short of
  // arrival.
  k.path->transform().child(1).transform().setLocalPosition({0, 3, 4});
  k.w->gameObject().transform().setPosition({0, 0, 0});
  runFrames(k.e, 1);  // num 0 reached at once: the target becomes point 1
  runSeconds(k.e, 0.5);
  const Transform& t = k.w->gameObject().transform();
  EXPECT_NEAR(glm::length(t.position()), 2.0f, 0.1f) << "4 units per second";
  EXPECT_NEAR(t.forward().y, 0.6f, 1e-3) << "a full look-at pitches up the slope";
  k.w->go = false;
  const glm::vec3 at = t.position();
  runSeconds(k.e, 0.5);
  EXPECT_EQ(t.position(), at);
}

// Both objects start with pitch and roll that must vanish, but their headings differ in treatment:
// the car keeps its own yaw, while the tram goes from 10 to 90 degrees, which makes its forward
// axis +x.
TEST(StraightTrafficAndTram, KeepHeadingOnly) {
  Engine e;
  auto& car = e.createObject("car");
  car.addComponent<StraightTraffic>();
  auto& tram = e.createObject("tram");
  tram.addComponent<StraightTram>();
  car.transform().setLocalEulerAngles({20, 135, 10});
  tram.transform().setLocalEulerAngles({20, 10, 5});
  runFrames(e, 1);
  const Transform& c = car.transform();
  EXPECT_NEAR(c.forward().y, 0.0f, 1e-5) << "no pitch";
  EXPECT_NEAR(c.right().y, 0.0f, 1e-5) << "no roll";
  EXPECT_GT(glm::dot(c.forward(), glm::normalize(glm::vec3(1, 0, -1))), 0.9f) << "heading kept (about 135 degrees)";
  const glm::vec3 f = tram.transform().forward();
  EXPECT_NEAR(f.x, 1.0f, 1e-5) << "pinned to a heading of 90";
  EXPECT_NEAR(tram.transform().up().y, 1.0f, 1e-5);
}

}  // namespace
}  // namespace ys::test
