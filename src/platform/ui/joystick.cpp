/*
 * Turns pointer positions into a pair of axes, kept for drawing the knob and passed on to the
 * named Input controls. Press and drag both go through follow(), and a release sets zero.
 */
#include "platform/ui/joystick.h"

#include <algorithm>

#include "platform/ui/ui_rect.h"

namespace ys {

YS_COMPONENT(Joystick, t) {
  detail::selectableFields(t);
  t.field("horizontalAxis", &Joystick::horizontalAxis);
  t.field("verticalAxis", &Joystick::verticalAxis);
  t.field("handleRange", &Joystick::handleRange);
  t.field("deadZone", &Joystick::deadZone);
  t.field("knobSize", &Joystick::knobSize);
  t.field("knobColor", &Joystick::knobColor);
}

float Joystick::radiusPixels() const {
  glm::vec2 size = layoutOf(gameObject()).screenRect().size();
  return std::min(size.x, size.y) * 0.5f * handleRange;
}

glm::vec2 Joystick::knobScreenPosition() const {
  glm::vec2 c = layoutOf(gameObject()).screenRect().center();
  return c + glm::vec2(axes_.x, -axes_.y) * radiusPixels();
}

void Joystick::pressed(const PointerInfo& p) { follow(p.position); }
void Joystick::dragged(const PointerInfo& p) { follow(p.position); }
void Joystick::released(const PointerInfo&, bool, bool) { setAxes(glm::vec2(0.0f)); }

void Joystick::follow(glm::vec2 pixels) {
  float radius = radiusPixels();
  // A rectangle without area would divide by zero; the axes keep their last value.
  if (radius <= 0.0f) return;
  glm::vec2 d = pixels - layoutOf(gameObject()).screenRect().center();
  // Screen y points down, so it is negated. With radius 100, an offset of (150, -200) gives (1.5,
  // 2), length 2.5, and is scaled back to (0.6, 0.8).
  glm::vec2 a = glm::vec2(d.x, -d.y) / radius;
  float len = glm::length(a);
  if (len > 1.0f) a /= len;
  if (len < deadZone) a = glm::vec2(0.0f);
  setAxes(a);
}

void Joystick::setAxes(glm::vec2 a) {
  axes_ = a;
  if (!horizontalAxis.empty()) Input::setControl(horizontalAxis, a.x);
  if (!verticalAxis.empty()) Input::setControl(verticalAxis, a.y);
}

}  // namespace ys
