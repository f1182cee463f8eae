#pragma once
// JSON that the game did not write itself (a script line, a queue file read back, a downloaded
// text): its nesting is measured before the parser sees it, so a line nested 70,000 deep is
// refused with a clear error instead of exhausting the stack of whatever walks the value.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ys {

// Far deeper than anything the game writes or reads (its files nest a few levels).
inline constexpr size_t kMaxJsonDepth = 64;

// The deepest nesting of arrays and objects in `text`, counted outside strings. Counting stops
// once it passes `limit`, so the result is at most limit + 1. Linear, without recursion.
inline size_t jsonNesting(std::string_view text, size_t limit = kMaxJsonDepth) {
  size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      if (deepest > limit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// Parses untrusted text. Returns nothing and sets `error` for text that is not JSON or nests
// deeper than `maxDepth`.
inline std::optional<nlohmann::json> parseUntrustedJson(std::string_view text, std::string* error = nullptr,
                                                        size_t maxDepth = kMaxJsonDepth) {
  if (jsonNesting(text, maxDepth) > maxDepth) {
    if (error) *error = "nested deeper than " + std::to_string(maxDepth) + " levels";
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {  // syntax errors and numbers out of range alike
    if (error) *error = e.what();
    return std::nullopt;
  }
}

}  // namespace ys
