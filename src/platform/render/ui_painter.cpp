/*
 * Walks the UI's draw order, finds the screen rectangle of each active object that sits on a
 * canvas, and turns its enabled widget components into quads and triangles. What is submitted
 * later covers what came before, so the order of objects, and of components on one object, decides
 * what is on top. Images and raw images are multiplied by the tint of the object's Selectable,
 * while text, sliders and joysticks use their own colours. The draw list refers to fonts by their
 * place in the fonts vector, so both outputs of one paint() call belong together.
 */
#include "platform/render/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/render/renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"

namespace ys {

namespace {

// How a widget's picture is tinted while it is held or cannot be used.
glm::vec4 stateTint(const SceneObject& o) {
  const Selectable* s = o.getComponent<Selectable>();
  if (!s) return glm::vec4(1.0f);
  // Tested before held(), so a control disabled while pressed turns half transparent and not
  // merely darker.
  if (!s->interactable) return {0.78f, 0.78f, 0.78f, 0.5f};
  if (s->held()) return {0.78f, 0.78f, 0.78f, 1.0f};
  return glm::vec4(1.0f);
}

void drawImage(const Image& img, const Rect& r, glm::vec4 color, Renderer& renderer, UiDrawList& list) {
  // An image without a sprite becomes a plain rectangle in its colour.
  UiTexture kind = img.sprite.empty() ? UiTexture::White : UiTexture::Image;
  uint32_t tex = img.sprite.empty() ? 0 : renderer.textureIndex(img.sprite.name);
  float t = std::clamp(img.fillAmount, 0.0f, 1.0f);
  Rect box = r;
  if (img.preserveAspect && tex) {
    // The largest rectangle of the picture's shape that fits, centred.
    glm::vec2 px(renderer.textureSize(tex));
    if (px.x > 0 && px.y > 0 && r.size().x > 0 && r.size().y > 0) {
      // The smaller ratio wins: a 200 x 100 picture in a 300 x 300 box gives k = min(1.5, 3) =
      // 1.5, so it is drawn 300 x 150.
      float k = std::min(r.size().x / px.x, r.size().y / px.y);
      glm::vec2 half = px * k * 0.5f;
      box = Rect{r.center() - half, r.center() + half};
    }
  }
  glm::vec2 p0 = box.min, p1 = box.max, uv0(0, 0), uv1(1, 1);
  switch (img.fillMethod) {
    case FillMethod::None:
      break;
    case FillMethod::Horizontal:
      // Position and uv are cut by the same share, so the picture is cropped and not squeezed: t =
      // 0.25 shows its left quarter at normal scale.
      p1.x = p0.x + (p1.x - p0.x) * t;
      uv1.x = t;
      break;
    case FillMethod::Vertical:  // from the bottom (screen y grows downwards)
      // With t = 0.25 and a height of 100 the top edge moves to 25 above the bottom, and uv0.y =
      // 0.75 picks the picture's lowest quarter.
      p0.y = p1.y - (p1.y - p0.y) * t;
      uv0.y = 1.0f - t;
      break;
    case FillMethod::Radial: {
      // Clockwise from the top, as a fan of thin triangles clipped to the rectangle.
      if (t <= 0.0f) return;
      glm::vec2 c = box.center(), half = box.size() * 0.5f;
      // A full circle takes 64 triangles and a quarter 16; at least one is drawn however small t
      // is.
      const int steps = std::max(1, int(std::ceil(64.0f * t)));
      auto edge = [&](float a) {
        // Angle 0 gives (0, -1), the top, since y grows downwards. At 45 degrees both parts are
        // about 0.707, k is about 1.414 and the result is the corner (1, -1). The larger part is
        // at least 0.707, so the division cannot meet zero.
        glm::vec2 d(std::sin(a), -std::cos(a));
        float k = 1.0f / std::max(std::abs(d.x), std::abs(d.y));
        return d * k;  // on the unit square's border
      };
      for (int i = 0; i < steps; ++i) {
        float a0 = 2.0f * glm::pi<float>() * t * float(i) / float(steps);
        float a1 = 2.0f * glm::pi<float>() * t * float(i + 1) / float(steps);
        glm::vec2 e0 = edge(a0), e1 = edge(a1);
        // Border points run from -1 to 1; halving and adding 0.5 makes them uvs, so the corner (1,
        // -1) samples (1, 0).
        list.triangle(c, c + e0 * half, c + e1 * half, {0.5f, 0.5f}, e0 * 0.5f + 0.5f, e1 * 0.5f + 0.5f, color, kind,
                      tex);
      }
      return;
    }
  }
  // FillMethod::None ignores fillAmount, so such an image is drawn whole even at 0.
  if (t <= 0.0f && img.fillMethod != FillMethod::None) return;
  list.quad(p0, p1, uv0, uv1, color, kind, tex);
}

void drawText(const Text& text, const Rect& r, float pixelSize, UiDrawList& list,
              std::vector<const FontAtlas*>& fonts) {
  const FontAtlas* font = text.bold ? Fonts::bold() : Fonts::regular();
  if (!font || text.text.empty() || pixelSize <= 0.0f) return;
  // A font not seen yet yields fonts.size(), which is exactly the place push_back then gives it.
  auto fontIndex = static_cast<uint32_t>(std::find(fonts.begin(), fonts.end(), font) - fonts.begin());
  if (fontIndex == fonts.size()) fonts.push_back(font);
  float k = pixelSize / font->bakeSize;
  float lineH = font->lineHeight(pixelSize);
  // Lines break at '\n', and at spaces where a line would run wider than its box.
  std::string_view all(text.text);
  // The views point into text.text, so they are good for this call only.
  static std::vector<std::string_view> rows;  // main thread only; kept to spare an allocation a frame
  rows.clear();
  float boxW = r.max.x - r.min.x;
  // The test is <= so that a trailing line break still makes an empty last row: "a\n" gives "a"
  // and "".
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find('\n', start);
    std::string_view para = all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Takes as many words as fit, then repeats with the rest. If "aa bb" fits but "aa bb cc" does
    // not, the cut is at 5, the row is "aa bb" and "cc" remains. A box without width turns
    // wrapping off.
    while (boxW > 0.0f && font->lineWidth(para, pixelSize) > boxW) {
      size_t cut = std::string_view::npos;
      for (size_t sp = para.find(' '); sp != std::string_view::npos; sp = para.find(' ', sp + 1)) {
        if (font->lineWidth(para.substr(0, sp), pixelSize) > boxW) break;
        cut = sp;
      }
      if (cut == std::string_view::npos || cut == 0) break;  // one long word: left whole
      rows.push_back(para.substr(0, cut));
      // The extra 1 drops the space at the break, so the next row does not begin with it.
      para.remove_prefix(cut + 1);
    }
    rows.push_back(para);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  int lines = int(rows.size());
  // The alignment counts row by row through a 3 x 3 grid: 4 gives column 1 and row 1, centred both
  // ways.
  int col = int(text.alignment) % 3, row = int(text.alignment) / 3;
  float blockH = lineH * float(lines);
  // For a box from 0 to 100 and two rows of 20, the block starts at 0, 30 or 60.
  float top = row == 0 ? r.min.y : row == 1 ? r.center().y - blockH * 0.5f : r.max.y - blockH;
  for (int line = 0; line < lines; ++line) {
    std::string_view s = rows[size_t(line)];
    float w = font->lineWidth(s, pixelSize);
    float x = col == 0 ? r.min.x : col == 1 ? r.center().x - w * 0.5f : r.max.x - w;
    float baseline = std::round(top + lineH * float(line) + font->ascent * k);
    x = std::round(x);
    for (size_t i = 0; i < s.size();) {
      // nextCodePoint has to move i forward, as the loop has no step of its own.
      const Glyph& g = font->glyph(nextCodePoint(s, i));
      // A glyph without width gets no quad but still advances x.
      if (g.offset1.x > g.offset0.x)
        list.quad({x + g.offset0.x * k, baseline + g.offset0.y * k}, {x + g.offset1.x * k, baseline + g.offset1.y * k},
                  g.uv0, g.uv1, text.color, UiTexture::Font, fontIndex);
      x += g.advance * k;
    }
  }
}

void drawSlider(const Slider& s, const Rect& r, UiDrawList& list) {
  bool vertical = s.direction == SliderDirection::BottomToTop || s.direction == SliderDirection::TopToBottom;
  float t = std::clamp(s.normalizedValue(), 0.0f, 1.0f);
  glm::vec2 size = r.size();
  float thick = (vertical ? size.x : size.y);
  glm::vec4 tint = s.interactable ? glm::vec4(1.0f) : glm::vec4(1, 1, 1, 0.5f);
  list.quad(r.min, r.max, {0, 0}, {1, 1}, glm::vec4(0.12f, 0.12f, 0.14f, 0.6f) * tint, UiTexture::White);
  Rect fill = r;
  glm::vec2 knob = r.center();
  // One end of the fill stays put and the knob rides on the other. For x from 100 to 300 and t =
  // 0.25, LeftToRight ends the fill at 150 and RightToLeft starts it at 250.
  switch (s.direction) {
    case SliderDirection::LeftToRight:
      fill.max.x = r.min.x + size.x * t;
      knob = {fill.max.x, r.center().y};
      break;
    case SliderDirection::RightToLeft:
      fill.min.x = r.max.x - size.x * t;
      knob = {fill.min.x, r.center().y};
      break;
    case SliderDirection::BottomToTop:
      fill.min.y = r.max.y - size.y * t;
      knob = {r.center().x, fill.min.y};
      break;
    case SliderDirection::TopToBottom:
      fill.max.y = r.min.y + size.y * t;
      knob = {r.center().x, fill.max.y};
      break;
  }
  list.quad(fill.min, fill.max, {0, 0}, {1, 1}, s.fillColor * tint, UiTexture::White);
  if (s.interactable) {
    // This is half the knob's side, so the disc is 1.5 times as wide as the track is thick and
    // stands out on both sides.
    float k = thick * 0.75f;
    list.quad(knob - k, knob + k, {0, 0}, {1, 1}, s.handleColor, UiTexture::Disc);
  }
}

}  // namespace

void UiPainter::paint(Engine& engine, Renderer& renderer, int width, int height, UiDrawList& list,
                      std::vector<const FontAtlas*>& fonts) {
  // Cleared before the early return, so a missing UiSystem or an empty screen gives an empty list
  // and not the last frame's.
  list.clear();
  fonts.clear();
  auto* ui = engine.findSystem<UiSystem>();
  if (!ui || width <= 0 || height <= 0) return;
  for (SceneObject* o : ui->drawOrder()) {
    if (!o || !o->activeInHierarchy()) continue;
    UiLayout layout = layoutOf(*o);
    if (!layout.canvas) continue;
    Rect r = layout.screenRect();
    glm::vec4 tint = stateTint(*o);
    for (auto& c : o->components()) {
      if (!c->isActiveAndEnabled()) continue;
      Component* comp = c.get();
      if (auto* img = dynamic_cast<Image*>(comp)) {
        drawImage(*img, r, img->color * tint, renderer, list);
      } else if (auto* raw = dynamic_cast<RawImage*>(comp)) {
        // A run-time picture wins over a named texture, and with neither the rectangle is plain
        // colour.
        if (raw->picture()) {
          list.pictures.push_back(raw->picture());
          list.quad(r.min, r.max, {0, 0}, {1, 1}, raw->color * tint, UiTexture::Picture,
                    static_cast<uint32_t>(list.pictures.size() - 1));
        } else if (!raw->texture.empty()) {
          list.quad(r.min, r.max, {0, 0}, {1, 1}, raw->color * tint, UiTexture::Image,
                    renderer.textureIndex(raw->texture.name));
        } else {
          list.quad(r.min, r.max, {0, 0}, {1, 1}, raw->color * tint, UiTexture::White);
        }
      } else if (auto* text = dynamic_cast<Text*>(comp)) {
        // Font sizes are in canvas units: size 20 with a canvas factor of 1.5 and a scale of 1 is
        // drawn at 30 pixels.
        drawText(*text, r, text->fontSize * layout.canvas->scaleFactor() * layout.scale.y, list, fonts);
      } else if (auto* slider = dynamic_cast<Slider*>(comp)) {
        drawSlider(*slider, r, list);
      } else if (auto* stick = dynamic_cast<Joystick*>(comp)) {
        float side = std::min(r.size().x, r.size().y);
        glm::vec2 c = r.center();
        list.quad(c - side * 0.5f, c + side * 0.5f, {0, 0}, {1, 1}, glm::vec4(1, 1, 1, 0.25f), UiTexture::Disc);
        float knob = stick->knobSize * 0.5f * layout.canvas->scaleFactor() * layout.scale.x;
        // The stick reports its knob already in screen pixels, so no layout is applied here.
        glm::vec2 k = stick->knobScreenPosition();
        list.quad(k - knob, k + knob, {0, 0}, {1, 1}, stick->knobColor, UiTexture::Disc);
      }
    }
  }
}

}  // namespace ys
