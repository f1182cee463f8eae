/*
 * Works out rectangles on demand: layoutOf finds the outermost canvas above an object, then
 * layoutIn carries rectangle and scale from that canvas down to it. Nothing is cached, so each
 * call reflects the current fields.
 */
#include "platform/ui/ui_rect.h"

#include "platform/core/reflection.h"
#include "platform/ui/canvas.h"

namespace ys {

YS_COMPONENT(UiRect, t) {
  t.field("anchorMin", &UiRect::anchorMin);
  t.field("anchorMax", &UiRect::anchorMax);
  t.field("pivot", &UiRect::pivot);
  t.field("anchoredPosition", &UiRect::anchoredPosition);
  t.field("sizeDelta", &UiRect::sizeDelta);
}

namespace {

// Recurses up to the root before computing anything; root must be the object's own canvas or an
// ancestor's, or the parent chain runs out.
UiLayout layoutIn(const SceneObject& o, const Canvas& root) {
  if (&o == &root.gameObject()) return UiLayout{root.rect(), glm::vec2(1.0f), &root};
  UiLayout parent = layoutIn(*o.transform().parent(), root);
  glm::vec2 s = glm::vec2(o.transform().localScale());
  const UiRect* r = o.getComponent<UiRect>();
  if (!r) {
    glm::vec2 c = parent.rect.center(), half = parent.rect.size() * 0.5f * s;
    return UiLayout{Rect{c - half, c + half}, parent.scale * s, &root};
  }
  const Rect& p = parent.rect;
  // In a parent spanning 0 to 800, anchors and pivot of 0.5 with sizeDelta 100 give 350 to 450 at
  // scale 1.
  glm::vec2 aMin = p.min + r->anchorMin * p.size();
  glm::vec2 aMax = p.min + r->anchorMax * p.size();
  glm::vec2 size = ((aMax - aMin) + r->sizeDelta * parent.scale) * s;
  glm::vec2 pivotAt = glm::mix(aMin, aMax, r->pivot) + r->anchoredPosition * parent.scale;
  glm::vec2 min = pivotAt - size * r->pivot;
  return UiLayout{Rect{min, min + size}, parent.scale * s, &root};
}

}  // namespace

UiLayout layoutOf(const SceneObject& object) {
  const Canvas* root = nullptr;
  // Keeps climbing after a match, so nested canvases yield to the outermost.
  for (const SceneObject* o = &object; o; o = o->transform().parent())
    if (const Canvas* c = o->getComponent<Canvas>()) root = c;
  if (!root) return UiLayout{};
  return layoutIn(object, *root);
}

Rect UiLayout::screenRect() const { return canvas ? canvas->toScreen(rect) : Rect{}; }

Rect UiRect::rect() const { return layoutOf(gameObject()).rect; }
Rect UiRect::screenRect() const { return layoutOf(gameObject()).screenRect(); }

}  // namespace ys
