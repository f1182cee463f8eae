#pragma once
// Turns the widgets of every canvas into quads (UiDrawList): panels, images, raw images,
// text, buttons, sliders and the on-screen joystick, in scene order, later siblings on top.
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/font.h"
#include "platform/render/ui_draw_list.h"

namespace ys {

class Renderer;

class UiPainter {
 public:
  // Fills `list` for a screen of that size; fonts[i] is the atlas of UiTexture::Font index i.
  void paint(Engine& engine, Renderer& renderer, int width, int height, UiDrawList& list,
             std::vector<const FontAtlas*>& fonts);
};

}  // namespace ys
