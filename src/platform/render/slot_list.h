#pragma once
// Lists of enabled components that a system walks every frame instead of the scene. Each
// component remembers its place in the list (`slot`, -1 when not listed), so adding and removing
// cost no search.
#include <cstdint>
#include <vector>

namespace ys::slots {

template <class T>
void add(std::vector<T*>& list, T& c, int32_t T::*slot) {
  if (c.*slot >= 0) return;
  c.*slot = static_cast<int32_t>(list.size());
  list.push_back(&c);
}

// Keeps the order of the others (cameras of equal depth and the first light rely on it).
template <class T>
void removeOrdered(std::vector<T*>& list, T& c, int32_t T::*slot) {
  if (c.*slot < 0) return;
  list.erase(list.begin() + c.*slot);
  for (auto i = static_cast<size_t>(c.*slot); i < list.size(); ++i) list[i]->*slot = static_cast<int32_t>(i);
  c.*slot = -1;
}

// For lists whose order does not matter: the last one takes the freed place.
template <class T>
void removeSwap(std::vector<T*>& list, T& c, int32_t T::*slot) {
  if (c.*slot < 0) return;
  auto at = static_cast<size_t>(c.*slot);
  list[at] = list.back();
  list[at]->*slot = static_cast<int32_t>(at);
  list.pop_back();
  c.*slot = -1;
}

}  // namespace ys::slots
