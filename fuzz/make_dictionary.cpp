// Prints a libFuzzer dictionary for scene files and script lines: the keys of the file format
// and every component type, field and operation name of the registry, as quoted JSON strings.
#include <iostream>
#include <set>
#include <string>

#include "platform/core/reflection.h"

int main() {
  std::set<std::string> words = {
      "name",    "tag",    "active",   "survivesLoads", "position",  "rotation", "scale",    "components", "type",
      "enabled", "fields", "children", "prefab",        "overrides", "objects",  "target",   "component",  "op",
      "at",      "do",     "path",     "arg",           "click",     "call",     "key",      "hold",       "control",
      "value",   "move",   "to",       "quit",          "Back",      "Player",   "GamePlay", "forklift",   "truck"};
  for (const ys::TypeInfo* t : ys::TypeRegistry::instance().all()) {
    words.insert(t->name);
    for (auto& f : t->fields) words.insert(f.name);
    for (auto& o : t->ops) words.insert(o.name);
  }
  for (auto& w : words) {
    std::cout << '"' << '\\' << '"';
    for (char c : w) {
      if (c == '"' || c == '\\') std::cout << '\\';
      std::cout << c;
    }
    std::cout << '\\' << '"' << '"' << '\n';
  }
  return 0;
}
