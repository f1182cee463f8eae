/*
 * Builds small canvases from widgets, has the renderer turn them into a UiDrawList and measures
 * the quads in it. SetUp gives the UI system the same 1280 x 720 screen that paint() passes, so
 * here a canvas unit is one pixel. Tests place rectangles from the bottom-left while the vertices
 * are counted from the top, so heights are flipped between input and result. Commands are told
 * apart by texture kind: plain colour, picture or font.
 */
#include <gtest/gtest.h>

#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "support/test_support.h"

namespace ys {
namespace {

// What the UI painter makes of a canvas, without a GPU: quads in screen pixels.
class UiPainting : public ::testing::Test {
 protected:
  Engine engine;
  SceneObject* canvas = nullptr;
  void SetUp() override {
    canvas = &engine.createObject("canvas");
    canvas->addComponent<Canvas>();
    engine.system<UiSystem>().setScreenSize({1280, 720});
  }
  // A rect of `size` canvas units centred at `centre` (bottom-left origin).
  SceneObject& widget(const char* name, glm::vec2 centre, glm::vec2 size, SceneObject* parent = nullptr) {
    SceneObject& o = engine.createObject(name, parent ? parent : canvas);
    auto& r = o.addComponent<UiRect>();
    // Both anchors on the parent's bottom-left corner make sizeDelta the size itself and
    // anchoredPosition an offset from that corner: centre (640, 360) with size (400, 200) covers x
    // 440 to 840.
    r.anchorMin = r.anchorMax = glm::vec2(0.0f);
    r.anchoredPosition = centre;
    r.sizeDelta = size;
    return o;
  }
  const UiDrawList& paint() { return engine.system<Renderer>().prepareUi(1280, 720); }
  static Rect bounds(const UiDrawList& l, UiTexture kind) {
    // Starts inside out, so the first vertex sets both corners. If no command has this kind, min
    // stays above max and the size comes out negative.
    Rect b{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (const UiCommand& c : l.commands)
      if (c.kind == kind)
        for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
          b.min = glm::min(b.min, l.vertices[l.indices[i]].position);
          b.max = glm::max(b.max, l.vertices[l.indices[i]].position);
        }
    return b;
  }
};

TEST_F(UiPainting, PanelsImagesAndTextLandInTheirRectanglesInOrder) {
  SceneObject& panel = widget("panel", {640, 360}, {400, 200});
  panel.addComponent<Image>().color = {0, 0, 0, 0.5f};
  SceneObject& label = widget("label", {0, 0}, {0, 0}, &panel);
  auto& fill = *label.getComponent<UiRect>();  // stretched over the panel
  fill.anchorMax = glm::vec2(1.0f);
  auto& text = label.addComponent<Text>();
  text.text = "Level 1";
  text.alignment = TextAlign::MiddleCenter;
  text.fontSize = 40;

  const UiDrawList& l = paint();
  ASSERT_GE(l.commands.size(), 2u);
  EXPECT_EQ(l.commands.front().kind, UiTexture::White) << "the panel is drawn before the text on it";
  EXPECT_EQ(l.commands.back().kind, UiTexture::Font);
  // The text has seven characters, but the space makes no quad; each quad takes six indices.
  EXPECT_EQ(l.commands.back().indexCount / 6, 6u) << "one quad per visible glyph of 'Level 1'";
  Rect panelPx = bounds(l, UiTexture::White);
  EXPECT_EQ(panelPx.min, glm::vec2(440, 260));
  EXPECT_EQ(panelPx.max, glm::vec2(840, 460));
  // Centred text: its glyphs sit inside the panel around the middle.
  Rect glyphs = bounds(l, UiTexture::Font);
  EXPECT_NEAR(glyphs.center().x, 640, 8);
  EXPECT_NEAR(glyphs.center().y, 360, 12);
  EXPECT_GT(glyphs.size().y, 20);
  EXPECT_LT(glyphs.size().y, 50);

  panel.setActive(false);
  EXPECT_TRUE(paint().commands.empty()) << "a hidden panel hides what is on it";
}

TEST_F(UiPainting, FillAmountAndSliderValueShowAsLengths) {
  auto& bar = widget("bar", {640, 100}, {400, 20}).addComponent<Image>();
  bar.fillMethod = FillMethod::Horizontal;
  bar.fillAmount = 0.25f;
  Rect r = bounds(paint(), UiTexture::White);
  EXPECT_FLOAT_EQ(r.size().x, 100);
  bar.setEnabled(false);

  auto& slider = widget("slider", {640, 600}, {400, 20}).addComponent<Slider>();
  slider.fillColor = {0, 1, 0, 1};
  slider.setValue(0.5f);
  const UiDrawList& l = paint();
  // Stays -1, and fails the check below, if no green quad is found. The loop steps one quad at a
  // time and takes the first and third index as opposite corners, so their x difference is the
  // width: half of 400.
  float fillWidth = -1;
  for (const UiCommand& c : l.commands)
    for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; i += 6)
      if (c.kind == UiTexture::White && l.vertices[l.indices[i]].color == glm::vec4(0, 1, 0, 1))
        fillWidth = l.vertices[l.indices[i + 2]].position.x - l.vertices[l.indices[i]].position.x;
  EXPECT_FLOAT_EQ(fillWidth, 200);
}

TEST_F(UiPainting, PreserveAspectFitsTheSquarePictureInsideAWideRect) {
  auto& icon = widget("icon", {300, 300}, {200, 100}).addComponent<Image>();
  icon.setSprite("textures/heart.png");  // 128 x 128
  icon.preserveAspect = true;
  Rect r = bounds(paint(), UiTexture::Image);
  // The smaller of the two scales, 100 / 128, wins and gives 100 x 100, which leaves 50 pixels
  // free to the left and right.
  EXPECT_EQ(r.size(), glm::vec2(100, 100));
  EXPECT_EQ(r.center(), glm::vec2(300, 720 - 300));
  icon.preserveAspect = false;
  EXPECT_EQ(bounds(paint(), UiTexture::Image).size(), glm::vec2(200, 100));
}

}  // namespace
}  // namespace ys
