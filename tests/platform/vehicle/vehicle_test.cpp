/*
 * Drives the prefab vehicles through whole engine frames and checks how they move, rather than
 * calling the physics directly. Driving::load() builds a yard as scene text and must come before
 * car(), heading() and up(), which look up the player object each time. Most tests let the vehicle
 * settle for half a second, set named controls on Input, run some seconds and read speed, heading
 * or position. Controls keep their value until changed, so a test that stops accelerating has to
 * set gas back to 0 itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/scene_file.h"
#include "platform/input/input.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/ground_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/on_screen_input.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"
#include "support/test_support.h"

namespace ys::test {
namespace {

using Strings = std::vector<std::string>;

// Records contacts by the tag of the other object, so each side of a contact shows whom it met.
class TagLog : public Component {
 public:
  std::vector<std::string> heard;
  void onTriggerEnter(const Contact& c) override { heard.push_back("enter:" + c.object->tag()); }
  void onTriggerExit(const Contact& c) override { heard.push_back("exit:" + c.object->tag()); }
};

// A flat yard (or a slope of `slopeDegrees` rising along +z) with the prefab vehicle on it.
class Driving : public ::testing::Test {
 protected:
  // The controls and the mode source are static and outlive each test's engine. They are cleared
  // on both sides so that a held gas pedal neither comes in from an earlier test nor leaks into a
  // later one.
  void SetUp() override {
    Input::reset();
    OnScreenInput::setModeSource(nullptr);
  }
  void TearDown() override {
    Input::reset();
    OnScreenInput::setModeSource(nullptr);
  }

  // The vehicle starts 0.4 above the ground and drops onto its wheels, so tests run some frames
  // before they measure. The extra text is spliced in after the player's entry and has to begin
  // with a comma.
  SceneObject& load(const std::string& prefab, float slopeDegrees = 0.0f, const std::string& extra = "") {
    std::string text = R"({"name": "yard", "objects": [
      {"name": "ground", "tag": "ground", "rotation": [)" +
                       std::to_string(-slopeDegrees) + R"(, 0, 0], "components": [{"type": "GroundCollider"}]},
      {"name": "settings", "components": [{"type": "VehicleSettings"}]},
      {"prefab": ")" + prefab +
                       R"(", "name": "player", "position": [0, 0.4, 0]})" + extra + "]}";
    engine.activateScene(parseSceneText(text, "yard.json", engine.contentDir()));
    return *engine.find("player");
  }
  VehicleController& car() { return *engine.find("player")->getComponent<VehicleController>(); }
  float heading() {
    glm::vec3 f = engine.find("player")->transform().forward();
    // A forward direction of (1, 0, 0) gives 90. The result wraps at 180, so two headings compare
    // well only if the vehicle has turned little between them.
    return glm::degrees(std::atan2(f.x, f.z));  // 0 along +z, positive toward +x (right)
  }
  float up() { return engine.find("player")->transform().up().y; }

  Engine engine;
};

// Runs the same standing test for each prefab named in the suite below.
class Prefabs : public Driving, public ::testing::WithParamInterface<const char*> {};

TEST_P(Prefabs, StandStillAndUprightOnTheirWheels) {
  const char* prefab = GetParam();
  SceneObject& v = load(prefab);
  runSeconds(engine, 3.0);
  // The height is taken after 3 s of settling and compared 2 s later, which separates a vehicle at
  // rest from one still sinking or bouncing.
  float y = v.transform().position().y;
  runSeconds(engine, 2.0);
  EXPECT_EQ(car().wheelsOnGround(), 4);
  EXPECT_GT(up(), 0.999f);
  EXPECT_NEAR(v.transform().position().y, y, 0.005f) << "does not sink or bounce at rest";
  EXPECT_NEAR(y, 0.0f, 0.03f) << "the model's base (its root) on the ground: no hovering";
  EXPECT_NEAR(v.transform().position().z, 0.0f, 0.05f) << "does not creep";
  // A rear radius of 0 means that the rear wheels are the same size as the front ones.
  const float rear = car().rearWheelRadius > 0 ? car().rearWheelRadius : car().wheelRadius;
  // A wheel centre one radius above the ground at y = 0 means that the tyre just touches it.
  EXPECT_NEAR(v.transform().find("wheelFL")->transform().position().y, car().wheelRadius, 0.03f)
      << "stands on the ground";
  EXPECT_NEAR(v.transform().find("wheelRR")->transform().position().y, rear, 0.03f) << "stands on the ground";
}

INSTANTIATE_TEST_SUITE_P(Vehicles, Prefabs, ::testing::Values("forklift", "truck"));

TEST_F(Driving, TheForkliftReachesAndHoldsItsTopSpeedAndTurnsUnderSteering) {
  load("forklift");
  runSeconds(engine, 0.5);
  Input::setControl("gas", 1);
  float fastest = 0;
  // The speed is sampled in each of the 600 frames, so a brief overshoot is caught even if the
  // vehicle has slowed down again by the end.
  for (int i = 0; i < 60 * 10; ++i) {
    runFrames(engine, 1);
    fastest = std::max(fastest, car().speed());
  }
  const float top = car().topSpeed;
  EXPECT_LE(fastest, top * 1.01f) << "never past the top speed";
  EXPECT_GE(car().speed(), top * 0.97f) << "and holds it";
  EXPECT_NEAR(heading(), 0.0f, 1.0f) << "straight ahead without steering";

  // Headings are read over short spans: a full lock turns the forklift round in a few seconds.
  Input::setControl("steerRight", 1);
  float before = heading();
  runSeconds(engine, 0.5);
  EXPECT_GT(heading(), before + 10.0f) << "steering right turns toward +x";
  runSeconds(engine, 3.0);
  EXPECT_GT(up(), 0.95f) << "without tipping over";
  Input::setControl("steerRight", 0);
  Input::setControl("steerLeft", 1);
  runSeconds(engine, 0.5);
  // The heading is read again half a second after the steering changes sides, so what is left of
  // the right turn does not count against the left one.
  before = heading();
  runSeconds(engine, 0.5);
  EXPECT_LT(heading(), before - 10.0f) << "and left the other way";
}

TEST_F(Driving, BoostRaisesTheTopSpeedAndTheHandbrakeStopsTheVehicle) {
  load("forklift");
  car().setTopSpeed(20);
  runSeconds(engine, 0.5);
  Input::setControl("gas", 1);
  Input::setControl("boost", 1);
  runSeconds(engine, 10.0);
  // With a top speed of 20 the boosted speed must pass 24, which ordinary driving cannot reach,
  // and stay within 1% of 20 times boostFactor.
  EXPECT_GT(car().speed(), 20.0f * 1.2f) << "past the plain top speed";
  EXPECT_LE(car().speed(), 20.0f * car().boostFactor * 1.01f);
  Input::setControl("gas", 0);
  Input::setControl("boost", 0);
  Input::setControl("handbrake", 1);
  runSeconds(engine, 3.0);
  EXPECT_LT(std::abs(car().speed()), 1.0f);
  EXPECT_GT(up(), 0.99f);
}

TEST_F(Driving, TheTruckClimbsAGentleSlopeAndHoldsStillOnItWithoutInput) {
  SceneObject& v = load("truck", 5.0f);
  runSeconds(engine, 2.0);
  Input::setControl("gas", 1);
  runSeconds(engine, 6.0);
  EXPECT_GT(v.transform().position().z, 20.0f) << "up the slope";
  EXPECT_GT(car().speed(), 30.0f);
  Input::setControl("gas", 0);
  Input::setControl("brake", 1);
  // Braking at a stop would reverse: let go once it is nearly still.
  for (int i = 0; i < 60 * 6 && car().speed() > 1.0f; ++i) runFrames(engine, 1);
  ASSERT_LT(std::abs(car().speed()), 2.0f);
  Input::setControl("brake", 0);
  // A second without any input lets the truck settle before its position is taken, so only a slow
  // roll can show up in the next 2 s.
  runSeconds(engine, 1.0);
  float z = v.transform().position().z;
  runSeconds(engine, 2.0);
  EXPECT_NEAR(v.transform().position().z, z, 0.1f) << "held by the brakes, not rolling back";
  EXPECT_EQ(car().wheelsOnGround(), 4);
}

TEST_F(Driving, WithModeTwoTheJoystickDrivesAndThePedalsDoNot) {
  load("forklift");
  OnScreenInput::setModeSource([] { return 2; });
  runSeconds(engine, 0.5);
  Input::setControl("gas", 1);
  runSeconds(engine, 1.5);
  EXPECT_LT(std::abs(car().speed()), 1.0f) << "pedals are not read outside mode 1";
  // The gas control stays at 1 for the rest of the test, so the reversing at the end also shows
  // that it is ignored.
  Input::setControl("Vertical", 1);
  runSeconds(engine, 2.0);
  EXPECT_GT(car().speed(), 10.0f);
  Input::setControl("Horizontal", 1);
  runSeconds(engine, 0.5);
  EXPECT_GT(heading(), 10.0f) << "the horizontal axis steers";
  Input::setControl("Vertical", -1);
  Input::setControl("Horizontal", 0);
  runSeconds(engine, 3.0);
  EXPECT_LT(car().speed(), 0.0f) << "pulling the stick back brakes, then reverses";
}

TEST_F(Driving, TheInputStepPassesControlsOnlyToControllablePlayerVehicles) {
  load("forklift");
  struct Case {
    bool controllable, computer;
    float expectSteer;
  };
  // The steering sources add up, with left counted as negative: 1 - 0.5 + 0.5 - 0.25 = 0.75.
  for (Case c : {Case{true, false, 0.75f}, Case{false, false, 0.0f}, Case{true, true, 0.0f}}) {
    car().controllable = c.controllable;
    car().computerDriven = c.computer;
    // Clears the steering left by the case before. Without this the 0.75 of the first case could
    // linger, and a 0 would not show that the input step had left the vehicle alone.
    car().setInput(0, 0, 0, false, false);
    Input::setControl("steerRight", 1);
    Input::setControl("steerLeft", 0.5f);
    Input::setControl("steeringWheel", 0.5f);
    Input::setControl("tilt", -0.25f);
    runFrames(engine, 1);
    EXPECT_FLOAT_EQ(car().steerInput, c.expectSteer) << c.controllable << c.computer;
  }
}

TEST_F(Driving, AVehicleDrivingThroughATriggerRaisesEntryThenExitWithTheRightTags) {
  // The zone is 2 deep around z = 25, so it reaches from 24 to 26 across the truck's path.
  load("truck", 0.0f, R"(, {"name": "zone", "tag": "start", "position": [0, 1, 25],
    "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [8, 2, 2]}}]})");
  auto& zoneLog = engine.find("zone")->addComponent<TagLog>();
  auto& truckLog = engine.find("player")->addComponent<TagLog>();
  runSeconds(engine, 0.5);
  Input::setControl("gas", 1);
  runSeconds(engine, 8.0);
  // Well past the zone's far side, so a missing exit below cannot be blamed on a truck that was
  // too slow to get through.
  ASSERT_GT(engine.find("player")->transform().position().z, 40.0f);
  // One entry and one exit in all: the whole vehicle counts as a single visitor, however long it
  // takes to pass.
  EXPECT_EQ(zoneLog.heard, (Strings{"enter:Player", "exit:Player"}));
  EXPECT_EQ(truckLog.heard, (Strings{"enter:start", "exit:start"}));
}

TEST_F(Driving, AVehicleMadeKinematicStopsDeadAndResumesWhenMadeDynamic) {
  SceneObject& v = load("truck");
  runSeconds(engine, 0.5);
  Input::setControl("gas", 1);
  runSeconds(engine, 4.0);
  ASSERT_GT(car().speed(), 20.0f);
  auto& rb = *v.getComponent<Rigidbody>();
  rb.setKinematic(true);
  runFrames(engine, 1);
  // Taken one frame after the switch, and compared exactly: a kinematic body must not drift at
  // all, even with the gas held.
  glm::vec3 held = v.transform().position();
  runSeconds(engine, 1.0);
  EXPECT_EQ(v.transform().position(), held) << "frozen where it was";
  EXPECT_EQ(rb.velocity(), glm::vec3(0.0f));
  rb.setKinematic(false);
  runSeconds(engine, 2.0);
  EXPECT_GT(car().speed(), 10.0f) << "drives on with the gas still held";
  EXPECT_GT(v.transform().position().z, held.z + 5.0f);
  EXPECT_GT(up(), 0.99f);
}

TEST_F(Driving, PausingWithTheBodyKinematicStopsTheVehicleDeadForTheResume) {
  SceneObject& v = load("truck");
  runSeconds(engine, 0.5);
  Input::setControl("gas", 1);
  runSeconds(engine, 3.0);
  ASSERT_GT(car().speed(), 20.0f);
  Input::setControl("gas", 0);
  // Pause: kinematic, then no ticks at all while the time scale is 0.
  v.getComponent<Rigidbody>()->setKinematic(true);
  engine.setTimeScale(0);
  runFrames(engine, 30);
  v.getComponent<Rigidbody>()->setKinematic(false);
  engine.setTimeScale(1);
  glm::vec3 resumed = v.transform().position();
  runFrames(engine, 6);
  // Six frames are 0.1 s, so an average of only 0.5 units a second would already break this limit.
  EXPECT_LT(glm::length(v.transform().position() - resumed), 0.05f) << "it starts again from rest";
}

TEST_F(Driving, ALoadRestingOnTheForksRidesAlongWhenTheCarriageLiftsAndTheForkliftDrives) {
  SceneObject& v = load("forklift");
  runSeconds(engine, 1.0);
  SceneObject& forks = *v.transform().find("mast/carriage");
  // The crate is 0.5 high, so with its centre 0.3 above the carriage origin its underside starts
  // 0.05 above it and drops onto the forks.
  glm::vec3 top = forks.transform().position() + forks.transform().up() * 0.3f + forks.transform().forward() * 0.6f;
  SceneObject& crate = engine.createObject("crate");
  crate.transform().setPosition(top);
  crate.transform().setRotation(v.transform().rotation());
  crate.addComponent<BoxCollider>().size = {0.8f, 0.5f, 0.8f};
  crate.addComponent<Rigidbody>().mass = 20;
  runSeconds(engine, 1.0);
  // Measured in the carriage's own space, where lifting and driving cancel out and only slipping
  // of the crate remains.
  auto offset = [&] { return forks.transform().inverseTransformPoint(crate.transform().position()); };
  glm::vec3 resting = offset();
  // Lift by a fixed step a frame, as the mast control does, then drive off.
  for (int i = 0; i < 40; ++i) {
    glm::vec3 p = forks.transform().localPosition();
    forks.transform().setLocalPosition(p + glm::vec3(0, 0.03f, 0));
    runFrames(engine, 1);
  }
  Input::setControl("gas", 0.5f);
  runSeconds(engine, 3.0);
  Input::setControl("gas", 0);
  runSeconds(engine, 2.0);
  EXPECT_GT(v.transform().position().z, 5.0f);
  EXPECT_GT(crate.transform().position().y, 1.0f) << "lifted with the carriage";
  EXPECT_LT(glm::length(offset() - resting), 0.25f) << "still on the forks";
}

TEST_F(Driving, TheChaseCameraSitsBehindAndAboveItsTargetAndHoldsStillWhilePaused) {
  SceneObject& v = load("truck");
  SceneObject& cam = engine.createObject("mainCam");
  auto& chase = cam.addComponent<VehicleCamera>();
  chase.target = Ref<SceneObject>(&v);
  chase.height = 5.5f;
  chase.distance = 20.0f;
  runFrames(engine, 1);
  // The truck still faces +z here, so behind it is simply -z.
  glm::vec3 expect = v.transform().position() + glm::vec3(0, 5.5f, -20.0f);
  EXPECT_LT(glm::length(cam.transform().position() - expect), 0.01f) << "a new target is met at once";
  EXPECT_GT(glm::dot(cam.transform().forward(), glm::vec3(0, 0, 1)), 0.9f) << "looking at the truck";

  Input::setControl("gas", 1);
  runSeconds(engine, 3.0);
  glm::vec3 behind = v.transform().position() - v.transform().forward() * 20.0f;
  // Only x and z are compared; the camera's height is left out.
  EXPECT_LT(glm::length(glm::vec2(cam.transform().position().x, cam.transform().position().z) -
                        glm::vec2(behind.x, behind.z)),
            6.0f)
      << "following with some lag";
  engine.setTimeScale(0);
  // The position is read after the time scale is set but before the frames run, so any movement
  // during the pause breaks the exact comparison.
  glm::vec3 paused = cam.transform().position();
  runFrames(engine, 10);
  EXPECT_EQ(cam.transform().position(), paused);
}

}  // namespace
}  // namespace ys::test
