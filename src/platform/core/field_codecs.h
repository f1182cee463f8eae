/*
 * Converts between JSON values and C++ fields through specialisations of FieldCodec, chosen at
 * compile time by the field's type. A read checks the kind and range of the JSON and throws
 * FieldError on a mismatch; a write builds the JSON form back. Enums, lists and arrays hand their
 * contents to the codec of the inner type, so a list of references needs no code of its own.
 * References are not resolved during read: they leave a callback with the LoadContext that fills
 * the field later, so a field must stay at its address until those callbacks have run.
 */
#pragma once
// How scene files write field values. Numbers are JSON numbers, vectors are arrays
// ([x, y, z]), colours are [r, g, b] or [r, g, b, a] in 0..1, references are object paths
// (null for none), lists are arrays. Included by reflection.h.
#include <cmath>
#include <glm/glm.hpp>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace ys {

std::string jsonTypeName(const Json& j);

template <>
struct FieldCodec<bool> {
  static void read(bool& v, const Json& j, LoadContext&) {
    // Nothing is converted: 0, 1 and "true" all throw.
    if (!j.is_boolean()) throw FieldError("expected true or false, found " + jsonTypeName(j));
    v = j.get<bool>();
  }
  static Json write(const bool& v) { return v; }
};

// Integers and floating-point types. bool counts as arithmetic too, so it is excluded to keep its
// own codec the only match.
template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_arithmetic_v<V> && !std::is_same_v<V, bool>>> {
  static void read(V& v, const Json& j, LoadContext&) {
    if (!j.is_number()) throw FieldError("expected a number, found " + jsonTypeName(j));
    if constexpr (std::is_integral_v<V>) {
      // The parser stores 3.0 as a floating-point number, so a whole-number field refuses it
      // although its value is whole.
      if (!j.is_number_integer()) throw FieldError("expected a whole number, found " + j.dump());
      // A parsed non-negative integer is held as unsigned and a negative one as signed, so each is
      // compared in its own 64-bit type. For a uint8_t field, 300 fails the first test against 255
      // and -1 fails the second against 0.
      if (j.is_number_unsigned()
              ? j.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<V>::max())
              : (j.get<long long>() < static_cast<long long>(std::numeric_limits<V>::min()) ||
                 j.get<long long>() > static_cast<long long>(std::numeric_limits<V>::max())))
        throw FieldError("the number " + j.dump() + " is out of range");
      v = static_cast<V>(j.get<long long>());
    } else {
      double d = j.get<double>();
      // Checked before the cast because a double can hold more than the field: 1e39 is finite here
      // but above the largest float, about 3.4e38, so a float field throws.
      if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<V>::max()))
        throw FieldError("the number " + j.dump() + " is out of range");
      v = static_cast<V>(d);
    }
  }
  static Json write(const V& v) { return v; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  // Goes through the int codec, so the scene file holds the enumerator's number, not its name, and
  // a fraction or a value outside int throws.
  static void read(E& v, const Json& j, LoadContext& ctx) {
    int i = 0;
    FieldCodec<int>::read(i, j, ctx);
    v = static_cast<E>(i);
  }
  static Json write(const E& v) { return static_cast<int>(v); }
};

template <>
struct FieldCodec<std::string> {
  static void read(std::string& v, const Json& j, LoadContext&) {
    if (!j.is_string()) throw FieldError("expected a text, found " + jsonTypeName(j));
    v = j.get<std::string>();
  }
  static Json write(const std::string& v) { return v; }
};

template <int N>
struct VecCodec {
  // Accepts minCount to N numbers and writes only the components present; the rest keep what v
  // held before the call. With minCount equal to N the count must match exactly.
  template <class V>
  static void read(V& v, const Json& j, int minCount) {
    if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > N)
      throw FieldError("expected an array of " + std::to_string(minCount == N ? N : minCount) +
                       (minCount == N ? "" : " to " + std::to_string(N)) + " numbers, found " + j.dump());
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) throw FieldError("expected numbers in " + j.dump());
      double d = j[i].get<double>();
      if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        throw FieldError("the number " + j[i].dump() + " is out of range");
      v[static_cast<int>(i)] = static_cast<float>(d);
    }
  }
  template <class V>
  static Json write(const V& v) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};

template <>
struct FieldCodec<glm::vec2> {
  static void read(glm::vec2& v, const Json& j, LoadContext&) { VecCodec<2>::read(v, j, 2); }
  static Json write(const glm::vec2& v) { return VecCodec<2>::write(v); }
};
template <>
struct FieldCodec<glm::vec3> {
  static void read(glm::vec3& v, const Json& j, LoadContext&) { VecCodec<3>::read(v, j, 3); }
  static Json write(const glm::vec3& v) { return VecCodec<3>::write(v); }
};
// Also colours: [r, g, b] keeps alpha at 1.
template <>
struct FieldCodec<glm::vec4> {
  static void read(glm::vec4& v, const Json& j, LoadContext&) {
    // Set before the read, since an array of three leaves the fourth component alone: [1, 0.5, 0]
    // gives (1, 0.5, 0, 1).
    v.a = 1.0f;
    VecCodec<4>::read(v, j, 3);
  }
  static Json write(const glm::vec4& v) { return VecCodec<4>::write(v); }
};

// A reference to a scene object, or to the component of type T on it.
template <class T>
struct FieldCodec<Ref<T>> {
  // Null empties the reference at once, while a path is only queued. The callback holds v and ctx
  // by reference, so both must outlive it. If the object lacks the component, that goes to
  // ctx.error instead of a FieldError, as read has long returned by then, and v stays unchanged.
  static void read(Ref<T>& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    if (!j.is_string()) throw FieldError("expected an object path or null, found " + jsonTypeName(j));
    std::string path = j.get<std::string>();
    ctx.deferReference(path, [&v, path, &ctx](SceneObject& o) {
      if constexpr (std::is_same_v<T, SceneObject>) {
        (void)ctx;  // only components can be missing
        v = Ref<SceneObject>(&o);
      } else {
        T* c = o.getComponent<T>();
        if (!c) {
          ctx.error("object '" + path + "' has no " + componentTypeLabel<T>());
          return;
        }
        v = Ref<T>(c);
      }
    });
  }
  // A destroyed target counts as empty and becomes null. A component is written as its object's
  // path alone; read finds it again through the field's type T.
  static Json write(const Ref<T>& v) {
    if (!v) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>)
      return v->path();
    else
      return v->gameObject().path();
  }
  template <class U>
  static std::string componentTypeLabel() {
    if constexpr (std::is_same_v<U, Component>)
      return "component";
    else {
      // Falls back to a general wording when the type is not in the registry, so the error line
      // can still be built.
      const TypeInfo* t = TypeRegistry::instance().find(std::type_index(typeid(U)));
      return t ? t->name : std::string("component of the wired type");
    }
  }
};

template <class V>
struct FieldCodec<std::vector<V>> {
  static void read(std::vector<V>& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) throw FieldError("expected an array, found " + jsonTypeName(j));
    v.clear();
    v.resize(j.size());  // references are wired into these slots later: never resize again
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldCodec<V>::read(v[i], j[i], ctx);
      } catch (const FieldError& e) {
        // Each level of nesting adds its index, so a bad number in a list of lists reads "item 2:
        // item 0: expected a number, found ...".
        throw FieldError("item " + std::to_string(i) + ": " + e.what());
      }
    }
  }
  static Json write(const std::vector<V>& v) {
    Json a = Json::array();
    for (const auto& x : v) a.push_back(FieldCodec<V>::write(x));
    return a;
  }
};

template <class V, size_t N>
struct FieldCodec<std::array<V, N>> {
  // The length is part of the type, so a shorter or longer JSON array throws before any item is
  // changed.
  static void read(std::array<V, N>& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array() || j.size() != N)
      throw FieldError("expected an array of " + std::to_string(N) + " items, found " + j.dump());
    for (size_t i = 0; i < N; ++i) FieldCodec<V>::read(v[i], j[i], ctx);
  }
  static Json write(const std::array<V, N>& v) {
    Json a = Json::array();
    for (const auto& x : v) a.push_back(FieldCodec<V>::write(x));
    return a;
  }
};

template <>
struct FieldCodec<OpBinding> {
  static void read(OpBinding& v, const Json& j, LoadContext& ctx);
  static Json write(const OpBinding& v);
};

}  // namespace ys
