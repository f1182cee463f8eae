#pragma once
// A camera draws the scene from its object's position along its forward (+Z) axis. Every
// active camera draws, in order of depth (lowest first, so higher depths draw on top), into
// its viewport rectangle.
#include <glm/glm.hpp>

#include "platform/core/engine.h"

namespace ys {

enum class CameraClear { Sky = 0, Color = 1, DepthOnly = 2, Nothing = 3 };

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  glm::vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  CameraClear clearFlags = CameraClear::Sky;  // scene files: 0 sky, 1 colour, 2 depth only, 3 nothing
  float depth = 0.0f;
  glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  // viewport: x, y, width, height, 0..1 of the screen

  ~Camera() override;
  void onEnable() override;
  void onDisable() override;

  // Width over height of the camera's viewport on the current screen.
  float aspect() const;
  glm::mat4 viewMatrix() const;
  glm::mat4 projectionMatrix() const;
  // Screen pixels from the top-left (as Input::pointer), z the distance in front of the camera
  // (negative behind it).
  glm::vec3 worldToScreenPoint(glm::vec3 world) const;
  // The ray from the camera through a screen point (pixels from the top-left).
  void screenPointToRay(glm::vec2 screen, glm::vec3& origin, glm::vec3& direction) const;

  // The active camera tagged "MainCamera", else the active camera of lowest depth; nullptr
  // when none is active.
  static Camera* main();

  int32_t rendererSlot = -1;
};

}  // namespace ys
