/*
 * Sets up the canvas and receiver that the widget tests share, and turns short calls into placed
 * widgets, event bindings and frames of mouse input.
 */
#include "platform/ui/ui_fixture.h"

namespace ys::test {

YS_COMPONENT(Receiver, t) {
  t.op("clicked", &Receiver::clicked);
  t.op("pick", &Receiver::pick);
  t.op("value", &Receiver::value);
  t.op("pressed", &Receiver::pressed);
  t.op("released", &Receiver::released);
}

void UiTest::SetUp() {
  canvas = &engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  receiver = &engine.createObject("receiver").addComponent<Receiver>();
}

// With both anchors at 0 the position counts from the parent's bottom-left corner, and sizeDelta
// is the full size.
SceneObject& UiTest::place(const std::string& name, glm::vec2 center, glm::vec2 size, SceneObject* parent) {
  SceneObject& o = engine.createObject(name, parent ? parent : canvas);
  auto& r = o.addComponent<UiRect>();
  r.anchorMin = r.anchorMax = glm::vec2(0.0f);
  r.anchoredPosition = center;
  r.sizeDelta = size;
  return o;
}

// The name must be one registered above. An unknown one fails the test but still returns a
// binding, with a null op.
OpBinding UiTest::bind(const std::string& op, OpArg arg) const {
  OpBinding b;
  b.target = Ref<Component>(receiver);
  b.op = receiver->typeInfo()->op(op);
  b.arg = std::move(arg);
  EXPECT_NE(b.op, nullptr) << op;
  return b;
}

void UiTest::mouse(glm::vec2 p, bool down) {
  Input::setPointer(p);
  Input::setMouseButton(0, down);
  runFrames(engine, 1);
}

void UiTest::moveMouse(glm::vec2 p) {
  Input::setPointer(p);
  runFrames(engine, 1);
}

}  // namespace ys::test
