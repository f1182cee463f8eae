#pragma once
// A directional light shining along its object's forward (+Z) axis. The first active light
// with shadows on casts them through a shadow map that covers `shadowDistance` metres in
// front of each camera.
#include <glm/glm.hpp>

#include "platform/core/engine.h"

namespace ys {

class Light : public Component {
 public:
  glm::vec4 color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;
  bool shadows = true;
  float shadowStrength = 0.7f;  // 0: no darkening, 1: black shadows
  float shadowDistance = 60.0f;
  glm::vec4 ambient{0.38f, 0.4f, 0.45f, 1.0f};  // the scene's ambient light, from the first light

  ~Light() override;
  void onEnable() override;
  void onDisable() override;

  glm::vec3 direction() const { return transform().forward(); }

  int32_t rendererSlot = -1;
};

}  // namespace ys
