/*
 * Feeds raw key, mouse, touch and control events to the global input state and checks what a game
 * would read from it. Events arrive between frames and become visible when the next frame opens.
 * Down and up marks, axis deltas and pointer events last for that one frame, while held keys, the
 * pointer position and resting fingers carry on. An engine is made before any event is sent, and a
 * new one starts with the state cleared.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include "platform/input/input_system.h"
#include "platform/ui/ui_system.h"
#include "support/test_support.h"

namespace ys::test {
namespace {

// The fields stand in the order held, down, up. The defaulted comparison lets one EXPECT_EQ check
// all three at once.
struct Seen {
  bool held, down, up;
  bool operator==(const Seen&) const = default;
};
Seen seen(const char* key) { return {Input::getKey(key), Input::getKeyDown(key), Input::getKeyUp(key)}; }

TEST(Input, KeyDownAndUpLastOneFrame) {
  Engine engine;
  // No InputSystem was asked for; the press itself brings one into the running engine.
  Input::pressKey("Back");
  EXPECT_NE(engine.findSystem<InputSystem>(), nullptr) << "input delivered to an engine opens its frames";
  EXPECT_EQ(seen("Back"), (Seen{false, false, false})) << "nothing before the frame";
  runFrames(engine, 1);
  EXPECT_EQ(seen("Back"), (Seen{true, true, false}));
  Input::pressKey("Back");  // key repeat while held
  // The repeat must not count as a new press, so down is false while held stays true.
  runFrames(engine, 1);
  EXPECT_EQ(seen("Back"), (Seen{true, false, false}));
  Input::releaseKey("Back");
  runFrames(engine, 1);
  EXPECT_EQ(seen("Back"), (Seen{false, false, true}));
  runFrames(engine, 1);
  EXPECT_EQ(seen("Back"), (Seen{false, false, false}));

  // Pressed and released between two frames (the script's `key`): both show in one frame.
  Input::pressKey("Space");
  Input::releaseKey("Space");
  runFrames(engine, 1);
  // The key is already up by now, but held still reads true for this frame, so code that only
  // polls getKey() sees the tap too.
  EXPECT_EQ(seen("Space"), (Seen{true, true, true}));
  runFrames(engine, 1);
  EXPECT_EQ(seen("Space"), (Seen{false, false, false}));
}

TEST(Input, TheFrameOpensOnceWhenTheUiRunsToo) {
  Engine engine;
  // With both systems present the frame must still open once. A second opening would age the fresh
  // press, and its down mark would be gone before the game could read it.
  engine.system<UiSystem>();
  engine.system<InputSystem>();
  Input::pressKey("A");
  Input::setMouseButton(0, true);
  runFrames(engine, 1);
  EXPECT_TRUE(Input::getKeyDown("A"));
  EXPECT_TRUE(Input::mouseButtonDown(0));
  EXPECT_TRUE(Input::mouseButton(0));
  runFrames(engine, 1);
  EXPECT_FALSE(Input::mouseButtonDown(0));
  EXPECT_TRUE(Input::mouseButton(0));
}

TEST(Input, MouseAxesAndPointerEventsAreThisFramesOnly) {
  Engine engine;
  // Deltas within a frame add up: 2.0 + 1.5 = 3.5, which a float holds exactly, so the test can
  // compare for equality.
  Input::addAxisDelta("Mouse X", 2.0f);
  Input::addAxisDelta("Mouse X", 1.5f);
  Input::setPointer({10, 20});
  Input::setPointer({10, 20});  // no motion, no event
  runFrames(engine, 1);
  EXPECT_EQ(Input::getAxis("Mouse X"), 3.5f);
  EXPECT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.0f);
  EXPECT_EQ(Input::pointer(), glm::vec2(10, 20));
  EXPECT_EQ(Input::pointerEvents().size(), 1u);
  runFrames(engine, 1);
  EXPECT_EQ(Input::getAxis("Mouse X"), 0.0f);
  EXPECT_TRUE(Input::pointerEvents().empty());
  EXPECT_EQ(Input::pointer(), glm::vec2(10, 20)) << "the pointer stays where it was";
}

TEST(Input, TouchesBeginMoveAndEndAcrossFrames) {
  Engine engine;
  // The ids are the caller's own and are not indexes. The list keeps the order of arrival, so
  // finger 3 is entry 0 and finger 7 is entry 1.
  Input::touchDown(3, {5, 5});
  Input::touchDown(7, {50, 50});
  runFrames(engine, 1);
  ASSERT_EQ(Input::touches().size(), 2u);
  EXPECT_TRUE(Input::touches()[0].began);
  Input::touchMove(3, {6, 8});
  Input::touchUp(7, {51, 50});
  runFrames(engine, 1);
  ASSERT_EQ(Input::touches().size(), 2u);
  EXPECT_EQ(Input::touches()[0].position, glm::vec2(6, 8));
  EXPECT_FALSE(Input::touches()[0].began);
  EXPECT_TRUE(Input::touches()[1].ended) << "a lifted finger is listed for its last frame";
  // Finger 3 stays listed though no event came for it in this frame; finger 7 has had its last.
  runFrames(engine, 1);
  ASSERT_EQ(Input::touches().size(), 1u);
  EXPECT_EQ(Input::touches()[0].id, 3);
}

TEST(Input, ANewEngineStartsFromCleanInput) {
  {
    // The key is never released and the control never reset, and this engine is gone before the
    // next is made. Neither value may leak through the global state.
    Engine first;
    Input::setControl("gas", 1.0f);
    Input::pressKey("W");
    runFrames(first, 1);
  }
  Engine second;
  runFrames(second, 1);
  EXPECT_EQ(Input::control("gas"), 0.0f);
  EXPECT_FALSE(Input::getKey("W"));
}

}  // namespace
}  // namespace ys::test
