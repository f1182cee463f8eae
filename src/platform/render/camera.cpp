/*
 * Turns a camera's pose, lens fields and viewport rectangle into matrices, and converts between
 * world points and screen pixels. Both conversions use the same projection and view matrices, and
 * both flip y, because GL counts upward and screen points count down from the top.
 */
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/renderer.h"
#include "platform/render/screen.h"

namespace ys {

YS_COMPONENT(Camera, t) {
  t.field("fieldOfView", &Camera::fieldOfView);
  t.field("nearClipPlane", &Camera::nearClipPlane);
  t.field("farClipPlane", &Camera::farClipPlane);
  t.field("backgroundColor", &Camera::backgroundColor);
  t.field("clearFlags", &Camera::clearFlags);
  t.field("depth", &Camera::depth);
  t.field("rect", &Camera::rect);
}

Camera::~Camera() { delist<Renderer>(*this); }

void Camera::onEnable() { enlist<Renderer>(*this); }
void Camera::onDisable() { delist<Renderer>(*this); }

float Camera::aspect() const {
  // At least one pixel each way, so an empty viewport cannot divide by zero. Half the width of a
  // 1920x1080 screen gives 960 / 1080, about 0.89.
  float w = std::max(1.0f, rect.z * static_cast<float>(Screen::width()));
  float h = std::max(1.0f, rect.w * static_cast<float>(Screen::height()));
  return w / h;
}

glm::mat4 Camera::viewMatrix() const {
  // Our cameras look along +Z; GL's eye space looks along -Z.
  glm::mat4 world = glm::translate(glm::mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
  return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix() const {
  // Out-of-range fields are corrected here and stay as written in the component: a near plane of 5
  // with a far plane of 2 gives 5 and 5.01.
  float n = std::max(0.01f, nearClipPlane);
  float f = std::max(n + 0.01f, farClipPlane);
  return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), aspect(), n, f);
}

// A point behind the camera still gets an x and y, but mirrored, so callers must check that z is
// positive.
glm::vec3 Camera::worldToScreenPoint(glm::vec3 world) const {
  glm::vec4 clip = projectionMatrix() * viewMatrix() * glm::vec4(world, 1.0f);
  float distance = glm::dot(world - transform().position(), transform().forward());
  glm::vec2 ndc = glm::vec2(clip) / (std::abs(clip.w) < 1e-6f ? 1e-6f : clip.w);
  float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  // On a full 1920x1080 viewport, ndc (0, 0) becomes x = 960 and y = 540.
  float x = (rect.x + rect.z * (ndc.x * 0.5f + 0.5f)) * sw;
  float yUp = (rect.y + rect.w * (ndc.y * 0.5f + 0.5f)) * sh;
  return {x, sh - yUp, distance};
}

void Camera::screenPointToRay(glm::vec2 screen, glm::vec3& origin, glm::vec3& direction) const {
  float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  glm::vec2 ndc((screen.x / sw - rect.x) / rect.z * 2.0f - 1.0f,
                ((sh - screen.y) / sh - rect.y) / rect.w * 2.0f - 1.0f);
  glm::mat4 inv = glm::inverse(projectionMatrix() * viewMatrix());
  // The same pixel is taken back to the near plane (-1) and the far plane (1); the ray starts on
  // the near plane, not at the camera's position. The viewport's width and height must not be
  // zero.
  glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f), b = inv * glm::vec4(ndc, 1.0f, 1.0f);
  origin = glm::vec3(a) / a.w;
  direction = glm::normalize(glm::vec3(b) / b.w - origin);
}

Camera* Camera::main() {
  if (!Engine::hasCurrent()) return nullptr;
  auto* r = Engine::current().findSystem<Renderer>();
  if (!r) return nullptr;
  Camera* best = nullptr;
  for (Camera* c : r->cameras()) {
    if (c->compareTag("MainCamera")) return c;
    // On equal depth the camera met first is kept.
    if (!best || c->depth < best->depth) best = c;
  }
  return best;
}

}  // namespace ys
