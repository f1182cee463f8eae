#pragma once
// The on-screen steering wheel: dragging around its centre turns it, clockwise to the right,
// up to maxAngle degrees either way; the named Input control follows as angle / maxAngle
// (-1..1). Let go, it turns back to the centre at returnSpeed degrees per second of unscaled
// time (0: at once), and the control follows it down.
//
// The renderer draws the object's Image turned by angle() degrees clockwise about the centre
// of the screenRect.
#include <string>

#include "platform/ui/selectable.h"

namespace ys {

class SteeringWheel : public Selectable {
 public:
  std::string control = "steeringWheel";
  float maxAngle = 200.0f;
  float returnSpeed = 400.0f;

  float angle() const { return angle_; }  // degrees, clockwise positive

  void onUpdate() override;

 protected:
  void pressed(const PointerInfo& p) override;
  void dragged(const PointerInfo& p) override;
  void released(const PointerInfo& p, bool over, bool cancelled) override;

 private:
  float pointerAngle(glm::vec2 pixels) const;
  void setAngle(float a);
  float angle_ = 0.0f;
  float grabbed_ = 0.0f;  // the pointer's angle about the centre at the last step
};

}  // namespace ys
