/*
 * Derives the canvas scale from the UI system's screen size on every call, caching nothing, and
 * uses it to convert canvas units to screen pixels. Creation enlists the canvas with the UI system
 * and destruction delists it.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/core/reflection.h"
#include "platform/ui/ui_system.h"

namespace ys {

YS_COMPONENT(Canvas, t) {
  t.field("sortOrder", &Canvas::sortOrder);
  t.field("referenceResolution", &Canvas::referenceResolution);
  t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

float canvasScaleFactor(glm::vec2 screen, glm::vec2 reference, float match) {
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  // Blending the logarithms keeps the scale fair when the aspect differs from the reference.
  float w = std::log2(screen.x / reference.x), h = std::log2(screen.y / reference.y);
  float m = std::clamp(match, 0.0f, 1.0f);
  // A 2560x720 screen against 1280x720 gives w = 1 and h = 0; a match of 0.5 yields 2^0.5, about
  // 1.41.
  return std::exp2(w + (h - w) * m);
}

void Canvas::onCreate() {
  gameObject().setCanvasRoot(true);
  enlist<UiSystem>(*this);
}

void Canvas::onDestroy() { delist<UiSystem>(*this); }

Canvas::~Canvas() { delist<UiSystem>(*this); }

namespace {
glm::vec2 screenOf(const Canvas& c) {
  auto* ui = c.engine().findSystem<UiSystem>();
  // Without a UI system the default reference size stands in, giving a scale of 1 for default
  // settings.
  return ui ? ui->screenSize() : glm::vec2(1280.0f, 720.0f);
}
}  // namespace

float Canvas::scaleFactor() const {
  return canvasScaleFactor(screenOf(*this), referenceResolution, matchWidthOrHeight);
}

glm::vec2 Canvas::size() const { return screenOf(*this) / scaleFactor(); }

glm::vec2 Canvas::toScreen(glm::vec2 p) const {
  float s = scaleFactor();
  return {p.x * s, screenOf(*this).y - p.y * s};
}

Rect Canvas::toScreen(const Rect& r) const {
  // Flipping y swaps top and bottom, so the corners are sorted again.
  glm::vec2 a = toScreen(r.min), b = toScreen(r.max);
  return Rect{glm::min(a, b), glm::max(a, b)};
}

}  // namespace ys
