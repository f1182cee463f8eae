/*
 * Holds the run's options as text and converts them only when they are read. Three tables sit side
 * by side: values, descriptions and checks, joined only by the option's key. set() stores whatever
 * it is given; a check runs only when checkValue() is called. The typed getters fall back to the
 * caller's default when an option is absent or unreadable, and log an error in the second case.
 */
#include "platform/core/run_options.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/core/log.h"

namespace ys::RunOptions {

namespace {
// Each table is a function-local static, so a module may call describe() or set() during static
// initialisation.
std::map<std::string, std::string, std::less<>>& values() {
  static std::map<std::string, std::string, std::less<>> v;
  return v;
}
std::map<std::string, std::string>& meanings() {
  static std::map<std::string, std::string> m;
  return m;
}
std::map<std::string, Check, std::less<>>& checks() {
  static std::map<std::string, Check, std::less<>> c;
  return c;
}
std::string numberText(double v) {
  std::string s = fmt::format("{}", v);
  return s;
}
}  // namespace

// Setting a key again replaces its earlier value.
void set(std::string key, std::string value) { values()[std::move(key)] = std::move(value); }
void clear() { values().clear(); }

std::optional<std::string> get(std::string_view key) {
  auto it = values().find(key);
  if (it == values().end()) return std::nullopt;
  return it->second;
}

std::string getString(std::string_view key, std::string fallback) {
  auto v = get(key);
  return v ? *v : fallback;
}

double getNumber(std::string_view key, double fallback) {
  auto v = get(key);
  if (!v) return fallback;
  char* end = nullptr;
  double d = std::strtod(v->c_str(), &end);
  // The whole text has to be used up, so "12ms" is refused because parsing stops at the "m". The
  // empty text needs its own test: strtod then leaves `end` on the terminator, as it does after a
  // good number.
  if (v->empty() || (end && *end != '\0')) {
    log::error("option {}={} is not a number; using {}", key, *v, fallback);
    return fallback;
  }
  return d;
}

bool getBool(std::string_view key, bool fallback) {
  auto v = get(key);
  if (!v) return fallback;
  // The comparison is exact and case-sensitive, so "True" logs an error and gives the fallback.
  if (*v == "1" || *v == "true" || *v == "yes") return true;
  if (*v == "0" || *v == "false" || *v == "no") return false;
  log::error("option {}={} is not true or false; using {}", key, *v, fallback ? "true" : "false");
  return fallback;
}

const std::map<std::string, std::string, std::less<>>& all() { return values(); }

void describe(std::string key, std::string meaning, Check check) {
  // The check is stored first because the next line moves the key away. Describing a key again
  // without a check keeps the check it had.
  if (check) checks()[key] = std::move(check);
  meanings()[std::move(key)] = std::move(meaning);
}

std::string checkValue(std::string_view key, const std::string& value) {
  auto it = checks().find(key);
  return it == checks().end() ? std::string() : it->second(value);
}

// The returned check owns copies of its limits, so it can outlive this call.
Check numberIn(double lo, double hi, bool whole) {
  return [lo, hi, whole](const std::string& v) -> std::string {
    const std::string want =
        std::string(whole ? "a whole number" : "a number") + " from " + numberText(lo) + " to " + numberText(hi);
    char* end = nullptr;
    // strtod would skip leading blanks, so a text that starts with one is refused up front; `end`
    // then stays null and the test below fails.
    const double d =
        v.empty() || std::isspace(static_cast<unsigned char>(v.front())) ? NAN : std::strtod(v.c_str(), &end);
    // isfinite turns away "inf" and "nan", which strtod accepts. A whole number is judged by value
    // and not by spelling: "2.0" passes and "2.5" does not.
    if (!end || *end != '\0' || !std::isfinite(d) || d < lo || d > hi || (whole && d != std::floor(d)))
      return "expected " + want;
    return {};
  };
}

Check boolean() {
  return [](const std::string& v) -> std::string {
    for (const char* ok : {"1", "true", "yes", "0", "false", "no"})
      if (v == ok) return {};
    return "expected true or false (1, true, yes, 0, false, no)";
  };
}
const std::map<std::string, std::string>& descriptions() { return meanings(); }

}  // namespace ys::RunOptions
