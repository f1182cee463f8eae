#pragma once
// An anchored rectangle of the user interface, laid out inside its parent's rectangle.
//
// Canvas units: the canvas is referenceResolution-sized at the reference screen and scales
// with the screen (platform/ui/canvas.h). rect() is in canvas units with the origin at the
// canvas's bottom-left corner and y upwards; screenRect() is the same rectangle in screen
// pixels with the origin at the top-left corner and y downwards (as pointers are given).
//
// Layout, in the usual normalised-anchor sense: the anchors pick a region of the parent's
// rectangle (0,0 its bottom-left, 1,1 its top-right); the pivot is a point of this rectangle
// (0,0 bottom-left); anchoredPosition moves the pivot from the anchors' reference point (the
// pivot's place inside the anchor region); the size is the anchor region's size plus
// sizeDelta. The parent rectangle is the nearest ancestor's UiRect, or the whole canvas area
// when the root canvas is met first. An object without a UiRect under a canvas takes its
// parent's rectangle. The transform's local scale (x, y) scales the rectangle around its pivot
// and everything inside it; transform position and rotation are not used by the UI.
#include <glm/glm.hpp>

#include "platform/core/engine.h"

namespace ys {

class Canvas;

struct Rect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool operator==(const Rect&) const = default;
};

class UiRect : public Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f};

  Rect rect() const;        // canvas units, bottom-left origin, y up
  Rect screenRect() const;  // pixels, top-left origin, y down
};

// Layout of any object under a canvas (with or without a UiRect of its own).
struct UiLayout {
  Rect rect;                       // canvas units, bottom-left origin, y up
  glm::vec2 scale{1.0f};           // product of the local scales down to this object
  const Canvas* canvas = nullptr;  // the root canvas; nullptr when the object is under none
  Rect screenRect() const;         // pixels, top-left origin, y down
};
UiLayout layoutOf(const SceneObject& object);

}  // namespace ys
