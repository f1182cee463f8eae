/*
 * Turns a pointer position or a named Input control into a value within the slider's range.
 * Pointer input becomes a fraction along the rectangle and then a value, while a control's reading
 * is taken as the value itself. Both end in setValue, which limits the number and fires
 * onValueChanged only on a real change. Control holds use the same pointerDown and pointerUp as
 * fingers, so the two cannot hold the slider together.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ui_names.h"
#include "platform/ui/ui_rect.h"

namespace ys {

namespace {
// Indexed by the enum's number, so the order must match SliderDirection.
constexpr std::array<const char*, 4> kDirectionNames = {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
}

YS_COMPONENT(Slider, t) {
  detail::selectableFields(t);
  t.field("value", &Slider::value);
  t.field("minValue", &Slider::minValue);
  t.field("maxValue", &Slider::maxValue);
  t.field("wholeNumbers", &Slider::wholeNumbers);
  t.field("direction", &Slider::direction);
  t.field("fillColor", &Slider::fillColor);
  t.field("handleColor", &Slider::handleColor);
  t.field("onValueChanged", &Slider::onValueChanged);
  t.field("onPress", &Slider::onPress);
  t.field("onRelease", &Slider::onRelease);
  t.field("control", &Slider::control);
  t.op("setValue", &Slider::setValue);
}

void FieldCodec<SliderDirection>::read(SliderDirection& v, const Json& j, LoadContext&) {
  v = detail::enumFromName<SliderDirection>(j, kDirectionNames);
}
Json FieldCodec<SliderDirection>::write(const SliderDirection& v) { return kDirectionNames[static_cast<size_t>(v)]; }

// A scene value outside the range is brought into it without an event.
void Slider::onCreate() { value = clamped(value); }

float Slider::clamped(float v) const {
  // Limits given in reverse still form a valid range, which std::clamp needs.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // NaN would pass through the clamp and, never equal to itself, would count as a change on every
  // call.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::setValue(float v) {
  v = clamped(v);
  if (v == value) return;
  value = v;
  detail::fireAll(onValueChanged, OpArg(value));
}

// With limits 20 and 10, a value of 15 gives -5 / -10 = 0.5, so reversed limits work too. Equal
// limits would divide by zero and give 0 instead.
float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0.0f;
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::onUpdate() {
  if (control.empty()) return;
  const float v = Input::control(control);
  const PointerInfo by{kScriptedPointer, {}};
  if (v != 0.0f && !held()) pointerDown(by);
  // The press may have been refused, or a finger may hold the slider; the control then leaves the
  // value alone.
  if (heldBy() != kScriptedPointer) return;
  if (v == 0.0f)
    pointerUp(by, true);
  else
    setValue(v);
}

void Slider::pressed(const PointerInfo& p) {
  detail::fireAll(onPress);
  // A hold by a control has no place on the screen: its value comes from the control.
  if (p.pointerId != kScriptedPointer) follow(p);
}

void Slider::dragged(const PointerInfo& p) { follow(p); }

void Slider::released(const PointerInfo&, bool, bool) {
  if (!gameObject().isDestroying()) detail::fireAll(onRelease);
}

void Slider::follow(const PointerInfo& p) {
  // For x from 100 to 300, a pointer at 150 gives 0.25 left to right and 0.75 right to left.
  // Screen y grows downwards, so BottomToTop measures from max.y.
  Rect r = layoutOf(gameObject()).screenRect();
  glm::vec2 size = r.size();
  float t = 0.0f;
  switch (direction) {
    case SliderDirection::LeftToRight:
      t = size.x > 0 ? (p.position.x - r.min.x) / size.x : 0.0f;
      break;
    case SliderDirection::RightToLeft:
      t = size.x > 0 ? (r.max.x - p.position.x) / size.x : 0.0f;
      break;
    case SliderDirection::BottomToTop:
      t = size.y > 0 ? (r.max.y - p.position.y) / size.y : 0.0f;
      break;
    case SliderDirection::TopToBottom:
      t = size.y > 0 ? (p.position.y - r.min.y) / size.y : 0.0f;
      break;
  }
  setNormalizedValue(t);
}

}  // namespace ys
