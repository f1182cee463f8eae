#pragma once
// Materials: a colour, an optional texture and named float properties ("_Rotation" on the sky).
// Defined in content/materials/<name>.json or in code; found by name ("materials/crate" or
// "crate"). A material found by name is shared by everyone who uses it: changing it changes
// every renderer that draws with it. MeshRenderer::material() gives a renderer its own copy.
//
// content/materials/crate.json:
//   { "color": [0.8, 0.5, 0.2, 1], "texture": "textures/crate.png", "tiling": [4, 4],
//     "offset": [0, 0], "shader": "lit", "transparent": false, "floats": { "_Glossiness": 0.2 },
//     "metallic": 0, "roughness": 0.8, "emissive": [0, 0, 0], "normalTexture": null,
//     "metallicRoughnessTexture": null, "emissiveTexture": null }
// shader: "lit" (default), "unlit" or "sky". Floats the lit shader reads: "_Tile" (metres one
// repeat of the textures covers on each face of the object, however it is scaled; negative turns
// them a quarter, for roads running north-south) and "_Wave" (water: swell height in metres).
// Colours are sRGB; light is worked out in linear space. Metallic and roughness scale the blue
// and green of the metallic-roughness texture.
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/asset_ref.h"
#include "platform/core/reflection.h"

namespace ys {

enum class ShaderKind { Lit, Unlit, Sky };

class Material {
 public:
  std::string name;  // "" for a material made in code and never defined
  glm::vec4 color{1.0f};
  AssetRef texture;
  glm::vec2 tiling{1.0f};  // texture repeats across the mesh's 0..1 coordinates
  glm::vec2 offset{0.0f};
  ShaderKind shader = ShaderKind::Lit;
  bool transparent = false;
  float metallic = 0.0f;
  float roughness = 0.8f;
  glm::vec3 emissive{0.0f};  // sRGB, added to the lit colour
  float normalScale = 1.0f;
  AssetRef normalTexture;
  AssetRef metallicRoughnessTexture;
  AssetRef emissiveTexture;

  void setFloat(std::string_view property, float value);
  float getFloat(std::string_view property, float fallback = 0.0f) const;
  bool hasFloat(std::string_view property) const;
  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }

  std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

  // Reads a material description (the file format above). Throws FieldError naming the key.
  static Material fromJson(const Json& j);

 private:
  std::map<std::string, float, std::less<>> floats_;
};

namespace Materials {
// The material of that name, loaded from content/materials/<name>.json on first use, or one
// defined in code. nullptr, with the reason in `error` (or logged at error level when no
// `error` is given), when there is none or its file is broken. Thread-safe.
std::shared_ptr<Material> find(std::string_view name, std::string* error = nullptr);
// Defines (or replaces) a material by name, for materials made in code.
std::shared_ptr<Material> define(std::string name, Material m);
// Forgets materials loaded from files (tests that write material files).
void clearLoaded();
}  // namespace Materials

// Scene files name a material ("materials/crate"), give one inline ({"color": [1, 0, 0]}),
// or write null for none.
template <>
struct FieldCodec<std::shared_ptr<Material>> {
  static void read(std::shared_ptr<Material>& v, const Json& j, LoadContext&);
  static Json write(const std::shared_ptr<Material>& v);
};

// A list of materials (a renderer's slots): a single name or inline material stands for a
// list of one.
template <>
struct FieldCodec<std::vector<std::shared_ptr<Material>>> {
  static void read(std::vector<std::shared_ptr<Material>>& v, const Json& j, LoadContext& ctx);
  static Json write(const std::vector<std::shared_ptr<Material>>& v);
};

}  // namespace ys
