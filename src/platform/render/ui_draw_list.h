#pragma once
// The user interface as quads in screen pixels (top-left origin), drawn over the 3D view in
// submission order. Built by the UI painter, drawn by the GPU renderer.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/ui/picture.h"

namespace ys {

// White: plain colour; Font: a font atlas (alpha); Image: a renderer texture by index;
// Picture: a run-time picture (UiDrawList::pictures); Disc: a soft-edged round spot.
enum class UiTexture : uint8_t { White, Font, Image, Picture, Disc };

struct UiVertex {
  glm::vec2 position;
  glm::vec2 uv;
  glm::vec4 color;
};

struct UiCommand {
  UiTexture kind = UiTexture::White;
  uint32_t texture = 0;  // Font: font index; Image: the renderer's texture index
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiCommand> commands;
  std::vector<std::shared_ptr<const Picture>> pictures;  // UiTexture::Picture indexes these

  void clear() {
    pictures.clear();
    vertices.clear();
    indices.clear();
    commands.clear();
  }
  // A quad with corners p0 (top-left) and p1 (bottom-right).
  void triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 uva, glm::vec2 uvb, glm::vec2 uvc, glm::vec4 color,
                UiTexture kind, uint32_t texture = 0) {
    use(kind, texture);
    auto i = static_cast<uint32_t>(vertices.size());
    vertices.push_back({a, uva, color});
    vertices.push_back({b, uvb, color});
    vertices.push_back({c, uvc, color});
    indices.insert(indices.end(), {i, i + 1, i + 2});
    commands.back().indexCount += 3;
  }

  void quad(glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, glm::vec4 color, UiTexture kind,
            uint32_t texture = 0) {
    use(kind, texture);
    auto b = static_cast<uint32_t>(vertices.size());
    vertices.push_back({p0, uv0, color});
    vertices.push_back({{p1.x, p0.y}, {uv1.x, uv0.y}, color});
    vertices.push_back({p1, uv1, color});
    vertices.push_back({{p0.x, p1.y}, {uv0.x, uv1.y}, color});
    indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    commands.back().indexCount += 6;
  }
  size_t quadCount() const { return indices.size() / 6; }

 private:
  void use(UiTexture kind, uint32_t texture) {
    if (commands.empty() || commands.back().kind != kind || commands.back().texture != texture)
      commands.push_back({kind, texture, static_cast<uint32_t>(indices.size()), 0});
  }
};

}  // namespace ys
