#pragma once
// A small user interface for the widget tests: a canvas, widgets placed on it, and a receiver
// whose operations the widgets' events are bound to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "support/test_support.h"

namespace ys::test {

// Writes every operation it receives into `heard`.
class Receiver : public Component {
 public:
  std::vector<std::string> heard;
  void clicked() { heard.push_back("clicked"); }
  void pick(int n) { heard.push_back("pick " + std::to_string(n)); }
  void value(float v) { heard.push_back("value " + std::to_string(v)); }
  void pressed() { heard.push_back("pressed"); }
  void released() { heard.push_back("released"); }
};

class UiTest : public ::testing::Test {
 protected:
  Engine engine;
  SceneObject* canvas = nullptr;
  Receiver* receiver = nullptr;

  void SetUp() override;
  // A widget object on `parent` (the canvas when null) with a UiRect anchored at its centre.
  SceneObject& place(const std::string& name, glm::vec2 center, glm::vec2 size, SceneObject* parent = nullptr);
  OpBinding bind(const std::string& op, OpArg arg = {}) const;
  // Screen pixels of a canvas point (bottom-left origin) at the default screen.
  static glm::vec2 px(glm::vec2 canvasPoint) { return {canvasPoint.x, 720.0f - canvasPoint.y}; }
  // One frame in which the mouse goes to `p` and the primary button changes.
  void mouse(glm::vec2 p, bool down);
  void moveMouse(glm::vec2 p);
};

}  // namespace ys::test
