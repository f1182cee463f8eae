/*
 * Turns JSON into materials and shares the named ones across the program. A field holding a string
 * goes through Materials::find, which looks among materials defined in code, then among those
 * already loaded, then in the content directory's JSON files; a field holding an object gets a
 * material of its own from Material::fromJson. Bad input travels as FieldError, and each level
 * puts its key or item number in front of the message. One mutex guards both tables of named
 * materials.
 */
#include "platform/render/material.h"

#include <fstream>
#include <mutex>
#include <unordered_map>

#include "platform/core/engine.h"

namespace ys {

// The lookup uses the view as it is, so a std::string is built only when the property is new.
void Material::setFloat(std::string_view property, float value) {
  auto it = floats_.find(property);
  if (it != floats_.end())
    it->second = value;
  else
    floats_.emplace(std::string(property), value);
}

// A stored value equal to the fallback looks the same as a missing one; hasFloat tells them apart.
float Material::getFloat(std::string_view property, float fallback) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? fallback : it->second;
}

bool Material::hasFloat(std::string_view property) const { return floats_.find(property) != floats_.end(); }

// Keys left out keep the defaults of Material. An unknown key throws, so a misspelt one is
// reported and not ignored.
Material Material::fromJson(const Json& j) {
  if (!j.is_object()) throw FieldError("a material is an object, found " + jsonTypeName(j));
  Material m;
  // The codecs need a LoadContext. This one turns their reported errors into FieldError, so the
  // catch below can add the key.
  struct NoRefs : LoadContext {
    void deferReference(std::string, std::function<void(SceneObject&)>) override {}
    void error(const std::string& message) override { throw FieldError(message); }
  } ctx;
  for (auto& [key, value] : j.items()) {
    try {
      if (key == "color") {
        FieldCodec<glm::vec4>::read(m.color, value, ctx);
      } else if (key == "texture") {
        FieldCodec<AssetRef>::read(m.texture, value, ctx);
      } else if (key == "tiling") {
        FieldCodec<glm::vec2>::read(m.tiling, value, ctx);
      } else if (key == "offset") {
        FieldCodec<glm::vec2>::read(m.offset, value, ctx);
      } else if (key == "metallic") {
        FieldCodec<float>::read(m.metallic, value, ctx);
      } else if (key == "roughness") {
        FieldCodec<float>::read(m.roughness, value, ctx);
      } else if (key == "emissive") {
        FieldCodec<glm::vec3>::read(m.emissive, value, ctx);
      } else if (key == "normalTexture") {
        FieldCodec<AssetRef>::read(m.normalTexture, value, ctx);
      } else if (key == "metallicRoughnessTexture") {
        FieldCodec<AssetRef>::read(m.metallicRoughnessTexture, value, ctx);
      } else if (key == "emissiveTexture") {
        FieldCodec<AssetRef>::read(m.emissiveTexture, value, ctx);
      } else if (key == "transparent") {
        FieldCodec<bool>::read(m.transparent, value, ctx);
      } else if (key == "shader") {
        std::string s;
        FieldCodec<std::string>::read(s, value, ctx);
        if (s == "lit")
          m.shader = ShaderKind::Lit;
        else if (s == "unlit")
          m.shader = ShaderKind::Unlit;
        else if (s == "sky")
          m.shader = ShaderKind::Sky;
        else
          throw FieldError("unknown shader '" + s + "' (lit, unlit or sky)");
      } else if (key == "floats") {
        if (!value.is_object()) throw FieldError("expected an object of numbers, found " + jsonTypeName(value));
        for (auto& [fk, fv] : value.items()) {
          if (!fv.is_number()) throw FieldError("'" + fk + "': expected a number, found " + jsonTypeName(fv));
          m.setFloat(fk, fv.get<float>());
        }
      } else if (key != "name") {
        throw FieldError(
            "unknown key (color, texture, tiling, offset, shader, transparent, floats, metallic, roughness, "
            "emissive, normalTexture, metallicRoughnessTexture, emissiveTexture)");
      }
    } catch (const FieldError& e) {
      // A bad shader reads "material key 'shader': unknown shader 'toon' (lit, unlit or sky)".
      throw FieldError("material key '" + key + "': " + e.what());
    }
  }
  return m;
}

namespace Materials {

namespace {
struct Library {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<Material>> defined, loaded;
};
// Built on first use, so define also works from another file's static initialiser.
Library& lib() {
  static Library l;
  return l;
}

// Gives every spelling one key: "materials/wood.json", "materials/wood" and "wood" all become
// "wood". 10 and 5 are the lengths of the prefix and suffix.
std::string bareName(std::string_view name) {
  if (name.starts_with("materials/")) name.remove_prefix(10);
  if (name.ends_with(".json")) name.remove_suffix(5);
  return std::string(name);
}

std::filesystem::path contentDir() {
  return Engine::hasCurrent() ? Engine::current().contentDir() : std::filesystem::path(YS_CONTENT_DIR);
}
}  // namespace

// Returns the shared instance, so a change to it shows for every holder. On failure the message
// goes to `error` if given, otherwise to the log. Failures aren't remembered, so the next call
// tries the file again.
std::shared_ptr<Material> find(std::string_view name, std::string* error) {
  std::string key = bareName(name);
  std::string why;
  {
    // Held while the file is read, so two threads asking for one name can't load it twice.
    std::lock_guard lock(lib().mutex);
    // Code comes first: a defined material hides a file of the same name.
    if (auto it = lib().defined.find(key); it != lib().defined.end()) return it->second;
    if (auto it = lib().loaded.find(key); it != lib().loaded.end()) return it->second;
    std::filesystem::path file = contentDir() / "materials" / (key + ".json");
    if (key.empty() || key.find("..") != std::string::npos) {
      why = "no material named '" + std::string(name) + "'";
    } else if (std::ifstream in{file}) {
      // Parse errors and FieldErrors both end here as a message; nothing is added to `loaded`
      // unless the whole file was read.
      try {
        Json j = Json::parse(in);
        auto m = std::make_shared<Material>(Material::fromJson(j));
        m->name = key;
        lib().loaded.emplace(key, m);
        return m;
      } catch (const std::exception& e) {
        why = file.string() + ": " + e.what();
      }
    } else {
      why = "no material '" + std::string(name) + "' (defined in code or in " + file.string() + ")";
    }
  }
  if (error)
    *error = why;
  else
    log::error("{}", why);
  return nullptr;
}

std::shared_ptr<Material> define(std::string name, Material m) {
  std::string key = bareName(name);
  m.name = key;
  auto p = std::make_shared<Material>(std::move(m));
  std::lock_guard lock(lib().mutex);
  // Replaces an earlier definition of this name; whoever holds the old material keeps it.
  lib().defined[key] = p;
  return p;
}

// The next find reads the files again. Materials already handed out live on with their holders,
// and defined ones stay.
void clearLoaded() {
  std::lock_guard lock(lib().mutex);
  lib().loaded.clear();
}

}  // namespace Materials

void FieldCodec<std::shared_ptr<Material>>::read(std::shared_ptr<Material>& v, const Json& j, LoadContext&) {
  if (j.is_null()) {
    v.reset();
  } else if (j.is_string()) {
    // Passing `err` keeps find from logging; the message reaches the caller in the FieldError
    // instead.
    std::string err;
    auto m = Materials::find(j.get<std::string>(), &err);
    if (!m) throw FieldError(err);
    v = m;
  } else if (j.is_object()) {
    v = std::make_shared<Material>(Material::fromJson(j));
  } else {
    throw FieldError("expected a material name, an inline material or null, found " + jsonTypeName(j));
  }
}

Json FieldCodec<std::shared_ptr<Material>>::write(const std::shared_ptr<Material>& v) {
  if (!v) return nullptr;
  // Named materials are saved as a reference, which bareName reduces to the same key on reading.
  if (!v->name.empty()) return "materials/" + v->name;
  Json j;
  j["color"] = FieldCodec<glm::vec4>::write(v->color);
  return j;
}

void FieldCodec<std::vector<std::shared_ptr<Material>>>::read(std::vector<std::shared_ptr<Material>>& v, const Json& j,
                                                              LoadContext& ctx) {
  v.clear();
  if (!j.is_array()) {
    // A single value counts as a list of one, so null gives one empty entry, while [] gives no
    // entries.
    v.resize(1);
    FieldCodec<std::shared_ptr<Material>>::read(v[0], j, ctx);
    return;
  }
  v.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    try {
      FieldCodec<std::shared_ptr<Material>>::read(v[i], j[i], ctx);
    } catch (const FieldError& e) {
      throw FieldError("item " + std::to_string(i) + ": " + e.what());
    }
  }
}

Json FieldCodec<std::vector<std::shared_ptr<Material>>>::write(const std::vector<std::shared_ptr<Material>>& v) {
  Json a = Json::array();
  for (auto& m : v) a.push_back(FieldCodec<std::shared_ptr<Material>>::write(m));
  return a;
}

}  // namespace ys
