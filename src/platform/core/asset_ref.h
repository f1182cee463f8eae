#pragma once
// A reference to a file of the game's data by name: a texture or sprite ("textures/pause.png"),
// a material ("materials/sky"), a sound ("sounds/click.wav"), a mesh ("box", "forklift").
// Scene files write it as a text (null or "" for none). The module that uses the asset loads
// it by name and says so at error level when it is missing.
#include <string>

#include "platform/core/reflection.h"

namespace ys {

struct AssetRef {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const AssetRef&) const = default;
};

template <>
struct FieldCodec<AssetRef> {
  static void read(AssetRef& v, const Json& j, LoadContext&) {
    if (j.is_null()) {
      v.name.clear();
      return;
    }
    if (!j.is_string()) throw FieldError("expected an asset name or null, found " + jsonTypeName(j));
    v.name = j.get<std::string>();
    if (v.name.find("..") != std::string::npos || (!v.name.empty() && v.name.front() == '/'))
      throw FieldError("asset name '" + v.name + "' must stay inside content/");
  }
  static Json write(const AssetRef& v) { return v.name; }
};

}  // namespace ys
