/*
 * Drives the UI with mouse, touch and scripted taps and checks which control reacts. Buttons send
 * "pick" with their number to the fixture's receiver, whose heard list records the clicks; a
 * HoldButton instead sets a named control value that is read back through Input. Tests that call
 * Input directly run a frame before they check the result. Where controls overlap, the one drawn
 * last takes the pointer, unless it is made to let it through.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/hold_button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_fixture.h"

namespace ys::test {
namespace {

using Heard = std::vector<std::string>;

class Pointer : public UiTest {
 protected:
  Button& button(const std::string& name, glm::vec2 at, int pick, SceneObject* parent = nullptr) {
    // The button is 100 units square, so one at (100, 100) covers 50 to 150 both ways; the tests
    // choose overlapping or separate positions by that.
    auto& b = place(name, at, {100, 100}, parent).addComponent<Button>();
    b.onClick = {bind("pick", pick)};
    return b;
  }
};

TEST_F(Pointer, AClickIsAPressAndReleaseOnTheSameButton) {
  button("a", {100, 100}, 1);
  button("b", {300, 100}, 2);

  mouse(px({100, 100}), true);
  EXPECT_TRUE(receiver->heard.empty()) << "a press alone is no click";
  moveMouse(px({300, 100}));
  moveMouse(px({110, 90}));  // dragged away and back
  mouse(px({110, 90}), false);
  EXPECT_EQ(receiver->heard, (Heard{"pick 1"}));

  receiver->heard.clear();
  mouse(px({100, 100}), true);
  mouse(px({300, 100}), false);  // released over the other button
  EXPECT_TRUE(receiver->heard.empty());

  // Down and up between two frames still click, in the frame that follows.
  Input::setPointer(px({300, 100}));
  // Both changes arrive before a frame runs, so the button is already up when the UI looks. The
  // click depends on the press being remembered, not on the current state alone.
  Input::setMouseButton(0, true);
  Input::setMouseButton(0, false);
  runFrames(engine, 1);
  EXPECT_EQ(receiver->heard, (Heard{"pick 2"}));
}

TEST_F(Pointer, TheTopmostCanvasAndTheLaterDrawnObjectTakeThePress) {
  // Created first but sorted on top.
  SceneObject& top = engine.createObject("Top");
  top.addComponent<Canvas>().sortOrder = 5;
  button("under", {100, 100}, 1);
  button("over", {100, 100}, 2, &top);
  mouse(px({100, 100}), true);
  mouse(px({100, 100}), false);
  EXPECT_EQ(receiver->heard, (Heard{"pick 2"}));

  auto& ui = engine.system<UiSystem>();
  auto order = ui.canvases();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(&order[1]->gameObject(), &top) << "drawn last, over the other";

  // Within one canvas, a later sibling is drawn over an earlier one.
  receiver->heard.clear();
  top.setActive(false);
  // This one covers x 70 to 170 and "under" covers 50 to 150, so the press at 110 lies on both.
  button("later", {120, 100}, 3);
  mouse(px({110, 100}), true);
  mouse(px({110, 100}), false);
  EXPECT_EQ(receiver->heard, (Heard{"pick 3"}));
}

TEST_F(Pointer, PanelsStopThePointerButLabelsPassItToTheirButton) {
  Button& b = button("b", {100, 100}, 1);
  auto& label = engine.createObject("label", &b.gameObject()).addComponent<Text>();
  label.text = "Play";
  mouse(px({100, 100}), true);
  mouse(px({100, 100}), false);
  EXPECT_EQ(receiver->heard, (Heard{"pick 1"})) << "the label is part of its button";

  receiver->heard.clear();
  SceneObject& panel = place("pausePanel", {100, 100}, {400, 400});
  panel.addComponent<Image>();
  mouse(px({100, 100}), true);
  mouse(px({100, 100}), false);
  EXPECT_TRUE(receiver->heard.empty()) << "the panel covers the button";

  // The panel now lets the pointer through, so the blocker alone stands before the first button,
  // which could still be clicked.
  panel.getComponent<Image>()->raycastTarget = false;
  Button& blocker = button("blocker", {100, 100}, 9);
  blocker.interactable = false;
  mouse(px({100, 100}), true);
  mouse(px({100, 100}), false);
  EXPECT_TRUE(receiver->heard.empty()) << "a button that cannot be clicked still covers what is under it";
  EXPECT_EQ(engine.system<UiSystem>().widgetAt(px({100, 100})), &blocker);
}

TEST_F(Pointer, AScriptedTapTakesTheFingersPathInTheNextInputPhase) {
  LogCapture log;
  auto& ui = engine.system<UiSystem>();
  Button& b = button("b", {100, 100}, 1);
  ui.tap(b, "tap 1");
  EXPECT_TRUE(receiver->heard.empty()) << "nothing before the input phase";
  runFrames(engine, 1);
  EXPECT_EQ(receiver->heard, (Heard{"pick 1"}));

  // A finger pressing the button holds it: the tap's press is refused like a second finger's.
  receiver->heard.clear();
  Input::touchDown(0, px({100, 100}));
  ui.tap(b, "tap 2");
  runFrames(engine, 1);
  EXPECT_TRUE(receiver->heard.empty());
  Input::touchUp(0, px({100, 100}));
  runFrames(engine, 1);
  EXPECT_EQ(receiver->heard, (Heard{"pick 1"})) << "the finger's own click";

  // What covers the button, or its being hidden or not interactable, is said by name.
  receiver->heard.clear();
  SceneObject& panel = place("panel", {100, 100}, {400, 400});
  panel.addComponent<Image>();
  // Each of these taps gets its own frame while its one obstacle is in place, because the tap is
  // carried out in the input phase and not when tap() is called.
  ui.tap(b, "tap 3");
  runFrames(engine, 1);
  panel.setActive(false);
  b.interactable = false;
  ui.tap(b, "tap 4");
  runFrames(engine, 1);
  b.interactable = true;
  b.gameObject().setActive(false);
  ui.tap(b, "tap 5");
  runFrames(engine, 1);
  EXPECT_TRUE(receiver->heard.empty());
  // Just these three lines are expected: neither the tap that clicked nor the one refused because
  // of the finger adds to infos().
  EXPECT_EQ(log.infos(), (std::vector<std::string>{"tap 3 did nothing (something covers it)",
                                                   "tap 4 did nothing (hidden or not interactable)",
                                                   "tap 5 did nothing (hidden or not interactable)"}));
}

TEST_F(Pointer, TwoFingersHoldTwoControlsAtOnce) {
  auto& gas = place("gas", {100, 100}, {80, 80}).addComponent<HoldButton>();
  gas.control = "gas";
  auto& right = place("right", {400, 100}, {80, 80}).addComponent<HoldButton>();
  right.control = "steerRight";

  Input::touchDown(0, px({100, 100}));
  Input::touchDown(1, px({400, 100}));
  runFrames(engine, 1);
  EXPECT_EQ(Input::control("gas"), 1.0f);
  EXPECT_EQ(Input::control("steerRight"), 1.0f);

  // (420, 110) is still on the control, which spans 360 to 440 across, so the lift ends the hold
  // and not the move.
  Input::touchMove(1, px({420, 110}));
  Input::touchUp(1, px({420, 110}));
  runFrames(engine, 1);
  EXPECT_EQ(Input::control("gas"), 1.0f);
  EXPECT_EQ(Input::control("steerRight"), 0.0f);

  // A second finger on a held control changes nothing; the first finger's lift ends it.
  Input::touchDown(2, px({100, 100}));
  runFrames(engine, 1);
  EXPECT_EQ(gas.heldBy(), 0);
  // Finger 2 is still down here, yet the control drops to 0: a hold is not passed on to another
  // finger.
  Input::touchUp(0, px({100, 100}));
  runFrames(engine, 1);
  EXPECT_EQ(Input::control("gas"), 0.0f);
}

TEST_F(Pointer, DrawOrderListsShownObjectsParentsFirst) {
  SceneObject& a = place("a", {100, 100}, {10, 10});
  SceneObject& a1 = place("a1", {0, 0}, {5, 5}, &a);
  SceneObject& b = place("b", {200, 100}, {10, 10});
  SceneObject& hidden = place("hidden", {300, 100}, {10, 10});
  hidden.setActive(false);
  // The canvas itself comes first, then each object with its children before the next sibling, so
  // a1 stands between a and b. The hidden object is left out.
  EXPECT_EQ(engine.system<UiSystem>().drawOrder(), (std::vector<SceneObject*>{canvas, &a, &a1, &b}));
}

}  // namespace
}  // namespace ys::test
