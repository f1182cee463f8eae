#pragma once
// Small components for the engine tests: a probe that writes every hook it hears into one
// shared journal, and a component with references and bindings for scene files.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "support/test_support.h"

namespace ys::test {

std::vector<std::string>& journal();

class Probe : public Component {
 public:
  std::string label = "probe";
  int updates = 0;
  int rings = 0;
  float lastRingTime = -1;

  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onStart() override { note("start"); }
  void onUpdate() override {
    if (updates == 0) note("first update");
    ++updates;
  }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  void onApplicationQuit() override { note("quit"); }

  void ring() {
    ++rings;
    lastRingTime = static_cast<float>(engine().time());
    note("ring");
  }
  void other() { note("other"); }
  void setLabel(std::string s) { label = std::move(s); }
  void note(const std::string& what) { journal().push_back(label + ":" + what); }
};

// Uses a reference that may be empty; the steps before it keep their effect.
class Wired : public Component {
 public:
  Ref<SceneObject> target;
  Ref<Probe> probe;
  std::vector<Ref<SceneObject>> items;
  OpBinding onPress;
  int count = 0;
  float speed = 1.0f;
  std::string title;
  glm::vec3 offset{0.0f};
  bool flag = false;
  int steps = 0;

  void useTarget() {
    ++steps;
    target->setActive(false);
    ++steps;
  }
  void onUpdate() override {}
};

}  // namespace ys::test
