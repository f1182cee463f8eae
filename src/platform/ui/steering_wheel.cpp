/*
 * Adds up the pointer's small turns about the wheel's centre into an angle, and lets that angle
 * run back to zero once nobody holds the wheel. Each change passes through setAngle, which keeps
 * the Input control in step.
 */
#include "platform/ui/steering_wheel.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ui_rect.h"

namespace ys {

YS_COMPONENT(SteeringWheel, t) {
  detail::selectableFields(t);
  t.field("control", &SteeringWheel::control);
  t.field("maxAngle", &SteeringWheel::maxAngle);
  t.field("returnSpeed", &SteeringWheel::returnSpeed);
}

void SteeringWheel::onUpdate() {
  if (held() || angle_ == 0.0f) return;
  float step = returnSpeed * engine().unscaledDeltaTime();
  // The last step lands exactly on zero instead of swinging past it.
  if (returnSpeed <= 0.0f || std::abs(angle_) <= step)
    setAngle(0.0f);
  else
    setAngle(angle_ - std::copysign(step, angle_));
}

float SteeringWheel::pointerAngle(glm::vec2 pixels) const {
  // Screen y points down, so atan2 grows clockwise as seen on screen.
  glm::vec2 d = pixels - layoutOf(gameObject()).screenRect().center();
  return glm::degrees(std::atan2(d.y, d.x));
}

void SteeringWheel::pressed(const PointerInfo& p) { grabbed_ = pointerAngle(p.position); }

void SteeringWheel::dragged(const PointerInfo& p) {
  float now = pointerAngle(p.position);
  // Takes the short way round: from 179 to -179 degrees the difference of -358 becomes 2.
  float delta = std::remainder(now - grabbed_, 360.0f);
  grabbed_ = now;
  setAngle(std::clamp(angle_ + delta, -maxAngle, maxAngle));
}

void SteeringWheel::released(const PointerInfo&, bool, bool cancelled) {
  // A cancelled hold centres at once instead of leaving the control turned.
  if (cancelled || returnSpeed <= 0.0f) setAngle(0.0f);
}

void SteeringWheel::setAngle(float a) {
  angle_ = a;
  if (!control.empty()) Input::setControl(control, maxAngle > 0.0f ? angle_ / maxAngle : 0.0f);
}

}  // namespace ys
