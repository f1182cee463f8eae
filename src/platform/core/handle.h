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

// An id into a SlotTable: the slot and the generation it had when it was taken.
struct SlotId {
  uint32_t index = 0;  // 0 is the empty id
  uint32_t generation = 0;
  bool operator==(const SlotId&) const = default;
};

// Slots with generation numbers, the one mechanism behind handles and the scheduler's routines:
// releasing a slot raises its generation, so an id kept from before resolves to nothing instead
// of to whatever takes the slot next. Released slots are reused, their values kept for the next
// user. Main thread only.
template <class T>
class SlotTable {
 public:
  // A slot (a released one first) holding `value`.
  SlotId acquire(T value) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.value = std::move(value);
    s.used = true;
    return {index, s.generation};
  }
  // Stale or empty ids change nothing. The value stays in the slot until it is taken again.
  void release(SlotId id) {
    if (!valid(id)) return;
    Slot& s = slots_[id.index];
    s.used = false;
    ++s.generation;
    free_.push_back(id.index);
  }
  bool valid(SlotId id) const {
    return id.index != 0 && id.index < slots_.size() && slots_[id.index].used &&
           slots_[id.index].generation == id.generation;
  }
  // The value of a live id, or nullptr.
  T* resolve(SlotId id) { return valid(id) ? &slots_[id.index].value : nullptr; }
  const T* resolve(SlotId id) const { return valid(id) ? &slots_[id.index].value : nullptr; }
  // Calls fn(SlotId, T&) on every slot in use.
  template <class F>
  void forEachUsed(F&& fn) {
    for (uint32_t i = 1; i < slots_.size(); ++i)
      if (slots_[i].used) fn(SlotId{i, slots_[i].generation}, slots_[i].value);
  }
  size_t usedCount() const { return slots_.size() - 1 - free_.size(); }

 private:
  struct Slot {
    T value{};
    uint32_t generation = 1;
    bool used = false;
  };
  std::vector<Slot> slots_{1};  // slot 0 stays empty
  std::vector<uint32_t> free_;
};

// The handles of every scene object and component.
class HandleTable {
 public:
  using Id = SlotId;
  static Id acquire(Object* object) { return table().acquire(object); }
  static void release(Id id) { table().release(id); }
  static Object* resolve(Id id) {
    Object* const* o = table().resolve(id);
    return o ? *o : nullptr;
  }

 private:
  static SlotTable<Object*>& table();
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
