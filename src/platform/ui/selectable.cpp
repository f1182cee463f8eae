/*
 * Keeps one pointer per widget from press to release and hands each step to the virtual hooks. A
 * hold ends through pointerUp or, when the widget is disabled, through onDisable with the last
 * position it accepted.
 */
#include "platform/ui/selectable.h"

namespace ys {

namespace detail {
void fireAll(const std::vector<OpBinding>& bindings) {
  auto copy = bindings;
  for (const auto& b : copy) b.fire();
}
void fireAll(const std::vector<OpBinding>& bindings, const OpArg& value) {
  auto copy = bindings;
  for (const auto& b : copy) b.fire(value);
}
}  // namespace detail

void Selectable::pointerDown(const PointerInfo& p) {
  if (heldBy_ || !isInteractable()) return;
  heldBy_ = p.pointerId;
  last_ = p;
  pressed(p);
}

void Selectable::pointerDrag(const PointerInfo& p) {
  if (heldBy_ != p.pointerId || !isInteractable()) return;
  last_ = p;
  dragged(p);
}

void Selectable::pointerUp(const PointerInfo& p, bool over) {
  if (heldBy_ != p.pointerId) return;
  // Cleared before the hook, so code run by released already finds the widget free.
  heldBy_.reset();
  released(p, over, false);
}

void Selectable::onDisable() {
  if (!heldBy_) return;
  heldBy_.reset();
  released(last_, false, true);
}

}  // namespace ys
