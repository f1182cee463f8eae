/*
 * Keeps two views of input: the state of the current frame, which the getters read, and a queue of
 * delivered events with the state they will lead to. Keys, buttons, pointer moves and touches are
 * queued and axis motion is summed, until beginFrame replays the queue into the frame's state.
 * Controls skip the queue and change at once. All of it sits in one static State, which reset
 * replaces as a whole.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <set>

#include "platform/input/input_system.h"

namespace ys::Input {

namespace {

// One queued event; `kind` tells which of the other fields count.
struct Pending {
  enum Kind { Key, Button, Pointer } kind;
  std::string key;  // Key
  int button = 0;   // Button
  bool down = false;
  PointerEvent pointer;
};

struct State {
  // This frame.
  std::set<std::string, std::less<>> held, down, up;
  bool buttons[3] = {false, false, false};
  bool buttonsDown[3] = {false, false, false};
  bool buttonsUp[3] = {false, false, false};
  glm::vec2 pointer{0.0f};
  std::map<std::string, float, std::less<>> controls, axes;
  std::vector<Touch> touches;
  std::vector<PointerEvent> pointerEvents;
  // Delivered since the last beginFrame, in arrival order.
  std::vector<Pending> pending;
  std::map<std::string, float, std::less<>> pendingAxes;
  // What the pending events lead to, so that repeats can be told apart as they arrive.
  std::set<std::string, std::less<>> heldAfter;
  // Deliveries compare with these "After" values, because the frame's own state does not yet
  // include what is still queued.
  bool buttonsAfter[3] = {false, false, false};
  glm::vec2 pointerAfter{0.0f};
};

State& s() {
  static State st;
  return st;
}

// Input delivered while an engine runs opens that engine's frames.
void ensureSystem() {
  // Creating the InputSystem resets this state, so the delivering functions call this before they
  // store anything; an event stored earlier would be wiped.
  if (Engine::hasCurrent()) Engine::current().system<InputSystem>();
}

bool validButton(int b) { return b >= 0 && b < 3; }

void applyPointer(State& st, const PointerEvent& e) {
  // Every step is listed, even a Move or Up of a finger that has no entry in `touches`.
  st.pointerEvents.push_back(e);
  if (e.id == kMousePointer) {
    st.pointer = e.position;
    return;
  }
  auto it = std::find_if(st.touches.begin(), st.touches.end(), [&](const Touch& t) { return t.id == e.id; });
  if (e.phase == PointerPhase::Down) {
    if (it == st.touches.end()) {
      st.touches.push_back({e.id, e.position, true, false});
    } else {
      // A finger lifted and put down again within one frame still has its entry. It is reused, and
      // clearing `ended` keeps the next frame from removing it.
      it->position = e.position;
      it->began = true;
      it->ended = false;
    }
  } else if (it != st.touches.end()) {
    it->position = e.position;
    if (e.phase == PointerPhase::Up) it->ended = true;
  }
}

}  // namespace

// A key pressed and released between two frames has already left `held`, so `down` is asked too
// and the key reads as pressed for that one frame.
bool getKey(std::string_view key) { return s().held.count(key) > 0 || s().down.count(key) > 0; }
bool getKeyDown(std::string_view key) { return s().down.count(key) > 0; }
bool getKeyUp(std::string_view key) { return s().up.count(key) > 0; }

void pressKey(std::string_view key) {
  ensureSystem();
  State& st = s();
  // emplace reports false when the key is already down, which drops key repeats.
  if (!st.heldAfter.emplace(key).second) return;
  st.pending.push_back({Pending::Key, std::string(key), 0, true, {}});
}

void releaseKey(std::string_view key) {
  ensureSystem();
  State& st = s();
  auto it = st.heldAfter.find(key);
  // A release without a press before it is dropped, so getKeyUp does not report it.
  if (it == st.heldAfter.end()) return;
  st.heldAfter.erase(it);
  st.pending.push_back({Pending::Key, std::string(key), 0, false, {}});
}

float control(std::string_view name) {
  auto it = s().controls.find(name);
  return it == s().controls.end() ? 0.0f : it->second;
}

void setControl(std::string_view name, float value) {
  ensureSystem();
  float& held = s().controls[std::string(name)];
  // A new control starts at 0, so setting it to 0 first also ends here and records nothing.
  if (held == value) return;
  held = value;
  // A control that changes is what a player did: a finger on a widget, the script's `hold` and
  // the autopilot all show the same way.
  if (Engine::hasCurrent() && Engine::current().transcript().active())
    Engine::current().transcript().record("control", {{"control", std::string(name)}, {"value", value}});
}

float getAxis(std::string_view name) {
  auto it = s().axes.find(name);
  // An axis that moved this frame hides a control of the same name; without motion the control's
  // value is returned.
  if (it != s().axes.end()) return it->second;
  return control(name);
}

void addAxisDelta(std::string_view name, float delta) {
  ensureSystem();
  // Deltas add up until the next frame: 0.25 and then 0.5 arrive as 0.75.
  s().pendingAxes[std::string(name)] += delta;
}

bool mouseButton(int button) { return validButton(button) && s().buttons[button]; }
bool mouseButtonDown(int button) { return validButton(button) && s().buttonsDown[button]; }
bool mouseButtonUp(int button) { return validButton(button) && s().buttonsUp[button]; }

void setMouseButton(int button, bool down) {
  if (!validButton(button)) return;
  ensureSystem();
  State& st = s();
  if (st.buttonsAfter[button] == down) return;
  st.buttonsAfter[button] = down;
  st.pending.push_back({Pending::Button, {}, button, down, {}});
  // The primary button also acts as a pointer. The event carries the latest delivered position, so
  // a move queued just before the click is taken into account.
  if (button == 0)
    st.pending.push_back({Pending::Pointer,
                          {},
                          0,
                          down,
                          {kMousePointer, down ? PointerPhase::Down : PointerPhase::Up, st.pointerAfter}});
}

glm::vec2 pointer() { return s().pointer; }

void setPointer(glm::vec2 p) {
  ensureSystem();
  State& st = s();
  if (p == st.pointerAfter) return;
  st.pointerAfter = p;
  st.pending.push_back({Pending::Pointer, {}, 0, false, {kMousePointer, PointerPhase::Move, p}});
}

void touchDown(int id, glm::vec2 position) {
  ensureSystem();
  s().pending.push_back({Pending::Pointer, {}, 0, false, {id, PointerPhase::Down, position}});
}
void touchMove(int id, glm::vec2 position) {
  ensureSystem();
  s().pending.push_back({Pending::Pointer, {}, 0, false, {id, PointerPhase::Move, position}});
}
void touchUp(int id, glm::vec2 position) {
  ensureSystem();
  s().pending.push_back({Pending::Pointer, {}, 0, false, {id, PointerPhase::Up, position}});
}

const std::vector<Touch>& touches() { return s().touches; }
const std::vector<PointerEvent>& pointerEvents() { return s().pointerEvents; }

void beginFrame() {
  State& st = s();
  st.down.clear();
  st.up.clear();
  for (int b = 0; b < 3; ++b) st.buttonsDown[b] = st.buttonsUp[b] = false;
  // Lifted fingers were listed for one frame and go now, before the replay, which may mark others
  // as ended.
  std::erase_if(st.touches, [](const Touch& t) { return t.ended; });
  for (auto& t : st.touches) t.began = false;
  st.pointerEvents.clear();

  // Replaying in order keeps short taps: a press and release of one key leave it in both `down`
  // and `up`, but not in `held`.
  for (auto& p : st.pending) {
    switch (p.kind) {
      case Pending::Key:
        if (p.down) {
          st.down.insert(p.key);
          st.held.insert(p.key);
        } else {
          st.up.insert(p.key);
          st.held.erase(p.key);
        }
        break;
      case Pending::Button:
        (p.down ? st.buttonsDown : st.buttonsUp)[p.button] = true;
        st.buttons[p.button] = p.down;
        break;
      case Pending::Pointer:
        applyPointer(st, p.pointer);
        break;
    }
  }
  st.pending.clear();
  st.axes = std::move(st.pendingAxes);
  // A moved-from map has no guaranteed content, so it is cleared before new deltas are summed into
  // it.
  st.pendingAxes.clear();
}

void reset() { s() = State{}; }

}  // namespace ys::Input
