#pragma once
// The list of enabled components a system walks every frame instead of the scene (the engine's
// update lists, the renderer's cameras and lights, audio sources, canvases, physics bodies).
// Each component keeps its place in the list in an int32_t member (`slot`, -1 while not
// listed), so adding and removing cost no search. A component joins in onEnable and leaves in
// onDisable and in its destructor; enlist/delist in engine.h do that for a system's list.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ys {

// How removal treats the other members.
enum class ListRemoval {
  Swap,      // the last member takes the freed place (order does not matter)
  Ordered,   // the others keep their order (cameras of equal depth, the first light)
  Deferred,  // the place is left empty (nullptr) until compact(), order kept: members may leave
             // while the list is being walked
};

template <class T>
class ComponentList {
 public:
  ComponentList(int32_t T::*slot, ListRemoval removal) : slot_(slot), removal_(removal) {}
  // Members still listed forget their place: a list may go before its members.
  ~ComponentList() { clear(); }
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;

  // At the end; nothing when already listed.
  void add(T& c) {
    if (c.*slot_ >= 0) return;
    c.*slot_ = static_cast<int32_t>(items_.size());
    items_.push_back(&c);
  }

  // Nothing when not listed.
  void remove(T& c) {
    if (c.*slot_ < 0) return;
    auto at = static_cast<size_t>(c.*slot_);
    c.*slot_ = -1;
    switch (removal_) {
      case ListRemoval::Swap:
        items_[at] = items_.back();
        items_.pop_back();
        if (at < items_.size()) items_[at]->*slot_ = static_cast<int32_t>(at);
        break;
      case ListRemoval::Ordered:
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
        for (size_t i = at; i < items_.size(); ++i) items_[i]->*slot_ = static_cast<int32_t>(i);
        break;
      case ListRemoval::Deferred:
        items_[at] = nullptr;
        holes_ = true;
        break;
    }
  }

  bool contains(const T& c) const { return c.*slot_ >= 0; }

  // Closes the empty places a Deferred list's removals left.
  void compact() {
    if (!holes_) return;
    size_t w = 0;
    for (T* c : items_) {
      if (!c) continue;
      c->*slot_ = static_cast<int32_t>(w);
      items_[w++] = c;
    }
    items_.resize(w);
    holes_ = false;
  }

  // Everyone leaves.
  void clear() {
    for (T* c : items_)
      if (c) c->*slot_ = -1;
    items_.clear();
    holes_ = false;
  }

  // Members in list order; a Deferred list may hold nullptr until compact().
  const std::vector<T*>& items() const { return items_; }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  T* operator[](size_t i) const { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  int32_t T::*slot_;
  ListRemoval removal_;
  std::vector<T*> items_;
  bool holes_ = false;
};

}  // namespace ys
