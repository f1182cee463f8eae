// Delivery zones, loads and the sea, touched through real physics ticks.
#include "missions/destination_point.h"

#include <gtest/gtest.h>

#include "cameras/my_look_at.h"
#include "missions_fixture.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "play/level_manager.h"
#include "state/game_constants.h"

namespace ys {
namespace {

const glm::vec3 P{2000.0f, 50.0f, 2000.0f};
// About 108 m from P (40 up, 100 along z), so moving a probe here ends its contact with a zone at
// P and the next move back counts as a new entry.
const glm::vec3 kAway{2000.0f, 90.0f, 2100.0f};

class Zones : public test::MissionFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    // These flags are static and outlive a test, so one left true by an earlier test would carry
    // over into the next.
    for (bool* f : {&GameConstants::firstObjectiveCleared, &GameConstants::secondObjectiveCleared,
                    &GameConstants::thirdObjectiveCleared, &GameConstants::fourthObjectiveCleared,
                    &GameConstants::fifthObjectiveCleared, &GameConstants::sixthObjectiveCleared})
      *f = false;
  }
  SceneObject* arrowTarget(const Ref<SceneObject>& arrow) {
    return deref(arrow->getComponent<MyLookAt>()).target.get();
  }
  int completions() { return panelShows("panels/levelCompletePanel"); }
  int failures() { return panelShows("panels/levelFailPanel"); }
};

TEST_F(Zones, TwoLoadsInOneStartZoneFadeTwiceAndLoadOnce) {
  GameConstants::activeLevel = 1;
  auto& start = zone("start", "start", P);
  auto& a = probe("loadA", "box", P);
  auto& b = probe("loadB", "box", P + glm::vec3(3, 0, 0));
  moveTo(a, P);
  moveTo(b, P, 30);
  EXPECT_EQ(fades(), 2);
  EXPECT_TRUE(start.scheduledLoading());
  EXPECT_EQ(completions(), 0) << "nothing before 1.2 s";
  seconds(1.2);
  EXPECT_EQ(logCount("DP Complete"), 1);
  EXPECT_EQ(completions(), 1);
  EXPECT_TRUE(start.gameObject().activeSelf()) << "level 1's loading completes with the zone left visible";
}

TEST_F(Zones, ThreeParkingEntriesFadeOnceAndHandBackThreeTimes) {
  GameConstants::activeLevel = 1;
  auto& parked = thing("truck2Level1", false);
  gpm->lm->truck2Level1 = Ref<SceneObject>(&parked);
  auto& next = thing("end", false);
  auto& parking = zone("parking", "parking", P, &next);
  auto& car = probe("car", "Player", P);
  for (int i = 0; i < 3; ++i) {
    moveTo(car, P, 3);
    moveTo(car, kAway, 3);
  }
  EXPECT_EQ(fades(), 1);
  EXPECT_TRUE(parking.startedParkingFade());
  // The entries came 6 frames apart; each hand-back puts the forklift back at the truck.
  SceneObject& lifter = *gpm->player;
  const glm::vec3 truckSpot = gpm->truck->transform().position();
  // The three rounds took 18 frames (0.3 s), so this wait of 0.92 s ends just past 1.2 s after the
  // first entry, when the first hand-back falls due. The other two follow 6 and 12 frames later,
  // well within the 30 frames watched below.
  seconds(1.2 - 18.0 / 60.0 + 0.02);
  int handBacks = 0;
  for (int f = 0; f < 30; ++f) {
    frames(1);
    if (glm::length(lifter.transform().position() - truckSpot) < 0.5f) {
      ++handBacks;
      // Moved 40 m off after each hit; left at the truck, the forklift would be counted again in
      // the next frame and a later hand-back could not be told apart.
      lifter.transform().setPosition(truckSpot + glm::vec3(0, 0, 40));
    }
  }
  EXPECT_EQ(handBacks, 3);
  EXPECT_TRUE(parked.activeSelf());
  EXPECT_FALSE(parking.gameObject().activeSelf());
  EXPECT_TRUE(next.activeSelf());
  EXPECT_FALSE(gpm->truck->activeSelf());
}

TEST_F(Zones, VehicleInAnEndZoneTwiceCompletesOnce1point2SecondsAfterTheFirst) {
  GameConstants::activeLevel = 6;
  zone("end", "end", P);
  auto& car = probe("car", "Player", P);
  moveTo(car, P, 1);
  frames(1);
  moveTo(car, kAway, 6);
  moveTo(car, P, 6);
  EXPECT_EQ(fades(), 2);
  // The moves so far took about 15 frames (0.25 s), so this stops near 1.15 s after the first
  // contact; the next 0.1 s crosses the 1.2 s mark.
  seconds(1.2 - 15.0 / 60.0 - 0.05);
  EXPECT_EQ(completions(), 0);
  seconds(0.1);
  EXPECT_EQ(completions(), 1);
  // Long enough for a second completion, timed from the second entry, to turn up if one had been
  // scheduled.
  seconds(2.0);
  EXPECT_EQ(logCount("DP Complete"), 1);
}

TEST_F(Zones, CompleteTwiceCompletesOnceAndLogsTwice) {
  GameConstants::activeLevel = 6;
  auto& end = zone("end", "end", P);
  // Each call writes its log line, but the level moves on once: 6 becomes 7, not 8.
  end.Complete();
  end.Complete();
  frames(1);
  EXPECT_EQ(logCount("DP Complete"), 2);
  EXPECT_EQ(completions(), 1);
  EXPECT_TRUE(end.completedLevel());
  EXPECT_EQ(GameConstants::activeLevel, 7) << "completed once";
}

TEST_F(Zones, TheSeaNeverRetargetsTheArrowsAndFailsAtOnce) {
  auto& end = zone("end", "end", P);
  frames(1);
  EXPECT_EQ(arrowTarget(gpm->arrow), &end.gameObject());
  // Switched off first, so the check below also shows that the sea zone does not turn the arrow
  // back on.
  gpm->arrow->setActive(false);
  zone("sea", "sea", P + glm::vec3(20, 0, 0));
  frames(1);
  EXPECT_EQ(arrowTarget(gpm->arrow), &end.gameObject());
  EXPECT_EQ(arrowTarget(gpm->arrow2), &end.gameObject());
  EXPECT_FALSE(gpm->arrow->activeSelf());
  auto& car = probe("car", "Player", P);
  // Placed directly and not with moveTo, whose frames would escape the count below.
  car.transform().setPosition(P + glm::vec3(20, 0, 0));
  int frame = 0;
  while (failures() == 0 && frame < 10) {
    frames(1);
    ++frame;
  }
  EXPECT_EQ(frame, 1) << "the sea fails in the tick the vehicle touches it";
}

TEST_F(Zones, ALoadTouchedByTheForksShowsItsZoneEveryTimeAndTheZoneAimsOnce) {
  auto& dest = zone("dest", "end", P + glm::vec3(30, 0, 0), nullptr, false);
  auto& load = zone("load", "box", P, &dest.gameObject());
  auto& forks = probe("forks", "forklifter", P);
  moveTo(forks, P);
  EXPECT_TRUE(dest.gameObject().activeSelf());
  EXPECT_EQ(arrowTarget(gpm->arrow), &dest.gameObject());
  // A zone that starts later takes the arrow over, which makes a second aiming by the load
  // visible: the arrow would swing back to dest.
  auto& other = zone("other", "parking", P + glm::vec3(-30, 0, 0));
  frames(1);
  dest.gameObject().setActive(false);
  moveTo(forks, kAway);
  moveTo(forks, P);
  EXPECT_TRUE(dest.gameObject().activeSelf()) << "shown again";
  EXPECT_EQ(arrowTarget(gpm->arrow), &other.gameObject()) << "its arrow step ran only the first time";
  EXPECT_TRUE(load.gameObject().activeSelf());
}

TEST_F(Zones, APackagesLoadOnTheGroundFallsAndFailsAfterThreeThenFourSeconds) {
  auto& floor = e.createObject("floor");
  floor.setTag("ground");
  floor.transform().setPosition(P);
  floor.addComponent<BoxCollider>().size = glm::vec3(20, 1, 20);
  auto& pack = zone("pack", "packages", P + glm::vec3(0, 10, 0));
  auto& box = deref(pack.getComponent<BoxCollider>());
  box.size = glm::vec3(1.0f);
  frames(2);
  // The floor is 1 m thick, so its top lies 0.5 above P; the 1 m load centred at 0.9 reaches down
  // to 0.4 and overlaps it by 0.1, enough for a trigger contact.
  pack.transform().setPosition(P + glm::vec3(0, 0.9f, 0));
  int n = 0;
  while (box.isTrigger && n++ < 10) frames(1);
  ASSERT_FALSE(box.isTrigger) << "the load became solid on its ground contact";
  ASSERT_NE(pack.getComponent<Rigidbody>(), nullptr) << "and falls as a body";
  // The contact came during the frame just run, so it is dated one fixed step back from the clock.
  const double contact = e.time() - Engine::kFixedDelta;
  auto runTo = [&](double t) {
    while (e.time() < contact + t) frames(1);
  };
  // Lifted and dropped again, the now solid load hits the ground as a body.
  runTo(0.5);
  pack.transform().setPosition(P + glm::vec3(0, 3.0f, 0));
  double hit = 0;
  // Keeps the time of the first hit; a bounce would otherwise push the expected second failure
  // later.
  pack.gameObject().addComponent<test::ContactProbe>().onHit = [&] { hit = hit > 0 ? hit : e.time(); };
  runTo(2.95);
  ASSERT_GT(hit, 0.0) << "the dropped load hit the ground";
  EXPECT_EQ(failures(), 0);
  runTo(3.05);
  EXPECT_EQ(failures(), 1) << "3.0 s after the trigger contact";
  // Hidden again so that the second failure has to show the panel anew to raise the count.
  gpm->levelFailPanel->setActive(false);
  // runTo counts from the trigger contact, so hit - contact shifts the 4 s to start at the body's
  // hit.
  runTo(hit - contact + 3.95);
  EXPECT_EQ(failures(), 1);
  runTo(hit - contact + 4.05);
  EXPECT_EQ(failures(), 2) << "and again 4.0 s after the solid load hit the ground";
}

}  // namespace
}  // namespace ys
