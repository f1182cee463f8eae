/*
 * Drives each widget through the fixture's mouse and checks what comes out: the operations the
 * receiver hears, in order, and the values left in Input's controls and axes. Positions are given
 * as canvas points and turned into pointer pixels by px(). Each mouse() or moveMouse() call runs
 * one frame, so a drag is a press, some moves and a release in separate frames, and expected
 * values depend on how many frames have run.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/hold_button.h"
#include "platform/ui/joystick.h"
#include "platform/ui/slider.h"
#include "platform/ui/steering_wheel.h"
#include "platform/ui/ui_fixture.h"

namespace ys::test {
namespace {

using Heard = std::vector<std::string>;

TEST_F(UiTest, ButtonPressFiresItsBindingsInOrderOnlyWhenItCanBeClicked) {
  SceneObject& panel = place("panel", {640, 360}, {400, 400});
  SceneObject& o = place("play", {100, 100}, {100, 50}, &panel);
  auto& b = o.addComponent<Button>();
  b.onClick = {bind("pick", 3), bind("clicked")};

  EXPECT_TRUE(b.press());
  EXPECT_EQ(receiver->heard, (Heard{"pick 3", "clicked"}));

  // Each case spoils one condition, tries both press() and a real click, then mends it, so the
  // next case tests its own condition alone.
  struct Case {
    const char* why;
    std::function<void()> spoil, mend;
  };
  std::vector<Case> cases = {
      {"parent hidden", [&] { panel.setActive(false); }, [&] { panel.setActive(true); }},
      {"component disabled", [&] { b.setEnabled(false); }, [&] { b.setEnabled(true); }},
      {"not interactable", [&] { b.interactable = false; }, [&] { b.interactable = true; }},
  };
  for (auto& c : cases) {
    receiver->heard.clear();
    c.spoil();
    EXPECT_FALSE(b.press()) << c.why;
    // The button is placed from the panel's bottom-left corner: the centre 640 less half the width
    // 200 gives 440, plus 100 is 540. In the same way y is 360 - 200 + 100 = 260.
    mouse(px({640 - 200 + 100, 360 - 200 + 100}), true);
    mouse(px({640 - 200 + 100, 360 - 200 + 100}), false);
    EXPECT_TRUE(receiver->heard.empty()) << c.why;
    c.mend();
  }
}

TEST_F(UiTest, ABindingToADestroyedTargetIsLoggedAndTheRestStillRun) {
  LogCapture log;
  auto& other = engine.createObject("other").addComponent<Receiver>();
  auto& b = place("b", {100, 100}, {50, 50}).addComponent<Button>();
  OpBinding gone;
  gone.target = Ref<Component>(&other);
  gone.op = other.typeInfo()->op("clicked");
  b.onClick = {gone, bind("clicked")};
  // The frame after destroy() lets the destruction take effect before the press, so the binding's
  // target is empty by then.
  engine.destroy(other.gameObject());
  runFrames(engine, 1);
  // A binding that cannot run does not make press() return false.
  EXPECT_TRUE(b.press());
  EXPECT_EQ(receiver->heard, (Heard{"clicked"}));
  EXPECT_TRUE(log.hasError("clicked")) << "the empty target is reported";
}

TEST_F(UiTest, SliderEventsCarryTheValue) {
  auto& s = place("lift", {200, 100}, {200, 40}).addComponent<Slider>();
  s.minValue = -1.0f;
  s.maxValue = 1.0f;
  s.onValueChanged = {bind("value")};
  s.onPress = {bind("pressed")};
  // A release snaps the slider back to rest through its own operation.
  OpBinding snap;
  snap.target = Ref<Component>(&s);
  snap.op = s.typeInfo()->op("setValue");
  snap.arg = 0.0f;
  s.onRelease = {bind("released"), snap};

  // Three calls but two events: 0.5 is heard once, and 7 is heard as the maximum, 1.
  s.setValue(0.5f);
  s.setValue(0.5f);  // unchanged: no event
  s.setValue(7.0f);  // clamped
  EXPECT_EQ(receiver->heard, (Heard{"value 0.500000", "value 1.000000"}));
  EXPECT_FLOAT_EQ(s.normalizedValue(), 1.0f);

  // The slider spans x 100..300: pressing at 150 is -0.5, dragging to 250 is 0.5.
  receiver->heard.clear();
  mouse(px({150, 100}), true);
  moveMouse(px({250, 100}));
  // The release adds no value event of its own, since the mouse has not moved from 250. The last
  // event comes from snap, which runs after released because bindings run in list order.
  mouse(px({250, 100}), false);
  EXPECT_EQ(receiver->heard, (Heard{"pressed", "value -0.500000", "value 0.500000", "released", "value 0.000000"}));
  EXPECT_EQ(s.value, 0.0f);
}

TEST_F(UiTest, SliderWithWholeNumbersAndAnIntBinding) {
  auto& s = place("s", {200, 100}, {200, 40}).addComponent<Slider>();
  s.maxValue = 8.0f;
  s.wholeNumbers = true;
  s.onValueChanged = {bind("pick")};
  // 2.6 is rounded to 3 before the event, and pick, which takes an int, receives that value
  // because the binding has no argument of its own.
  s.setValue(2.6f);
  EXPECT_EQ(s.value, 3.0f);
  EXPECT_EQ(receiver->heard, (Heard{"pick 3"}));
}

TEST_F(UiTest, HoldButtonSetsItsControlWhileHeldAndClearsItAfter) {
  SceneObject& o = place("gas", {100, 100}, {80, 80});
  auto& h = o.addComponent<HoldButton>();
  h.control = "gas";
  h.onPress = {bind("pressed")};
  h.onRelease = {bind("released")};

  mouse(px({100, 100}), true);
  EXPECT_EQ(Input::control("gas"), 1.0f);
  mouse(px({400, 400}), false);  // let go away from it: still a release
  EXPECT_EQ(Input::control("gas"), 0.0f);
  EXPECT_EQ(receiver->heard, (Heard{"pressed", "released"}));

  // Hidden while held: the pedal must not stay pressed.
  receiver->heard.clear();
  h.value = 0.75f;
  mouse(px({100, 100}), true);
  EXPECT_EQ(Input::control("gas"), 0.75f);
  // No frame runs between hiding the button and the checks, so hiding must clear the control and
  // fire onRelease at once.
  o.setActive(false);
  EXPECT_EQ(Input::control("gas"), 0.0f);
  EXPECT_EQ(receiver->heard, (Heard{"pressed", "released"}));
  mouse(px({100, 100}), false);
  EXPECT_EQ(receiver->heard.size(), 2u) << "the later release reaches nothing";
}

TEST_F(UiTest, JoystickSetsItsAxesFromTheKnobAndResetsThemOnRelease) {
  auto& j = place("stick", {200, 200}, {200, 200}).addComponent<Joystick>();
  // The stick is 200 wide, so its radius is 100, and 50 to the right of the centre gives 0.5.
  mouse(px({250, 200}), true);  // half way right
  EXPECT_NEAR(Input::getAxis("Horizontal"), 0.5f, 1e-5f);
  EXPECT_NEAR(Input::getAxis("Vertical"), 0.0f, 1e-5f);
  moveMouse(px({200, 500}));  // far above: kept on the rim, up is positive
  EXPECT_NEAR(Input::getAxis("Horizontal"), 0.0f, 1e-5f);
  EXPECT_NEAR(Input::getAxis("Vertical"), 1.0f, 1e-5f);
  // The knob stops at the rim, 200 + 100 = 300 on the canvas, although the mouse is at 500.
  EXPECT_NEAR(j.knobScreenPosition().y, px({200, 300}).y, 1e-3f);
  mouse(px({200, 500}), false);
  EXPECT_EQ(Input::getAxis("Horizontal"), 0.0f);
  EXPECT_EQ(Input::getAxis("Vertical"), 0.0f);

  j.horizontalAxis = "turn";
  j.deadZone = 0.2f;
  mouse(px({210, 200}), true);  // 0.1 from the centre: inside the dead zone
  EXPECT_EQ(Input::control("turn"), 0.0f);
  // 60 to the left is -0.6: beyond the dead zone the value is the plain offset, not rescaled to
  // start from 0 at its edge.
  moveMouse(px({140, 200}));
  EXPECT_NEAR(Input::control("turn"), -0.6f, 1e-5f);
}

TEST_F(UiTest, SteeringWheelTurnsWithTheDragAndComesBackWhenLetGo) {
  auto& w = place("wheel", {300, 300}, {200, 200}).addComponent<SteeringWheel>();
  w.maxAngle = 180.0f;
  w.returnSpeed = 60.0f * 90.0f;  // 90 degrees a frame
  mouse(px({300, 400}), true);    // grab at the top
  moveMouse(px({400, 300}));      // a quarter turn clockwise
  EXPECT_NEAR(w.angle(), 90.0f, 1e-3f);
  // The control is the angle as a share of maxAngle: 90 / 180 = 0.5.
  EXPECT_NEAR(Input::control("steeringWheel"), 0.5f, 1e-5f);
  // Further round past the bottom and back up the left: capped at the limit, not wrapped.
  for (glm::vec2 p : {glm::vec2{300, 200}, glm::vec2{200, 300}, glm::vec2{300, 400}}) moveMouse(px(p));
  EXPECT_NEAR(w.angle(), 180.0f, 1e-3f);
  // The frame of the release already turns the wheel back, from 180 to 90, which leaves the
  // control at 0.5. The next frame brings it to 0, and the others show that it stays there.
  mouse(px({300, 400}), false);
  EXPECT_NEAR(Input::control("steeringWheel"), 0.5f, 1e-5f) << "one frame of return";
  runFrames(engine, 3);
  EXPECT_EQ(w.angle(), 0.0f);
  EXPECT_EQ(Input::control("steeringWheel"), 0.0f);
}

}  // namespace
}  // namespace ys::test
