#pragma once
// The root of a user-interface tree: it covers the screen and scales with it. At the reference
// resolution one canvas unit is one pixel; on other screens the scale factor blends the width
// and height ratios logarithmically (matchWidthOrHeight 0: width only, 1: height only).
// Objects under a canvas report their showing and hiding as "panel" lines in the transcript.
// Canvases draw in ascending sortOrder, equal orders in the order they were created; a canvas
// under another canvas is drawn as part of the outer one. See UiSystem::canvases().
#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/ui/ui_rect.h"

namespace ys {

class Canvas : public Component {
 public:
  int sortOrder = 0;
  glm::vec2 referenceResolution{1280.0f, 720.0f};
  float matchWidthOrHeight = 0.5f;

  ~Canvas() override;
  // The UI system lists a canvas from its creation to its destruction.
  void onCreate() override;
  void onDestroy() override;

  float scaleFactor() const;  // pixels per canvas unit
  glm::vec2 size() const;     // the canvas area in canvas units
  // The canvas's own area: origin 0,0, size().
  Rect rect() const { return Rect{glm::vec2(0.0f), size()}; }
  // Canvas units (bottom-left origin, y up) to screen pixels (top-left origin, y down).
  glm::vec2 toScreen(glm::vec2 canvasPoint) const;
  Rect toScreen(const Rect& canvasRect) const;

  int32_t uiSlot = -1;  // the UI system's list position
};

// The scale factor for a screen size, as a canvas computes it.
float canvasScaleFactor(glm::vec2 screen, glm::vec2 reference, float matchWidthOrHeight);

}  // namespace ys
