#pragma once
// The user interface in the frame: engine.system<UiSystem>(), made by the first canvas.
//
// Input phase: opens the frame's input (InputSystem::beginFrame, before anything reads it),
// then delivers this frame's pointer events (the mouse's primary button and every finger) in
// the order they came: a press goes to the topmost widget under the pointer (topmost canvas
// first, later-drawn objects first), drags and the release go to the widget the pointer
// pressed, and a release over the same button clicks it. Then the taps asked for since the last
// input phase (the script's `click`) go the same way: a press and a release at the middle of
// their button.
//
// Drawing: canvases() lists the canvases to draw, back to front; drawOrder() lists every
// shown object under them in the order to draw them (a parent before its children, children
// in order). The renderer draws each object's Image, RawImage, Text, Slider and Joystick that
// isActiveAndEnabled(), at layoutOf(object).screenRect(). Both lists are valid until the next
// change of the scene.
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"

namespace ys {

class UiSystem : public EngineSystem {
 public:
  static constexpr SystemPlace kPlace = SystemPlace::Ui;
  explicit UiSystem(Engine& engine);

  // The screen in pixels (the window sets it; headless runs keep the default).
  glm::vec2 screenSize() const { return screen_; }
  void setScreenSize(glm::vec2 pixels);

  std::vector<Canvas*> canvases() const;
  std::vector<SceneObject*> drawOrder() const;
  // The widget a press at `pixels` would reach, or nullptr (also when a graphic without a
  // widget, such as a panel, covers the place).
  Selectable* widgetAt(glm::vec2 pixels) const;

  void input() override;

  // A tap on the button in the next input phase, as a finger would make it: a press and a
  // release at the middle of its rectangle, through the same dispatch. When it cannot click the
  // button it says so at info level, starting with `label`: "... did nothing (something covers
  // it)" when another widget or a panel is on top there, "... did nothing (hidden or not
  // interactable)" when the button is hidden, disabled, not interactable or under no canvas.
  void tap(Button& button, std::string label);

  // Every canvas from its creation to its destruction, shown or not, in creation order.
  void add(Canvas& c);
  void remove(Canvas& c);

 private:
  void dispatch(const Input::PointerEvent& e);
  struct Tap {
    Ref<Button> button;
    std::string label;
  };
  void runTap(const Tap& t);

  Engine& engine_;
  glm::vec2 screen_{1280.0f, 720.0f};
  ComponentList<Canvas> canvases_;
  std::map<int, Ref<Selectable>> pressed_;  // pointer id -> widget it pressed
  std::vector<Tap> taps_;
};

}  // namespace ys
