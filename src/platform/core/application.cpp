#include "platform/core/application.h"

#include <algorithm>
#include <cctype>

#include "platform/core/engine.h"

namespace ys::Application {

namespace {
std::function<bool(const std::string&)>& opener() {
  static std::function<bool(const std::string&)> o;
  return o;
}

bool allowed(std::string_view a) {
  if (a.empty() || a.front() == '-') return false;
  if (std::any_of(a.begin(), a.end(), [](unsigned char c) { return std::iscntrl(c) || std::isspace(c); })) return false;
  size_t colon = a.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(a.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme == "https" || scheme == "http" || scheme == "market";
}
}  // namespace

bool openURL(std::string_view address) {
  std::string a(address);
  if (Engine::hasCurrent()) Engine::current().transcript().record("url", {{"address", a}});
  if (!allowed(address)) {
    log::error("refused to open '{}': only http, https and market addresses are opened", a);
    return false;
  }
  log::info("open {}", a);
  if (!opener()) return true;  // headless: recorded, not launched
  return opener()(a);
}

void setUrlOpener(std::function<bool(const std::string&)> o) { opener() = std::move(o); }

void quit() {
  if (Engine::hasCurrent()) Engine::current().requestQuit();
}

}  // namespace ys::Application
