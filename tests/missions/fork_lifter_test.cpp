/*
 * Drives the forklift prefab through real physics in a small yard scene and measures how its
 * carriage, its wheels and the pallets on its tines behave. The tests act through the named
 * controls lift, gas, brake and steer, which keep their value from frame to frame until they are
 * set again, so the helpers zero what they used. A scene has to be loaded before any object
 * accessor is called, because the accessors look objects up by path and dereference the result at
 * once. Loads are measured in the carriage's own axes, so driving and lifting do not count as
 * movement of the load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>

#include "missions/fork_lifter_controller.h"
#include "platform/core/scene_file.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/slider.h"
#include "platform/vehicle/fork_carriage.h"
#include "platform/vehicle/on_screen_input.h"
#include "platform/vehicle/vehicle_controller.h"
#include "state/game_constants.h"
#include "support/test_support.h"

namespace ys::test {
namespace {

// Input and entryCheck are static state shared with the other tests in the process, so they are
// cleared both before and after each test.
class Yard : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::reset();
    OnScreenInput::setModeSource(nullptr);
    GameConstants::entryCheck = false;
  }
  void TearDown() override {
    Input::reset();
    GameConstants::entryCheck = false;
  }
  // The yard: ground, the lift slider bound as in the game's canvas, the forklift at the origin
  // facing +z (its carriage where `carriage` puts it, when given), and `extra` objects.
  void load(const std::string& extra = "", const std::string& carriage = "") {
    // Both arguments are spliced into the JSON as they are, so each must be empty or begin with a
    // comma. `carriage` lands inside the override object of mast/carriage, right after its
    // components; `extra` lands in the scene's object list after the forklift.
    std::string text = R"({"name": "yard", "objects": [
      {"name": "ground", "tag": "ground", "components": [{"type": "GroundCollider"}]},
      {"name": "settings", "components": [{"type": "VehicleSettings"}]},
      {"name": "mainCanvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "forkLifterSlider", "components": [
          {"type": "UiRect", "fields": {"sizeDelta": [100, 220]}},
          {"type": "Slider", "fields": {"minValue": -1, "maxValue": 1, "value": 0, "direction": "BottomToTop",
            "control": "lift",
            "onValueChanged": [{"target": "player/mast/carriage", "component": "ForkLifterController", "op": "liftMove"}],
            "onPress": [{"target": "player/mast/carriage", "component": "ForkLifterController", "op": "pointerDown"}],
            "onRelease": [{"target": "player/mast/carriage", "component": "ForkLifterController", "op": "pointerUp"}]}}]}]},
      {"prefab": "forklift", "name": "player", "overrides": {"mast/carriage": {"components": {
        "ForkLifterController": {"forkSlider": "mainCanvas/forkLifterSlider"}})" +
                       carriage + "}}}" + extra + "]}";
    engine.activateScene(parseSceneText(text, "yard.json", engine.contentDir()));
  }
  SceneObject& forklift() { return *engine.find("player"); }
  SceneObject& carriage() { return *engine.find("player/mast/carriage"); }
  Slider& slider() { return *engine.find("mainCanvas/forkLifterSlider")->getComponent<Slider>(); }
  ForkLifterController& mast() { return *carriage().getComponent<ForkLifterController>(); }
  float height() { return carriage().transform().localPosition().y; }
  // The tine's centre plus half its thickness of 0.05; the tests subtract the full 0.05 to get the
  // underside.
  float tineTop() {
    const Transform& t = engine.find("player/mast/carriage/tineLeft")->transform();
    return t.position().y + 0.025f;
  }
  VehicleController& car() { return *forklift().getComponent<VehicleController>(); }
  // Degrees from +z, growing to the right: 0 faces +z, 90 faces +x. It jumps from 180 to -180, so
  // loops that wait for a heading must stop short of that.
  float heading() {
    glm::vec3 f = forklift().transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }
  // Where an object sits in the carriage's own axes.
  glm::vec3 onForks(SceneObject& o) { return carriage().transform().inverseTransformPoint(o.transform().position()); }
  // Holds the lift control for `frames` frames, then lets go.
  void lift(float value, int frames) {
    Input::setControl("lift", value);
    runFrames(engine, frames);
    Input::setControl("lift", 0);
    // One frame with the control at zero, so that the release takes effect before the caller goes
    // on.
    runFrames(engine, 1);
  }
  // Speed held near `kmh` with the pedals, steering toward `to` (or `steer` when given), for
  // as long as `going` says; `watch` sees every frame.
  template <class Going, class Watch>
  void drive(float kmh, Going going, Watch watch, std::optional<glm::vec2> to = {}, float steer = 0, double most = 60) {
    // `most` is in seconds at 60 frames each. Running out of time ends the drive silently, so a
    // test must check for itself that the goal was reached.
    for (int i = 0; i < most * 60 && going(); ++i) {
      float v = car().speed();
      float gas = std::clamp((kmh - v) * 0.4f, 0.0f, 1.0f);
      // The 1.5 km/h band above the target keeps the pedals from working against each other:
      // aiming at 8, a speed of 9 gets neither pedal and 10 gets 0.6 brake. A negative target
      // works through the same line: aiming at -3 from standstill gives no gas and 0.9 brake,
      // which backs the forklift up.
      float brake = v > kmh + 1.5f ? std::clamp((v - kmh) * 0.3f, 0.0f, 1.0f) : 0.0f;
      if (to) {
        glm::vec3 p = forklift().transform().position();
        float want = glm::degrees(std::atan2(to->x - p.x, to->y - p.z));
        // The remainder takes the short way round: wanting 179 while heading -179 gives -2, not
        // 358. Full lock is reached at an error of 20 degrees.
        float err = std::remainder(want - heading(), 360.0f);
        steer = std::clamp(err / 20.0f, -1.0f, 1.0f);
      }
      Input::setControl("gas", gas);
      Input::setControl("brake", brake);
      Input::setControl("steer", steer);
      runFrames(engine, 1);
      watch();
    }
    Input::setControl("gas", 0);
    Input::setControl("brake", 0);
    Input::setControl("steer", 0);
  }
  // The brake is let go as soon as the speed is below 0.2, since holding it at standstill is also
  // how drive() backs up. It gives up after 10 s; the last half second lets the chassis and load
  // settle.
  void stop() {
    Input::setControl("brake", 1);
    for (int i = 0; i < 600 && std::abs(car().speed()) > 0.2f; ++i) runFrames(engine, 1);
    Input::setControl("brake", 0);
    runFrames(engine, 30);
  }
  Engine engine;
};

// A 200 kg pallet (the prefab's own) at `z` on the ground ahead of the forklift.
std::string pallet(float z = 4.0f, float mass = 200.0f, float x = 0.0f, float yaw = 0.0f) {
  char text[400];
  // The placeholders run x, z, yaw, mass, unlike the parameter order. 0.45 is the height of the
  // pallet's centre when it lies on the ground. The text starts with a comma, as load() needs.
  std::snprintf(text, sizeof text,
                R"(, {"prefab": "load_pallet", "name": "pallet", "position": [%g, 0.45, %g], "rotation": [0, %g, 0],
                     "overrides": {"": {"components": {"Rigidbody": {"mass": %g}}}}})",
                x, z, yaw, mass);
  return text;
}

// A parked truck (nobody drives it) at (30, 26), its length along z.
const std::string kTruck = R"(, {"prefab": "truck", "name": "truck", "position": [30, 0, 26],
  "overrides": {"": {"components": {"VehicleController": {"controllable": false}}}}})";

TEST_F(Yard, TheCarriageLiftsFromTheGroundToAboveATruckBedAndBackWithinItsLimits) {
  load(kTruck);
  runSeconds(engine, 1.0);
  const float ground = tineTop() - 0.05f;
  EXPECT_NEAR(ground, 0.0f, 0.03f) << "lowered, the tines lie on the ground";
  const float bed = engine.find("truck/bed")->transform().position().y;
  float lo = 10, hi = -10, top = 0;
  auto watch = [&] {
    glm::vec3 p = carriage().transform().localPosition();
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
    EXPECT_NEAR(p.x, ForkLifterController::kX, 1e-5f);
    EXPECT_NEAR(p.z, ForkLifterController::kZ, 1e-5f);
    top = std::max(top, tineTop());
  };
  Input::setControl("lift", 1);
  // The frame runs in the loop's increment, so watch sees the state before each frame and not the
  // one after the last; the height check below covers that. The full travel of 1.86 takes 62
  // frames at 0.03, so 120 leave ample time to reach the end.
  for (int i = 0; i < 120; ++i, runFrames(engine, 1)) watch();
  EXPECT_FLOAT_EQ(height(), 1.06f);
  EXPECT_GT(top, bed + 0.6f) << "raised, a pallet clears the bed's side walls (0.5 m) with margin";
  Input::setControl("lift", -1);
  for (int i = 0; i < 120; ++i, runFrames(engine, 1)) watch();
  EXPECT_FLOAT_EQ(height(), -0.8f);
  EXPECT_GE(lo, -0.8f);
  EXPECT_LE(hi, 1.06f);
  EXPECT_NEAR(tineTop() - 0.05f, ground, 0.01f);
}

// One starting place and slider value for the carriage, with what is expected of it. NAN in `end`
// or `step` skips that check.
struct StepCase {
  const char* name;
  glm::vec3 placed;  // the carriage's local position in the scene
  float value;       // the lift control held from the first frame
  int frames;
  float end;   // local height after `frames`
  float step;  // its move a frame, once up to speed (NAN: not measured)
};

class CarriageStep : public Yard, public ::testing::WithParamInterface<StepCase> {};

TEST_P(CarriageStep, MovesByItsStepAFrameAndKeepsToItsRange) {
  const StepCase& c = GetParam();
  char placed[200];
  std::snprintf(placed, sizeof placed, R"(, "position": [%g, %g, %g])", c.placed.x, c.placed.y, c.placed.z);
  load("", placed);
  Input::setControl("lift", c.value);
  runFrames(engine, 1);
  glm::vec3 first = carriage().transform().localPosition();
  EXPECT_NEAR(first.x, -1.2134f, 1e-5f) << "snapped on the first frame";
  EXPECT_NEAR(first.z, -1.35f, 1e-5f);
  EXPECT_GE(first.y, -0.8f);
  EXPECT_LE(first.y, 1.06f);
  // Measured from the second frame on, because the first may hold the snap into range: a carriage
  // placed at 2.5 drops 1.44 at once.
  float fastest = 0;
  for (int i = 1; i < c.frames; ++i) {
    float before = height();
    runFrames(engine, 1);
    fastest = std::max(fastest, std::abs(height() - before));
  }
  // NAN has to be tested with isnan, as it compares unequal even to itself.
  if (!std::isnan(c.end)) {
    EXPECT_NEAR(height(), c.end, 1e-4f);
  }
  if (!std::isnan(c.step)) {
    EXPECT_NEAR(fastest, c.step, 1e-4f) << "0.03 a frame per unit of the slider";
  }
}

// At 0.03 a frame the full travel needs 62 frames, so 90 and 400 end at a limit. Half value covers
// at most 40 * 0.015 = 0.6 and stays between the limits, where the exact end depends on how the
// lift gets up to speed, so only its step is checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, CarriageStep,
    ::testing::Values(StepCase{"upFromTheBottom", {-1.2134f, -0.8f, -1.35f}, 1.0f, 90, 1.06f, 0.03f},
                      StepCase{"downHeldLongStopsAtTheBottom", {-1.2134f, 1.06f, -1.35f}, -1.0f, 400, -0.8f, 0.03f},
                      StepCase{"halfValueHalfSpeed", {-1.2134f, -0.8f, -1.35f}, 0.5f, 40, NAN, 0.015f},
                      StepCase{"placedTooHigh", {0.4f, 2.5f, 0.7f}, 0.0f, 5, 1.06f, NAN},
                      StepCase{"placedTooLow", {0.0f, -3.0f, 0.0f}, 0.0f, 5, -0.8f, NAN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Yard, LettingGoSnapsTheSliderBackAndAValueChangeWithoutAPressMovesNothing) {
  load();
  runFrames(engine, 1);
  Input::setControl("lift", 1);
  runFrames(engine, 20);
  EXPECT_FALSE(GameConstants::entryCheck);
  EXPECT_FLOAT_EQ(mast().liftValue, 1.0f);
  Input::setControl("lift", 0);
  runFrames(engine, 30);
  EXPECT_TRUE(GameConstants::entryCheck);
  EXPECT_FLOAT_EQ(slider().value, 0.0f) << "springs back";
  EXPECT_FLOAT_EQ(mast().liftValue, 0.0f);
  const float kept = height();
  // Twenty frames can raise the carriage by at most 0.6 from -0.8, to -0.2; being above -0.5
  // proves it really rose and did not sink back after the release.
  EXPECT_GT(kept, -0.5f);
  // Changes the value without a press: liftValue follows, but the carriage must not.
  slider().setValue(0.8f);
  runFrames(engine, 30);
  EXPECT_FLOAT_EQ(mast().liftValue, 0.8f);
  EXPECT_FLOAT_EQ(height(), kept) << "no press, no motion";
}

// Adds picking up a pallet that lies straight ahead; pick() does not steer, so the forklift must
// already face it.
class Carrying : public Yard {
 protected:
  // Picks the pallet ahead off the ground: in at walking pace until it meets the backrest,
  // then lifted to carrying height.
  void pick(SceneObject& p) {
    // Lets go at 0.78, a little before the resting place at about 0.7; the rest is covered while
    // braking.
    drive(
        3, [&] { return onForks(p).z > 0.78f; }, [] {});
    stop();
    lift(1, 12);
    runFrames(engine, 30);
  }
};

TEST_F(Carrying, APalletIsPickedCarriedThirtyMetresAndSetOnATruckBedWhereItStays) {
  load(kTruck + pallet());
  runSeconds(engine, 1.0);
  SceneObject& p = *engine.find("pallet");
  SceneObject& t = *engine.find("truck");
  pick(p);
  // The reference for slip: where the pallet sits on the forks once lifted and at rest.
  glm::vec3 rest = onForks(p);
  EXPECT_NEAR(rest.x, 0.0f, 0.05f);
  EXPECT_NEAR(rest.z, 0.7f, 0.05f) << "against the backrest";
  EXPECT_GT(p.transform().position().y, 0.45f + 0.2f) << "off the ground";

  float slip = 0;
  auto watch = [&] { slip = std::max(slip, glm::length(onForks(p) - rest)); };
  // A target of 30 is out of reach, which keeps the gas fully open until the condition ends the
  // drive at 17.5.
  drive(
      30, [&] { return car().speed() < 17.5f; }, watch, glm::vec2(0, 100));
  EXPECT_GT(car().speed(), 17.0f) << "top speed";
  stop();
  EXPECT_LT(slip, 0.02f) << "a full brake from top speed";
  drive(
      8, [&] { return std::abs(car().speed() - 8) > 0.5f; }, watch, glm::vec2(0, 100));
  drive(
      8, [&] { return heading() < 88; }, watch, {}, 1.0f);
  EXPECT_LT(slip, 0.12f) << "a full-lock turn at 8 km/h";
  // The truck stands at z 26 and its bed runs from -3.4 to 1.4 along its length, so the bed's
  // middle lies at z 25. The forklift first reaches that line, then aims at a far point on it,
  // which straightens it out along +x.
  drive(
      6, [&] { return forklift().transform().position().x < 16; }, watch, glm::vec2(16, 25));
  drive(
      4, [&] { return forklift().transform().position().x < 24; }, watch, glm::vec2(40, 25));
  stop();
  EXPECT_LT(slip, 0.12f);

  glm::vec3 truckAt = t.transform().position();
  glm::quat truckTurn = t.transform().rotation();
  // Raised to the top before closing in, as 70 frames exceed the 62 of the full travel; lower
  // down, the pallet would meet the side of the bed.
  lift(1, 70);
  runFrames(engine, 20);
  drive(
      2, [&] { return forklift().transform().position().x < 30 - 2.3f; }, [] {}, glm::vec2(40, 25));
  stop();
  // The tines pass down through the bed while the pallet stays on it, so the forklift can then
  // back out from under the load.
  lift(-1, 90);
  runFrames(engine, 30);
  drive(
      -3, [&] { return forklift().transform().position().x > 30 - 5.0f; }, [] {});
  stop();
  // Taken in the truck's own axes, so the limits below are the bed's own: its surface at 1.1 plus
  // the pallet's 0.45, and its edges less 0.6 for half a pallet.
  glm::vec3 onBed = t.transform().inverseTransformPoint(p.transform().position());
  runSeconds(engine, 2.0);
  glm::vec3 later = t.transform().inverseTransformPoint(p.transform().position());
  EXPECT_NEAR(onBed.y, 1.1f + 0.45f, 0.03f) << "resting on the bed";
  EXPECT_LT(std::abs(onBed.x), 1.2f - 0.6f) << "inside the side walls";
  EXPECT_GT(onBed.z, -3.4f + 0.6f);
  EXPECT_LT(onBed.z, 1.4f - 0.6f);
  EXPECT_LT(glm::length(later - onBed), 0.01f) << "and it stays";
  glm::vec3 moved = t.transform().position() - truckAt;
  EXPECT_LT(glm::length(glm::vec2(moved.x, moved.z)), 0.02f) << "the truck was not shoved";
  // The dot product of two rotations is the cosine of half the angle between them, so this allows
  // a turn of about 1.6 degrees.
  EXPECT_GT(glm::dot(t.transform().rotation(), truckTurn), 0.9999f);
}

TEST_F(Carrying, AFullLockTurnAtTopSpeedThrowsThePalletOff) {
  load(pallet());
  runSeconds(engine, 1.0);
  SceneObject& p = *engine.find("pallet");
  pick(p);
  glm::vec3 rest = onForks(p);
  drive(
      30, [&] { return car().speed() < 17.5f; }, [] {}, glm::vec2(0, 100));
  float upright = 1;
  // Stops at 170, before the heading wraps to -180, and after 5 s at the latest.
  drive(
      18, [&] { return heading() > -10 && heading() < 170; },
      [&] { upright = std::min(upright, forklift().transform().up().y); }, {}, 1.0f, 5);
  stop();
  runSeconds(engine, 1.0);
  EXPECT_GT(glm::length(onForks(p) - rest), 1.0f) << "off the forks";
  EXPECT_LT(p.transform().position().y, 0.7f) << "on the ground";
  // The height of the up vector is the cosine of the tilt: 0.97 is about 14 degrees.
  EXPECT_GT(upright, 0.97f) << "the forklift itself stays on its wheels";
}

TEST_F(Carrying, AHeavierLoadLiftsSlowerAndPitchesTheForkliftForward) {
  struct Felt {
    float rise, pitch;
  };
  auto feel = [&](float mass) {
    // An empty scene in between gives each mass a fresh forklift and pallet, so nothing carries
    // over from the run before.
    engine.activateScene(parseSceneText(R"({"name": "empty", "objects": []})", "empty.json", engine.contentDir()));
    runFrames(engine, 1);
    // At 1.85 the pallet already lies over the lowered tines, so it can be lifted without driving.
    load(pallet(1.85f, mass));
    runSeconds(engine, 1.0);
    float before = height();
    lift(1, 40);
    // The forward vector's height is negative when the nose points down, so a smaller value means
    // more pitch.
    return Felt{height() - before, forklift().transform().forward().y};
  };
  Felt light = feel(100), heavy = feel(500);
  EXPECT_LT(heavy.rise, light.rise * 0.9f) << "slower under 500 kg";
  EXPECT_LT(heavy.pitch, light.pitch - 0.005f) << "nose down under 500 kg";
  EXPECT_GT(heavy.rise, 0.5f);
}

// What the load should do when the lift is held up; each case has its own bounds in the switch
// below.
enum class Outcome { Rises, SlidesOff, TooHeavy };

// One pallet, where it lies and how fast the forklift drives into it.
struct Approach {
  const char* name;
  float mass;
  float x, z, yaw;  // the pallet's place; the forklift at the origin facing +z
  float kmh;        // driven in at this speed until the pallet meets the backrest (0: lift at once)
  Outcome outcome;
};

class Approaches : public Carrying, public ::testing::WithParamInterface<Approach> {};

TEST_P(Approaches, LiftingNeverTipsTheForklift) {
  const Approach& a = GetParam();
  load(pallet(a.z, a.mass, a.x, a.yaw));
  runSeconds(engine, 1.0);
  SceneObject& p = *engine.find("pallet");
  float upright = 1;
  auto watch = [&] { upright = std::min(upright, forklift().transform().up().y); };
  // The limit on z ends the approach if the pallet is pushed along and never comes as close as
  // 0.7.
  if (a.kmh > 0)
    drive(
        a.kmh, [&] { return onForks(p).z > 0.7f && forklift().transform().position().z < 3; }, watch);
  stop();
  const float y0 = p.transform().position().y;
  Input::setControl("lift", 1);
  for (int i = 0; i < 90; ++i, runFrames(engine, 1)) watch();
  Input::setControl("lift", 0);
  // Watched for two more seconds after letting go, as the forklift could still tip while the load
  // settles.
  for (int i = 0; i < 120; ++i, runFrames(engine, 1)) watch();
  EXPECT_GT(upright, 0.98f);
  EXPECT_EQ(car().wheelsOnGround(), 4);
  const float rose = p.transform().position().y - y0;
  switch (a.outcome) {
    case Outcome::Rises:
      // Out of a full travel of 1.86, so the pallet went up with the carriage and was not left
      // behind.
      EXPECT_GT(rose, 1.5f);
      EXPECT_NEAR(onForks(p).x, a.x, 0.05f) << "held in its slots";
      break;
    case Outcome::SlidesOff:
      EXPECT_LT(rose, 0.3f) << "tipped off the tine tips, not carried up";
      break;
    case Outcome::TooHeavy:
      EXPECT_LT(rose, 0.05f);
      // Less than 0.1 above the bottom at -0.8 although the lift was held for 90 frames.
      EXPECT_LT(height(), -0.7f) << "the lift stalls";
      break;
  }
}

// onTheTipsOnly lies 0.8 m further out than the 1.85 at which other tests lift without driving,
// and its speed of 0 skips the approach, so the tines carry it by their ends alone.
INSTANTIATE_TEST_SUITE_P(Loads, Approaches,
                         ::testing::Values(Approach{"centred", 200, 0, 4, 0, 3, Outcome::Rises},
                                           Approach{"heavy", 500, 0, 4, 0, 3, Outcome::Rises},
                                           Approach{"rammedAt10", 500, 0, 4, 0, 10, Outcome::Rises},
                                           Approach{"offsetSideways", 300, 0.12f, 4, 0, 3, Outcome::Rises},
                                           Approach{"skewed", 300, 0, 4, 12, 3, Outcome::Rises},
                                           Approach{"light", 100, 0, 4, 0, 6, Outcome::Rises},
                                           Approach{"onTheTipsOnly", 500, 0, 2.65f, 0, 0, Outcome::SlidesOff},
                                           Approach{"beyondCapacity", 1400, 0, 4, 0, 3, Outcome::TooHeavy}),
                         [](const auto& info) { return std::string(info.param.name); });

// The carriage starts at its upper limit, so the forks are over the bed before they are lowered;
// the drive stops at z 1.1, the same 2.3 m short of the truck as in the delivery test.
TEST_F(Yard, EmptyForksLoweredThroughATruckBedLeaveTheTruckWhereItStands) {
  // The truck stands across the forklift's path, its side 1.2 m ahead of the mast.
  load(R"(, {"prefab": "truck", "name": "truck", "position": [0, 0, 3.4], "rotation": [0, 90, 0],
             "overrides": {"": {"components": {"VehicleController": {"controllable": false}}}}})",
       R"(, "position": [-1.2134, 1.06, -1.35])");
  runSeconds(engine, 1.0);
  SceneObject& t = *engine.find("truck");
  const glm::vec3 truckAt = t.transform().position();
  drive(
      2, [&] { return forklift().transform().position().z < 3.4f - 2.3f; }, [] {}, glm::vec2(0, 40));
  stop();
  lift(-1, 90);
  runFrames(engine, 30);
  EXPECT_FLOAT_EQ(height(), -0.8f) << "down through the bed";
  EXPECT_LT(tineTop(), 0.1f);
  EXPECT_LT(glm::length(t.transform().position() - truckAt), 0.005f);
}

TEST_F(Carrying, TheLiftEasesInAndOutSoALoadNeitherHopsNorFallsBehind) {
  load(pallet(1.85f));
  runSeconds(engine, 1.0);
  SceneObject& p = *engine.find("pallet");
  lift(1, 10);
  runFrames(engine, 30);
  // Taken after a short lift, with the pallet clear of the ground and borne by the tines alone.
  const float resting = onForks(p).y;
  float most = 0;
  auto watch = [&] { most = std::max(most, std::abs(onForks(p).y - resting)); };
  // Up at full speed, let go; down at full speed, let go.
  for (float value : {1.0f, -1.0f}) {
    Input::setControl("lift", value);
    for (int i = 0; i < 25; ++i, runFrames(engine, 1)) watch();
    Input::setControl("lift", 0);
    for (int i = 0; i < 40; ++i, runFrames(engine, 1)) watch();
  }
  EXPECT_LT(most, 0.02f) << "the pallet keeps to the tines when the lift starts and stops";
}

TEST_F(Yard, TheForkliftSteersWithItsRearWheelsWhoseWheelsSpinOnTheGround) {
  load();
  runSeconds(engine, 1.0);
  auto turn = [&](const char* wheel) {
    const Transform& w = engine.find(std::string("player/") + wheel)->transform();
    // The axle in the forklift's axes: along x when straight.
    glm::vec3 axle = glm::inverse(forklift().transform().rotation()) * (w.rotation() * glm::vec3(1, 0, 0));
    return glm::degrees(std::atan2(-axle.z, axle.x));
  };
  auto spin = [&] { return engine.find("player/wheelFL")->transform().localRotation(); };
  glm::quat before = spin();
  drive(
      5, [&] { return heading() < 30; }, [] {}, {}, 1.0f);
  EXPECT_GT(heading(), 29.0f) << "turned right";
  EXPECT_NEAR(turn("wheelFL"), 0.0f, 0.5f) << "front wheels run straight";
  EXPECT_LT(turn("wheelRL"), -5.0f) << "rear wheels turned the other way";
  // The absolute value is needed because a quaternion and its negative are the same rotation. The
  // front wheel does not steer, so the change comes from rolling.
  EXPECT_LT(std::abs(glm::dot(spin(), before)), 0.999f) << "the wheels spin";
  EXPECT_EQ(car().wheelsOnGround(), 4);
  EXPECT_NEAR(engine.find("player/wheelFL")->transform().position().y, 0.33f, 0.03f) << "on the ground";
  EXPECT_NEAR(engine.find("player/wheelRR")->transform().position().y, 0.29f, 0.03f) << "on the ground";
}

}  // namespace
}  // namespace ys::test
