#pragma once
// Handles: every scene object and component is reached through a Ref<T>, never a raw pointer
// kept across frames. A Ref whose target was never wired or has been destroyed is empty, and
// using an empty one throws EmptyReference, which the engine's dispatch guard turns into one
// error line (component, operation, object) while the frame goes on. Game code never catches.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace ys {

class Object;

// Thrown by a Ref that is used while empty. Only the engine's dispatch guard catches it.
class EmptyReference : public std::runtime_error {
 public:
  explicit EmptyReference(const std::string& what) : std::runtime_error(what) {}
};

// A slot table with generation numbers: a stale handle is detected, never dereferenced.
// Main thread only.
class HandleTable {
 public:
  struct Id {
    uint32_t index = 0;  // 0 is the empty handle
    uint32_t generation = 0;
    bool operator==(const Id&) const = default;
  };

  static Id acquire(Object* object);
  static void release(Id id);
  static Object* resolve(Id id) {
    auto& t = slots();
    if (id.index == 0 || id.index >= t.size()) return nullptr;
    const Slot& s = t[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  static std::vector<Slot>& slots();
  static std::vector<uint32_t>& freeList();
};

// Base of everything a handle can name: scene objects and components.
class Object {
 public:
  Object() : id_(HandleTable::acquire(this)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { HandleTable::release(id_); }

  HandleTable::Id handleId() const { return id_; }
  // Name used in error lines: the object's path, or the component's type and object path.
  virtual std::string describe() const = 0;

 private:
  HandleTable::Id id_;
};

[[noreturn]] void throwEmptyReference(const char* typeName);

// A handle to an Object of type T. Copyable, cheap, and empty once the target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) id_ = static_cast<const Object*>(target)->handleId();
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Ref(const Ref<U>& other) : id_(other.handleId()) {}

  // The target, or nullptr when empty. Use this to test; use -> and * to act.
  T* get() const { return static_cast<T*>(HandleTable::resolve(id_)); }
  T* operator->() const { return &**this; }
  T& operator*() const {
    T* t = get();
    if (!t) throwEmptyReference(typeid(T).name());
    return *t;
  }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return id_ == o.id_ || (!get() && !o.get()); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  HandleTable::Id handleId() const { return id_; }
  void reset() { id_ = {}; }

 private:
  HandleTable::Id id_;
};

// The object behind a pointer that a lookup returned; a failed lookup (nullptr) counts as an
// empty reference and stops the running operation there.
template <class T>
T& deref(T* p) {
  if (!p) throwEmptyReference(typeid(T).name());
  return *p;
}

}  // namespace ys
