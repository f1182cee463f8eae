#pragma once
// Reading the UI's named settings from scene files: a name out of a fixed list, with an error
// that lists the names allowed.
#include <array>
#include <string>
#include <string_view>

#include "platform/core/reflection.h"

namespace ys::detail {

template <class E, size_t N>
E enumFromName(const Json& j, const std::array<const char*, N>& names) {
  std::string allowed;
  for (size_t i = 0; i < N; ++i) allowed += (i ? ", " : "") + std::string(names[i]);
  if (!j.is_string()) throw FieldError("expected one of " + allowed + ", found " + jsonTypeName(j));
  std::string s = j.get<std::string>();
  for (size_t i = 0; i < N; ++i)
    if (s == names[i]) return static_cast<E>(i);
  throw FieldError("unknown value '" + s + "', expected one of " + allowed);
}

}  // namespace ys::detail
