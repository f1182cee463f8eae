#pragma once
// The on-screen joystick: pressing and dragging inside its rectangle moves the knob; the knob's
// offset from the centre, divided by the travel radius and kept inside the unit circle, is set
// as the Input controls horizontalAxis and verticalAxis (up is positive). Values within
// deadZone of the centre count as 0. Letting go (or hiding it) puts both back to 0.
//
// The renderer draws the base over the joystick's screenRect and the knob at
// knobScreenPosition() with a radius of knobSize / 2 canvas units.
#include <string>

#include "platform/ui/selectable.h"

namespace ys {

class Joystick : public Selectable {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  // Knob travel as a fraction of half the rectangle's smaller side.
  float handleRange = 1.0f;
  float deadZone = 0.0f;
  float knobSize = 60.0f;
  glm::vec4 knobColor{1.0f};

  glm::vec2 axes() const { return axes_; }  // -1..1 each, up positive
  glm::vec2 knobScreenPosition() const;     // pixels

 protected:
  void pressed(const PointerInfo& p) override;
  void dragged(const PointerInfo& p) override;
  void released(const PointerInfo& p, bool over, bool cancelled) override;

 private:
  void follow(glm::vec2 pixels);
  void setAxes(glm::vec2 a);
  float radiusPixels() const;
  glm::vec2 axes_{0.0f};
};

}  // namespace ys
