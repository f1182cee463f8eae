#pragma once
// Reflection: every component type registers its name, the fields a scene file wires, and its
// operations by name (no argument, or one bool, int, float or string). Scene files set fields
// through it, buttons and slider events bind to operations through it, and delayed calls find
// their operation through it.
//
//   YS_COMPONENT(Timer, t) {
//     t.field("timeLeft", &Timer::timeLeft);
//     t.field("text", &Timer::text);
//     t.op("startTimer", &Timer::startTimer);
//   }
//
// Field values are read by FieldCodec<V>; other modules add codecs for their own value types
// (materials, sprites, sounds) by specialising it.
#include <array>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "platform/core/scene_object.h"

namespace ys {

using Json = nlohmann::json;

// A field value that cannot be used; the scene loader adds file, object path and field.
class FieldError : public std::runtime_error {
 public:
  explicit FieldError(const std::string& what) : std::runtime_error(what) {}
};

// What a scene load knows while it reads fields: where it is (for errors) and how to wire
// references, which are resolved once every object of the file exists.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Calls `assign` with the object at `path` once all objects exist. Paths are from the scene
  // root ("Canvas/levelFailPanel"); inside a prefab they are relative to the prefab's root.
  // A path that names no object is a load error.
  virtual void deferReference(std::string path, std::function<void(SceneObject&)> assign) = 0;
  // Records an error at the current file, object and field, without stopping the load.
  virtual void error(const std::string& message) = 0;
};

template <class V, class Enable = void>
struct FieldCodec;  // static void read(V&, const Json&, LoadContext&); static Json write(const V&)

using OpArg = std::variant<std::monostate, bool, int, float, std::string>;
enum class ArgKind { None, Bool, Int, Float, String };
const char* argKindName(ArgKind k);
// Converts a JSON value to the argument an operation takes; throws FieldError when it cannot.
OpArg opArgFromJson(ArgKind kind, const Json& value);

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, LoadContext&)> read;
  std::function<Json(const Component&)> write;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OpArg&)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type{typeid(void)};
  std::function<Component&(SceneObject&)> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::type_index baseType{typeid(void)};  // a registered base type whose fields and ops apply too

  const TypeInfo* base() const;

  const FieldInfo* field(std::string_view n) const;
  const OpInfo* op(std::string_view n) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& instance();
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  TypeInfo& add(std::string name, std::type_index type);
  std::vector<const TypeInfo*> all() const;

 private:
  std::map<std::string, TypeInfo, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A field of T or of one of its bases.
  template <class V, class B>
  TypeBuilder& field(std::string name, V B::*member) {
    static_assert(std::is_base_of_v<B, T>);
    info_.fields.push_back(
        FieldInfo{std::move(name),
                  [member](Component& c, const Json& j, LoadContext& ctx) {
                    FieldCodec<V>::read(static_cast<T&>(c).*member, j, ctx);
                  },
                  [member](const Component& c) { return FieldCodec<V>::write(static_cast<const T&>(c).*member); }});
    return *this;
  }

  // An operation of T or of one of its bases: no argument, or one bool, int, float or string.
  template <class B>
  TypeBuilder& op(std::string name, void (B::*fn)()) {
    static_assert(std::is_base_of_v<B, T>);
    info_.ops.push_back(
        {std::move(name), ArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class B>
  TypeBuilder& op(std::string name, void (B::*fn)(bool)) {
    return op1<bool, B>(std::move(name), ArgKind::Bool, fn);
  }
  template <class B>
  TypeBuilder& op(std::string name, void (B::*fn)(int)) {
    return op1<int, B>(std::move(name), ArgKind::Int, fn);
  }
  template <class B>
  TypeBuilder& op(std::string name, void (B::*fn)(float)) {
    return op1<float, B>(std::move(name), ArgKind::Float, fn);
  }
  template <class B>
  TypeBuilder& op(std::string name, void (B::*fn)(std::string)) {
    return op1<std::string, B>(std::move(name), ArgKind::String, fn);
  }
  template <class B>
  TypeBuilder& op(std::string name, void (B::*fn)(const std::string&)) {
    return op1<std::string, B>(std::move(name), ArgKind::String, fn);
  }

  // Inherit the fields and operations registered for a base type B of T.
  template <class B>
  TypeBuilder& base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.baseType = std::type_index(typeid(B));
    return *this;
  }

 private:
  template <class A, class B, class Fn>
  TypeBuilder& op1(std::string name, ArgKind kind, Fn fn) {
    static_assert(std::is_base_of_v<B, T>);
    info_.ops.push_back(
        {std::move(name), kind, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<A>(a)); }});
    return *this;
  }
  TypeInfo& info_;
};

template <class T>
bool registerComponentType(const char* name, void (*describe)(TypeBuilder<T>&)) {
  TypeInfo& info = TypeRegistry::instance().add(name, std::type_index(typeid(T)));
  info.create = [](SceneObject& o) -> Component& { return o.addComponent<T>(); };
  TypeBuilder<T> b(info);
  describe(b);
  return true;
}

// A binding of a control's event to an operation: scene files write it as
// {"target": "path/to/object", "component": "GamePlayManager", "op": "pauseGame", "arg": true}.
// The operation and its argument are checked when the scene loads.
struct OpBinding {
  Ref<Component> target;
  const OpInfo* op = nullptr;
  OpArg arg;
  std::string describe() const;
  // Runs the operation inside the dispatch guard; `value` replaces the bound argument for
  // events that carry one (a slider's value).
  void fire() const;
  void fire(const OpArg& value) const;
};

// Calls an operation by name inside the dispatch guard. Returns false (and logs at error level)
// when the type has no such operation or the argument does not fit.
bool callOperation(Component& target, std::string_view op, const OpArg& arg = {});

// How an argument meets the operation it is handed to. A call (callOperation, the script's
// `call`) brings the operation's own kind, an int standing for a float. An event's value (a
// slider's float, a toggle's bool, through OpBinding::fire) is converted as far as it goes: a
// float to an int (truncated), a number to a bool (non-zero), a bool to a number (0 or 1), and
// anything to an empty string for a string operation.
enum class ArgFit { Call, Event };
// The argument as an operation of that kind takes it; nullopt when it does not fit.
std::optional<OpArg> fitOpArg(ArgKind kind, const OpArg& given, ArgFit fit);

}  // namespace ys

// Registers component type T under its own name. Put it in T's .cpp file.
#define YS_COMPONENT(T, builder)                                                                               \
  static void ys_describe_##T(::ys::TypeBuilder<T>& builder);                                                  \
  [[maybe_unused]] static const bool ys_registered_##T = ::ys::registerComponentType<T>(#T, &ys_describe_##T); \
  static void ys_describe_##T([[maybe_unused]] ::ys::TypeBuilder<T>& builder)

#include "platform/core/field_codecs.h"
