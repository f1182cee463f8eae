/*
 * Looks up component types, fields and operations by name and runs operations with arguments
 * checked against their declared kind. Types enter the registry through add(), and lookups walk
 * from a type to its registered base. Operations are reached two ways: an OpBinding, wired from
 * JSON at load and fired later by an event, or callOperation, which looks the name up at the
 * moment of the call. Both pass the argument through fitOpArg and run the operation inside
 * Engine::guarded, so the stored call always receives the variant alternative it expects.
 */
#include "platform/core/reflection.h"

#include "platform/core/engine.h"

namespace ys {

// The result completes a sentence such as "expected an array, found ...". Simple values are
// quoted, while arrays and objects are only named, which keeps messages short.
std::string jsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean (" + j.dump() + ")";
    case Json::value_t::string:
      return "a text (" + j.dump() + ")";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "a number (" + j.dump() + ")";
  }
}

// None gives "no" so that the callers' text reads "takes no argument".
const char* argKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None:
      return "no";
    case ArgKind::Bool:
      return "bool";
    case ArgKind::Int:
      return "int";
    case ArgKind::Float:
      return "float";
    case ArgKind::String:
      return "string";
  }
  return "?";
}

// Strict on purpose of loading: a value of the wrong JSON type throws instead of being converted.
// JSON null stands for "no argument", so it suits None and is refused by the other kinds.
OpArg opArgFromJson(ArgKind kind, const Json& v) {
  switch (kind) {
    case ArgKind::None:
      if (!v.is_null()) throw FieldError("the operation takes no argument, given " + v.dump());
      return {};
    case ArgKind::Bool:
      if (!v.is_boolean()) throw FieldError("the operation takes a bool argument, given " + jsonTypeName(v));
      return v.get<bool>();
    case ArgKind::Int:
      // The JSON library keeps integers and floating-point numbers apart, so 3 is accepted here
      // and 3.0 is refused.
      if (!v.is_number_integer()) throw FieldError("the operation takes an int argument, given " + jsonTypeName(v));
      return static_cast<int>(v.get<long long>());
    case ArgKind::Float:
      // Any JSON number passes, so a scene file may write 1 where 1.0 is meant.
      if (!v.is_number()) throw FieldError("the operation takes a float argument, given " + jsonTypeName(v));
      return v.get<float>();
    case ArgKind::String:
      if (!v.is_string()) throw FieldError("the operation takes a string argument, given " + jsonTypeName(v));
      return v.get<std::string>();
  }
  return {};
}

// typeid(void) marks a type without a base. The base is looked up on each call and not when it is
// declared, so a derived type may register before its base does.
const TypeInfo* TypeInfo::base() const {
  if (baseType == std::type_index(typeid(void))) return nullptr;
  return TypeRegistry::instance().find(baseType);
}

// The search starts at the type itself and climbs, so a derived type's field hides a base field of
// the same name. The returned pointer refers into the type's vector and stays valid only while no
// field is added to it.
const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base())
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

// Same climb as field(): the nearest type that has the name wins. OpBinding keeps the returned
// pointer, so operations must not be added to a type once bindings to it exist.
const OpInfo* TypeInfo::op(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base())
    for (auto& o : t->ops)
      if (o.name == n) return &o;
  return nullptr;
}

TypeRegistry& TypeRegistry::instance() {
  // A function-local static is built on first use, so registrations that run during static
  // initialisation find it ready, whatever order the source files are initialised in.
  static TypeRegistry r;
  return r;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// Returns the entry with only its name and type set; the caller fills in the rest. std::map never
// moves its nodes, so this reference and the pointer kept in byType_ survive later additions.
TypeInfo& TypeRegistry::add(std::string name, std::type_index type) {
  auto [it, inserted] = byName_.try_emplace(name);
  // try_emplace was given a copy of the name, so it is still intact for this message.
  if (!inserted) throw std::logic_error("component type '" + name + "' registered twice");
  it->second.name = std::move(name);
  it->second.type = type;
  byType_[type] = &it->second;
  return it->second;
}

// The order is alphabetical by type name, because byName_ is a sorted map.
std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : byName_) out.push_back(&t);
  return out;
}

// Gives nullptr when the exact type was never registered; no base type is tried in its place.
const TypeInfo* detail::typeInfoFor(const std::type_info& t) {
  return TypeRegistry::instance().find(std::type_index(t));
}

std::string OpBinding::describe() const {
  std::string s = op ? op->name : std::string("(no operation)");
  if (Component* c = target.get()) s = c->describe() + "." + s;
  return s;
}

void OpBinding::fire() const { fire(arg); }

// A binding with no operation does nothing, silently. One whose target is gone logs an error and
// stops, since a target can disappear between the load and the event.
void OpBinding::fire(const OpArg& value) const {
  Component* c = target.get();
  if (!op) return;
  if (!c) {
    log::error("{} stopped: {}", op->name, "empty reference to its target component");
    return;
  }
  const OpInfo* o = op;
  // An event without a value of its own passes the bound argument.
  auto a = fitOpArg(o->arg, std::holds_alternative<std::monostate>(value) ? arg : value, ArgFit::Event);
  // No fit is left for cases such as a text handed to an int operation; nothing is called then.
  if (!a) {
    log::error("{}: operation '{}' takes {} argument", c->describe(), o->name, argKindName(o->arg));
    return;
  }
  // The lambda captures by reference, which requires guarded to run it before fire() returns.
  Engine::guarded(c, o->name, [&] { o->call(*c, *a); });
}

bool callOperation(Component& target, std::string_view opName, const OpArg& arg) {
  // The lookup goes through the target's own type information, so inherited operations are found
  // too. A target without type information ends in the same "unknown operation" error.
  const OpInfo* op = target.typeInfo() ? target.typeInfo()->op(opName) : nullptr;
  if (!op) {
    log::error("{}: unknown operation '{}'", target.describe(), opName);
    return false;
  }
  auto a = fitOpArg(op->arg, arg, ArgFit::Call);
  if (!a) {
    log::error("{}: operation '{}' takes {} argument", target.describe(), opName, argKindName(op->arg));
    return false;
  }
  return Engine::guarded(&target, op->name, [&] { op->call(target, *a); });
}

// The result, when there is one, holds exactly the alternative that belongs to `kind`, which lets
// the registered call use std::get without a check. For example, an event value of 0.7 becomes 0
// for an int operation and true for a bool one, while a plain call with 0.7 is refused by both.
std::optional<OpArg> fitOpArg(ArgKind kind, const OpArg& given, ArgFit fit) {
  const bool event = fit == ArgFit::Event;
  // The value as a number, when it is one (a bool counts only for events).
  std::optional<double> number;
  if (auto* i = std::get_if<int>(&given)) number = *i;
  if (auto* f = std::get_if<float>(&given)) number = *f;
  if (auto* b = std::get_if<bool>(&given); b && event) number = *b ? 1.0 : 0.0;
  switch (kind) {
    case ArgKind::None:
      // An event's value is dropped here, so a slider can drive an operation that takes nothing.
      if (event || std::holds_alternative<std::monostate>(given)) return OpArg{};
      return std::nullopt;
    case ArgKind::Bool:
      if (std::holds_alternative<bool>(given)) return given;
      if (event && number) return OpArg{*number != 0.0};
      return std::nullopt;
    case ArgKind::Int:
      if (std::holds_alternative<int>(given)) return given;
      if (event && number) return OpArg{static_cast<int>(*number)};
      return std::nullopt;
    case ArgKind::Float:
      if (std::holds_alternative<float>(given)) return given;
      // `number` was filled above whenever an int was given, so the dereference holds for calls as
      // well as events.
      if (std::holds_alternative<int>(given) || (event && number)) return OpArg{static_cast<float>(*number)};
      return std::nullopt;
    case ArgKind::String:
      if (std::holds_alternative<std::string>(given)) return given;
      if (event) return OpArg{std::string()};
      return std::nullopt;
  }
  return std::nullopt;
}

// The operation and its argument are checked at once, but the target waits, because its object may
// not have been built yet.
void FieldCodec<OpBinding>::read(OpBinding& v, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) throw FieldError("expected a binding {target, component, op[, arg]}, found " + jsonTypeName(j));
  for (auto& [k, val] : j.items())
    if (k != "target" && k != "component" && k != "op" && k != "arg")
      throw FieldError("unknown binding key '" + k + "'");
  if (!j.contains("target") || !j["target"].is_string()) throw FieldError("binding needs a \"target\" object path");
  if (!j.contains("component") || !j["component"].is_string()) throw FieldError("binding needs a \"component\" type");
  if (!j.contains("op") || !j["op"].is_string()) throw FieldError("binding needs an \"op\" name");
  std::string typeName = j["component"].get<std::string>();
  const TypeInfo* type = TypeRegistry::instance().find(typeName);
  if (!type) throw FieldError("binding names unknown component type '" + typeName + "'");
  std::string opName = j["op"].get<std::string>();
  const OpInfo* op = type->op(opName);
  if (!op) throw FieldError("binding names unknown operation '" + opName + "' of " + typeName);
  v.op = op;
  // A missing "arg" is passed on as null, which is right for an operation without an argument and
  // an error for the others.
  v.arg = opArgFromJson(op->arg, j.contains("arg") ? j["arg"] : Json());
  std::string path = j["target"].get<std::string>();
  // `v` is captured by reference and written after this function has returned, so the component
  // that holds the binding must stay where it is until references are resolved. The path and type
  // name are copied because they are locals.
  ctx.deferReference(path, [&v, &ctx, path, typeName](SceneObject& o) {
    Component* c = o.componentOfType(typeName);
    if (!c) {
      ctx.error("binding target '" + path + "' has no " + typeName);
      return;
    }
    v.target = Ref<Component>(c);
  });
}

Json FieldCodec<OpBinding>::write(const OpBinding& v) {
  Json j = Json::object();
  if (Component* c = v.target.get()) {
    j["target"] = c->gameObject().path();
    j["component"] = c->typeName();
  }
  if (v.op) j["op"] = v.op->name;
  return j;
}

}  // namespace ys
