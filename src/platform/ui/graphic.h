#pragma once
// What the widgets that draw have in common: a colour (multiplied with the picture, r g b a in
// 0..1) and whether the graphic catches the pointer. A graphic is drawn when its component is
// enabled and its object is active in the hierarchy (isActiveAndEnabled()), inside the
// screenRect() of its object's layout (platform/ui/ui_rect.h).
//
// The pointer: the topmost graphic under it that catches the pointer (raycastTarget) receives
// the event, passed up to the nearest widget (button, slider, ...) on its object or a parent.
// A graphic with no widget above it, such as a panel's background, stops the pointer there.
#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace ys {

class Graphic : public Component {
 public:
  glm::vec4 color{1.0f};
  bool raycastTarget = true;
};

namespace detail {
// Registers the Graphic fields for a widget type T.
template <class T>
void graphicFields(TypeBuilder<T>& t) {
  t.field("color", static_cast<glm::vec4 T::*>(&Graphic::color));
  t.field("raycastTarget", static_cast<bool T::*>(&Graphic::raycastTarget));
}
}  // namespace detail

}  // namespace ys
