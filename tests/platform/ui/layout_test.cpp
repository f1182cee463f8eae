/*
 * Checks how UI rectangles get from canvas units to screen pixels. A parameterised suite sets a
 * screen size, then compares the canvas scale and two anchored rectangles with expected pixels;
 * the other tests cover the scale formula and nested objects. Expected rectangles are counted from
 * the top of the screen, though anchors and offsets count upwards from the bottom.
 */
#include <gtest/gtest.h>

#include "platform/ui/ui_fixture.h"

namespace ys::test {
namespace {

// The tolerance leaves room for expected values that are rounded to two decimals.
void expectRect(const Rect& r, glm::vec2 min, glm::vec2 max) {
  EXPECT_NEAR(r.min.x, min.x, 0.05f);
  EXPECT_NEAR(r.min.y, min.y, 0.05f);
  EXPECT_NEAR(r.max.x, max.x, 0.05f);
  EXPECT_NEAR(r.max.y, max.y, 0.05f);
}

struct ScreenCase {
  glm::vec2 screen;
  float scale;
  Rect corner;  // a 200x100 rect 20 units in from the top-right corner, in pixels
  Rect inset;   // a stretched rect 20 units in from every edge, in pixels
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.screen.x << "x" << c.screen.y; }

class Layout : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(Layout, CanvasScalesWithTheScreenAndAnchoredRectsFollow) {
  const ScreenCase& c = GetParam();
  engine.system<UiSystem>().setScreenSize(c.screen);
  auto& cv = *canvas->getComponent<Canvas>();
  EXPECT_NEAR(cv.scaleFactor(), c.scale, 1e-4f);
  EXPECT_NEAR(cv.size().x * c.scale, c.screen.x, 0.01f);

  auto& corner = engine.createObject("corner", canvas).addComponent<UiRect>();
  // With anchors and pivot on the top-right corner, the offset moves that corner itself: at scale
  // 2 on 2560 x 1440 it lands at x 2520, y 40, and the rectangle reaches 400 pixels left and 200
  // down.
  corner.anchorMin = corner.anchorMax = corner.pivot = glm::vec2(1.0f);
  corner.anchoredPosition = {-20.0f, -20.0f};
  corner.sizeDelta = {200.0f, 100.0f};
  expectRect(corner.screenRect(), c.corner.min, c.corner.max);

  auto& inset = engine.createObject("inset", canvas).addComponent<UiRect>();
  inset.anchorMin = glm::vec2(0.0f);
  inset.anchorMax = glm::vec2(1.0f);
  // Between spread anchors sizeDelta is added to the parent's size: 1280 - 40 = 1240 units wide,
  // with 20 left on either side.
  inset.sizeDelta = {-40.0f, -40.0f};
  expectRect(inset.screenRect(), c.inset.min, c.inset.max);
}

// Half way is a geometric mean: sqrt(1.875 x 1.5) = 1.677051, where the plain average would be
// 1.6875. The margin of 20 units then becomes 33.54 pixels.
INSTANTIATE_TEST_SUITE_P(
    Screens, Layout,
    ::testing::Values(ScreenCase{{1280, 720}, 1.0f, {{1060, 20}, {1260, 120}}, {{20, 20}, {1260, 700}}},
                      ScreenCase{{2560, 1440}, 2.0f, {{2120, 40}, {2520, 240}}, {{40, 40}, {2520, 1400}}},
                      ScreenCase{{640, 360}, 0.5f, {{530, 10}, {630, 60}}, {{10, 10}, {630, 350}}},
                      // A wide phone: the width and height ratios (1.875 and 1.5) meet half way.
                      ScreenCase{{2400, 1080},
                                 1.677051f,
                                 {{2031.05f, 33.54f}, {2366.46f, 201.25f}},
                                 {{33.54f, 33.54f}, {2366.46f, 1046.46f}}}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names, hence the x between
      // the numbers.
      return std::to_string(int(info.param.screen.x)) + "x" + std::to_string(int(info.param.screen.y));
    });

TEST(CanvasScale, MatchPicksWidthHeightOrBetween) {
  EXPECT_NEAR(canvasScaleFactor({2400, 1080}, {1280, 720}, 0.0f), 1.875f, 1e-4f);
  EXPECT_NEAR(canvasScaleFactor({2400, 1080}, {1280, 720}, 1.0f), 1.5f, 1e-4f);
  EXPECT_EQ(canvasScaleFactor({0, 0}, {1280, 720}, 0.5f), 1.0f) << "a zero screen must not divide by zero";
}

TEST_F(UiTest, ChildRectsLayInsideTheirParentAndScaleWithIt) {
  SceneObject& parent = place("parent", {640, 360}, {200, 100});
  parent.transform().setLocalScale({2.0f, 2.0f, 1.0f});
  SceneObject& child = place("child", {10, 10}, {20, 20}, &parent);
  SceneObject& plain = engine.createObject("plain", &parent);  // no UiRect of its own

  expectRect(parent.getComponent<UiRect>()->screenRect(), {440, 260}, {840, 460});
  // The child spans 0 to 20 units from the parent's bottom-left corner, doubled by the parent's
  // scale: x 440 to 480, and 40 pixels up from the bottom edge at 460.
  expectRect(child.getComponent<UiRect>()->screenRect(), {440, 420}, {480, 460});
  expectRect(layoutOf(plain).screenRect(), {440, 260}, {840, 460});
  EXPECT_EQ(layoutOf(engine.createObject("outside")).canvas, nullptr);
}

}  // namespace
}  // namespace ys::test
