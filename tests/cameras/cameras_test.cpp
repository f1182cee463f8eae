/*
 * Drives the camera components with chosen frame lengths and simulated input, then compares the
 * resulting transforms, angles and label text with values worked out by hand. Tests set a
 * component's public fields, run a frame so that it acts on them, and read the outcome. The input
 * state is static and shared by the whole process, so the fixture resets it around each test that
 * uses it.
 */
#include <gtest/gtest.h>

#include "cameras/camera_movement.h"
#include "cameras/my_look_at.h"
#include "cameras/orbit_cam.h"
#include "cameras/smooth_follow_c_sharp.h"
#include "cameras/smooth_mouse_look.h"
#include "platform/input/input.h"
#include "support/test_support.h"

namespace ys {
namespace {

class Cameras : public ::testing::Test {
 protected:
  void SetUp() override { Input::reset(); }
  void TearDown() override { Input::reset(); }
  Engine engine;
};

// An angle is brought back by a single turn before clamping. So -400 becomes -40 and is clamped to
// -20, 400 becomes 40, and 800 only comes down to 440, which is clamped to 360. Both classes have
// their own ClampAngle and must agree.
TEST(ClampAngle, WrapsOnceEachWayThenClamps) {
  struct Case {
    float angle, min, max, expected;
  };
  for (Case c : {Case{-400, -20, 80, -20}, Case{400, -20, 80, 40}, Case{800, -360, 360, 360}, Case{30, -20, 80, 30},
                 Case{-370, -360, 360, -10}}) {
    EXPECT_FLOAT_EQ(OrbitCam::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
    EXPECT_FLOAT_EQ(SmoothMouseLook::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
  }
}

TEST_F(Cameras, OrbitCamKeepsItsOffsetFromAMovingTarget) {
  SceneObject& target = engine.createObject("target");
  SceneObject& cam = engine.createObject("cam");
  cam.transform().setEulerAngles({30, 45, 0});
  auto& orbit = cam.addComponent<OrbitCam>();
  orbit.target = Ref<SceneObject>(&target);
  orbit.distance = 5;
  test::runFrames(engine, 1);
  glm::vec3 offset = cam.transform().position() - target.transform().position();
  glm::quat rot = cam.transform().rotation();
  EXPECT_NEAR(glm::length(offset), 5.0f, 1e-4);
  for (int i = 0; i < 10; ++i) {
    target.transform().translate({0.5f, 0, 0.25f}, true);
    test::runFrames(engine, 1);
  }
  glm::vec3 after = cam.transform().position() - target.transform().position();
  EXPECT_NEAR(glm::length(after - offset), 0.0f, 1e-4);
  // A quaternion and its negation describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(rot, cam.transform().rotation())), 1.0f, 1e-5);
  EXPECT_NEAR(
      glm::length(cam.transform().position() + cam.transform().forward() * 5.0f - target.transform().position()), 0.0f,
      1e-3)
      << "it looks at the target along its own forward axis";
}

// The share of velocity lost grows with the frame length: 0.1 s takes 10 down to 8, a loss of one
// fifth, and 0.5 s removes all of it. Long frames must end at zero and not reverse the spin.
TEST_F(Cameras, OrbitCamVelocityDiesAwayWithFrameDelta) {
  SceneObject& target = engine.createObject("target");
  SceneObject& cam = engine.createObject("cam");
  auto& orbit = cam.addComponent<OrbitCam>();
  orbit.target = Ref<SceneObject>(&target);
  engine.frame(0.1);
  orbit.velocityX = 10;
  engine.frame(0.1);
  EXPECT_NEAR(orbit.velocityX, 8.0f, 1e-4);
  orbit.velocityX = 10;
  engine.frame(0.5);
  EXPECT_FLOAT_EQ(orbit.velocityX, 0.0f);

  // A pitch of -10 reads back as 350, which is still within one turn, so it is not wrapped to -10
  // but clamped down to the upper limit of 80.
  SceneObject& tilted = engine.createObject("tilted");
  tilted.transform().setEulerAngles({-10, 0, 0});  // 350 in the 0..360 range
  auto& o2 = tilted.addComponent<OrbitCam>();
  o2.target = Ref<SceneObject>(&target);
  engine.frame(0.1);
  EXPECT_FLOAT_EQ(o2.rotationXAxis, 80.0f) << "a camera tilted up starts clamped to the highest pitch";
}

TEST_F(Cameras, SmoothFollowSwingsTheShorterWayAround) {
  SceneObject& target = engine.createObject("target");
  SceneObject& cam = engine.createObject("cam");
  auto& follow = cam.addComponent<SmoothFollowCSharp>();
  follow.target = Ref<SceneObject>(&target);
  follow.rotationDamping = 3;
  target.transform().setEulerAngles({0, 170, 0});
  // The follow is damped, so it needs many frames to settle before the height of 5 and the flat
  // distance of 10 can be checked closely. The single frame after the turn then catches the camera
  // partway round.
  test::runFrames(engine, 600);
  EXPECT_NEAR(cam.transform().position().y, 5.0f, 1e-3);
  glm::vec3 flat = target.transform().position() - cam.transform().position();
  EXPECT_NEAR(std::sqrt(flat.x * flat.x + flat.z * flat.z), 10.0f, 1e-2);
  target.transform().setEulerAngles({0, 190, 0});  // 20 degrees further, across 180
  engine.frame(1.0 / 60.0);
  float yaw = cam.transform().eulerAngles().y;
  EXPECT_GT(yaw, 170.0f);
  EXPECT_LT(yaw, 190.0f) << "it turns the 20 degrees, not the 340";
}

// Half a second moves the camera a full unit on both axes, so the diagonal is not scaled down to
// the length of a single-axis move.
TEST_F(Cameras, CameraMovementMovesOnWorldAxesAndTurnsOnlyWhileDragging) {
  SceneObject& cam = engine.createObject("cam");
  auto& move = cam.addComponent<CameraMovement>();
  test::runFrames(engine, 1);
  Input::pressKey("Right");
  Input::pressKey("Up");
  engine.frame(0.5);
  glm::vec3 p = cam.transform().position();
  EXPECT_NEAR(p.x, 1.0f, 1e-4);
  EXPECT_NEAR(p.z, 1.0f, 1e-4) << "two arrows held move it diagonally";
  Input::releaseKey("Right");
  Input::releaseKey("Up");
  Input::addAxisDelta("Mouse X", 3);
  engine.frame(0.5);
  EXPECT_FLOAT_EQ(move.rotationX, 0.0f) << "mouse motion without the button changes nothing";
  Input::setMouseButton(0, true);
  // The 3 units moved while the button was up must not be saved for the drag: only this new unit
  // counts and gives 10 degrees. The vertical motion is ten times as large, enough to run into the
  // limit of 45.
  Input::addAxisDelta("Mouse X", 1);
  Input::addAxisDelta("Mouse Y", 10);
  engine.frame(0.1);
  EXPECT_NEAR(move.rotationX, 10.0f, 1e-4);
  EXPECT_NEAR(move.rotationY, 45.0f, 1e-4) << "pitch is clamped";
}

TEST_F(Cameras, MyLookAtShowsTheRoundedDistanceAndHidesOnArrival) {
  SceneObject& target = engine.createObject("zone");
  SceneObject& arrow = engine.createObject("arrow");
  SceneObject& label = engine.createObject("distTxt");
  auto& text = label.addComponent<Text>();
  auto& look = arrow.addComponent<MyLookAt>();
  look.target = Ref<SceneObject>(&target);
  look.distTxt = Ref<Text>(&text);
  struct Case {
    float z;
    const char* shown;  // nullptr: hidden
  };
  // The arrow sits at the origin, so z is the distance. Halves round to the even number: 2.5 shows
  // 2 and 3.5 shows 4. Hiding goes by the unrounded distance, since 2.01 also shows 2 but stays
  // visible while 2.0 hides the arrow.
  for (Case c : {Case{124.6f, "Targets: 125 M"}, Case{2.5f, "Targets: 2 M"}, Case{3.5f, "Targets: 4 M"},
                 Case{2.01f, "Targets: 2 M"}, Case{2.0f, nullptr}}) {
    arrow.setActive(true);
    target.transform().setPosition({0, 0, c.z});
    test::runFrames(engine, 1);
    if (c.shown) {
      EXPECT_TRUE(arrow.activeSelf()) << c.z;
      EXPECT_EQ(text.text, c.shown) << c.z;
    } else {
      EXPECT_FALSE(arrow.activeSelf()) << c.z;
    }
  }
}

TEST_F(Cameras, MyLookAtWithoutATargetStopsThatFrameWithAnError) {
  test::LogCapture logs;
  engine.createObject("arrow").addComponent<MyLookAt>();
  test::runFrames(engine, 2);
  // Two frames give two errors: the failure ends that frame's update but does not switch the
  // component off.
  EXPECT_EQ(logs.countErrors("MyLookAt on 'arrow': onLateUpdate stopped: empty reference to SceneObject"), 2u);
}

TEST_F(Cameras, SmoothMouseLookTurnsFromItsStartOrientationWithinLimits) {
  SceneObject& o = engine.createObject("head");
  o.transform().setLocalEulerAngles({0, 90, 0});
  auto& look = o.addComponent<SmoothMouseLook>();
  // The angles add to the starting orientation: yaw 90 + 30 = 120. The pitch of 100 is clamped to
  // 60 and, because looking up is a negative x angle, reads back as 360 - 60 = 300.
  look.rotationX = 30;
  look.rotationY = 100;
  test::runFrames(engine, 1);
  EXPECT_FLOAT_EQ(look.rotationY, 60.0f);
  glm::vec3 e = o.transform().localEulerAngles();
  EXPECT_NEAR(e.y, 120.0f, 1e-3);
  EXPECT_NEAR(e.x, 300.0f, 1e-3) << "positive pitch looks up";
}

}  // namespace
}  // namespace ys
