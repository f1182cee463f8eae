/*
 * Loads a small menu from scene text and checks that its widgets work with no further wiring in
 * code. scene() builds the JSON with one variable part, the label's alignment: the first test
 * passes an allowed name and clicks the button, the second passes a name the loader refuses. The
 * click travels from Input through one engine frame to the button, and from its onClick binding to
 * the receiver object, which writes it into heard.
 */
#include <gtest/gtest.h>

#include "platform/core/scene_file.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_fixture.h"

namespace ys::test {
namespace {

// The alignment is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
std::string scene(const std::string& alignment) {
  return R"({"name": "Menu", "objects": [
    {"name": "receiver", "components": [{"type": "Receiver"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"sortOrder": 2}}], "children": [
      {"name": "playBtn", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [100, 100]}},
        {"type": "Button", "fields": {"interactable": true, "onClick": [
          {"target": "receiver", "component": "Receiver", "op": "pick", "arg": 4}]}}],
       "children": [{"name": "label", "components": [
          {"type": "Text", "fields": {"text": "Play", "alignment": ")" +
         alignment + R"(", "color": [1, 0, 0]}}]}]},
      {"name": "lift", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 1], "sizeDelta": [60, -100]}},
        {"type": "Slider", "fields": {"direction": "BottomToTop", "minValue": -1}}]}
    ]}]})";
}

TEST(UiScene, SceneFilesWireWidgetsAndTheirBindings) {
  Engine engine;
  engine.activateScene(parseSceneText(scene("MiddleCenter"), "menu.json", engine.contentDir()));
  auto* b = engine.find("Canvas/playBtn")->getComponent<Button>();
  auto* label = engine.find("Canvas/playBtn/label")->getComponent<Text>();
  EXPECT_EQ(label->alignment, TextAlign::MiddleCenter);
  // The scene gives three colour components; the alpha is filled in as 1.
  EXPECT_EQ(label->color, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(engine.find("Canvas/lift")->getComponent<Slider>()->direction, SliderDirection::BottomToTop);

  // The button sits at (100, 100) from the bottom left, while the pointer counts from the top: 720
  // - 100 = 620. Press and release both arrive before the single frame and must still count as a
  // click.
  Input::setPointer({100, 620});
  Input::setMouseButton(0, true);
  Input::setMouseButton(0, false);
  runFrames(engine, 1);
  EXPECT_EQ(engine.find("receiver")->getComponent<Receiver>()->heard, (std::vector<std::string>{"pick 4"}));
  EXPECT_TRUE(b->press());
}

TEST(UiScene, AnUnknownAlignmentIsALoadErrorNamingWhereAndWhatIsAllowed) {
  Engine engine;
  try {
    engine.activateScene(parseSceneText(scene("Centre"), "menu.json", engine.contentDir()));
    FAIL() << "the scene was accepted";
  } catch (const SceneLoadError& e) {
    // An ASSERT, because the next line reads the first error.
    ASSERT_EQ(e.errors().size(), 1u);
    std::string text = e.errors()[0].text();
    for (const char* part : {"menu.json", "Canvas/playBtn/label", "alignment", "'Centre'", "MiddleCenter"})
      EXPECT_NE(text.find(part), std::string::npos) << part << " missing from: " << text;
  }
  EXPECT_EQ(engine.find("Canvas"), nullptr) << "nothing of a refused scene is loaded";
}

}  // namespace
}  // namespace ys::test
