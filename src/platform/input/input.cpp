#include "platform/input/input.h"

#include <set>

namespace ys::Input {

namespace {
struct State {
  std::set<std::string, std::less<>> held, down, up, pendingDown, pendingUp;
  std::map<std::string, float, std::less<>> controls, axes, pendingAxes;
  bool buttons[3] = {false, false, false};
  glm::vec2 pointer{0.0f};
};
State& s() {
  static State st;
  return st;
}
}  // namespace

bool getKey(std::string_view key) { return s().held.count(key) > 0 || s().down.count(key) > 0; }
bool getKeyDown(std::string_view key) { return s().down.count(key) > 0; }
bool getKeyUp(std::string_view key) { return s().up.count(key) > 0; }
void pressKey(std::string_view key) { s().pendingDown.emplace(key); }
void releaseKey(std::string_view key) { s().pendingUp.emplace(key); }

float control(std::string_view name) {
  auto it = s().controls.find(name);
  return it == s().controls.end() ? 0.0f : it->second;
}
void setControl(std::string_view name, float value) { s().controls[std::string(name)] = value; }

float getAxis(std::string_view name) {
  auto it = s().axes.find(name);
  if (it != s().axes.end()) return it->second;
  return control(name);
}
void addAxisDelta(std::string_view name, float delta) { s().pendingAxes[std::string(name)] += delta; }

bool mouseButton(int button) { return button >= 0 && button < 3 && s().buttons[button]; }
void setMouseButton(int button, bool down) {
  if (button >= 0 && button < 3) s().buttons[button] = down;
}
glm::vec2 pointer() { return s().pointer; }
void setPointer(glm::vec2 p) { s().pointer = p; }

void beginFrame() {
  State& st = s();
  st.down.clear();
  st.up.clear();
  for (auto& k : st.pendingDown) {
    st.down.insert(k);
    st.held.insert(k);
  }
  for (auto& k : st.pendingUp) {
    st.up.insert(k);
    st.held.erase(k);
  }
  st.pendingDown.clear();
  st.pendingUp.clear();
  st.axes = std::move(st.pendingAxes);
  st.pendingAxes.clear();
}

void reset() { s() = State{}; }

}  // namespace ys::Input
