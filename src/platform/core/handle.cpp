/*
 * Holds the one slot table behind all handles and turns the use of an empty handle into an
 * exception naming the target's type.
 */
#include "platform/core/handle.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace ys {

SlotTable<Object*>& HandleTable::table() {
  // Built on first use, so it exists before the first handle is taken.
  static SlotTable<Object*> t;
  return t;
}

void throwEmptyReference(const char* typeName) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeName, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : typeName;
  // "ys::SceneObject" is reported as "SceneObject".
  if (name.rfind("ys::", 0) == 0) name = name.substr(4);
  throw EmptyReference("empty reference to " + name);
}

}  // namespace ys
