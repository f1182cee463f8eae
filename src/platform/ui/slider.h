#pragma once
// A slider: a value between minValue and maxValue that the pointer sets by its place along the
// slider's rectangle. Pressing fires onPress and then moves the value to the pointer; dragging
// moves it; letting go fires onRelease. Every change of value, by the pointer or by setValue,
// fires onValueChanged with the new value (as a float; bindings to int or bool operations get
// it converted).
//
// With `control` set, the slider is also held by that Input control (the script's `hold lift`,
// the autopilot): while the control is away from 0 the slider is pressed and held at its value,
// as a finger would hold it; when the control goes back to 0 it is let go.
//
// The renderer draws the track over the slider's screenRect, the filled part from the start
// edge up to normalizedValue() in fillColor, and a knob there in handleColor.
#include <string>
#include <vector>

#include "platform/ui/selectable.h"

namespace ys {

// Scene files write it by name: "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom".
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
 public:
  float value = 0.0f;  // as the scene sets it; use setValue to change it at run time
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  glm::vec4 fillColor{1.0f};
  glm::vec4 handleColor{1.0f};
  std::vector<OpBinding> onValueChanged;
  std::vector<OpBinding> onPress;
  std::vector<OpBinding> onRelease;
  std::string control;

  // Clamps to the range (and rounds with wholeNumbers); fires onValueChanged when it changed.
  void setValue(float v);
  float getValue() const { return value; }
  float normalizedValue() const;  // 0..1 along the range
  void setNormalizedValue(float t);

  void onCreate() override;
  void onUpdate() override;

 protected:
  void pressed(const PointerInfo& p) override;
  void dragged(const PointerInfo& p) override;
  void released(const PointerInfo& p, bool over, bool cancelled) override;

 private:
  float clamped(float v) const;
  void follow(const PointerInfo& p);
};

template <>
struct FieldCodec<SliderDirection> {
  static void read(SliderDirection& v, const Json& j, LoadContext& ctx);
  static Json write(const SliderDirection& v);
};

}  // namespace ys
