/*
 * Finds the widget under each pointer event and keeps the pairing until release, so drags and the
 * release reach the widget that took the press. Hit testing walks the drawing order backwards, so
 * what is drawn last is hit first. Scripted taps are queued and then sent through the same
 * dispatch after the frame's device events.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <functional>

#include "platform/input/input_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_rect.h"

namespace ys {

namespace {

bool isRootCanvas(const Canvas& c) {
  for (const SceneObject* o = c.gameObject().transform().parent(); o; o = o->transform().parent())
    if (o->getComponent<Canvas>()) return false;
  return true;
}

void collect(SceneObject& o, std::vector<SceneObject*>& out) {
  // A hidden or dying object cuts off its whole subtree.
  if (!o.activeInHierarchy() || o.isDestroying()) return;
  out.push_back(&o);
  for (size_t i = 0; i < o.transform().childCount(); ++i) collect(o.transform().child(i), out);
}

// Whether the object catches the pointer: a shown graphic that is a raycast target, or a widget.
bool catchesPointer(const SceneObject& o) {
  for (auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget) return true;
    if (dynamic_cast<const Selectable*>(c.get())) return true;
  }
  return false;
}

// A hit on a child graphic, such as a button's label, counts for the nearest enabled widget at or
// above it, searching no higher than the canvas object.
Selectable* widgetAbove(SceneObject& hit, const SceneObject& canvasObject) {
  for (SceneObject* o = &hit; o; o = o->transform().parent()) {
    for (auto* s : o->getComponents<Selectable>())
      if (s->enabled()) return s;
    if (o == &canvasObject) break;
  }
  return nullptr;
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine), canvases_(&Canvas::uiSlot, ListRemoval::Ordered) {
  engine_.system<InputSystem>();
}

void UiSystem::setScreenSize(glm::vec2 pixels) {
  if (pixels.x > 0 && pixels.y > 0) screen_ = pixels;
}

void UiSystem::add(Canvas& c) { canvases_.add(c); }
void UiSystem::remove(Canvas& c) { canvases_.remove(c); }

std::vector<Canvas*> UiSystem::canvases() const {
  std::vector<Canvas*> out;
  for (Canvas* c : canvases_) {
    if (c->isActiveAndEnabled() && !c->gameObject().isDestroying() && isRootCanvas(*c)) out.push_back(c);
  }
  // Stable, so canvases with equal sortOrder stay in creation order.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  return out;
}

std::vector<SceneObject*> UiSystem::drawOrder() const {
  std::vector<SceneObject*> out;
  for (Canvas* c : canvases()) collect(c->gameObject(), out);
  return out;
}

Selectable* UiSystem::widgetAt(glm::vec2 pixels) const {
  auto list = canvases();
  for (auto c = list.rbegin(); c != list.rend(); ++c) {
    std::vector<SceneObject*> objects;
    collect((*c)->gameObject(), objects);
    for (auto o = objects.rbegin(); o != objects.rend(); ++o) {
      // The first object that catches the pointer settles the search, even when it has no widget
      // above it; that is how a plain panel blocks what lies beneath.
      if (!catchesPointer(**o) || !layoutOf(**o).screenRect().contains(pixels)) continue;
      return widgetAbove(**o, (*c)->gameObject());
    }
  }
  return nullptr;
}

void UiSystem::input() {
  engine_.system<InputSystem>().beginFrame();
  auto events = Input::pointerEvents();
  for (const auto& e : events) dispatch(e);
  // Taps asked for during this pass wait for the next one.
  auto taps = std::move(taps_);
  // A moved-from vector has unspecified contents, so it is emptied before handlers can queue new
  // taps.
  taps_.clear();
  for (const Tap& t : taps) runTap(t);
}

void UiSystem::tap(Button& button, std::string label) { taps_.push_back({Ref<Button>(&button), std::move(label)}); }

void UiSystem::runTap(const Tap& t) {
  Button* b = t.button.get();
  if (!b || !b->gameObject().activeInHierarchy() || b->gameObject().isDestroying()) {
    log::info("{} did nothing (hidden or not interactable)", t.label);
    return;
  }
  const UiLayout layout = layoutOf(b->gameObject());
  const glm::vec2 at = layout.screenRect().center();
  // Checks the same point the tap would press. A result other than this button means the press
  // would go elsewhere or nowhere.
  if (layout.canvas && widgetAt(at) != b) {
    log::info("{} did nothing (something covers it)", t.label);
    return;
  }
  if (!layout.canvas || !b->isInteractable()) {
    log::info("{} did nothing (hidden or not interactable)", t.label);
    return;
  }
  // The tap has its own pointer id, so it leaves the pressed_ entries of real fingers alone.
  dispatch({kScriptedTap, Input::PointerPhase::Down, at});
  dispatch({kScriptedTap, Input::PointerPhase::Up, at});
}

void UiSystem::dispatch(const Input::PointerEvent& e) {
  PointerInfo info{e.id, e.position};
  auto it = pressed_.find(e.id);
  Selectable* holding = it == pressed_.end() ? nullptr : it->second.get();
  switch (e.phase) {
    case Input::PointerPhase::Down: {
      // A press without a release in between: the earlier press ends away from its widget.
      if (holding) Engine::guarded(holding, "pointerUp", [&] { holding->pointerUp(info, false); });
      pressed_.erase(e.id);
      Selectable* w = widgetAt(e.position);
      // A second finger on a held widget gets no entry, so its later moves and release do nothing.
      if (!w || w->held()) return;
      Engine::guarded(w, "pointerDown", [&] { w->pointerDown(info); });
      // Remembered only if the widget took the press and still holds it; a non-interactable widget
      // refuses it.
      if (w->heldBy() == e.id) pressed_[e.id] = Ref<Selectable>(w);
      return;
    }
    case Input::PointerPhase::Move:
      if (holding) Engine::guarded(holding, "pointerDrag", [&] { holding->pointerDrag(info); });
      return;
    case Input::PointerPhase::Up:
      // Forgotten before the release is delivered, so handlers run with no entry left for this
      // pointer.
      if (it != pressed_.end()) pressed_.erase(it);
      if (holding) {
        // Looked up before pointerUp, since release handlers may change the scene and with it what
        // lies under the pointer.
        bool over = widgetAt(e.position) == holding;
        Engine::guarded(holding, "pointerUp", [&] { holding->pointerUp(info, over); });
      }
      return;
  }
}

}  // namespace ys
