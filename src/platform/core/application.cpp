/*
 * Passes addresses and quit requests to handlers set from outside. Without an opener, an accepted
 * address still counts as handed on; without a quit handler, the current engine is asked to quit.
 * An address is recorded before it is checked, so the transcript shows refused ones too.
 */
#include "platform/core/application.h"

#include "platform/core/engine.h"
#include "platform/core/web_address.h"

namespace ys::Application {

namespace {
// A static inside the function is built on first use, so it is ready even if set during static
// initialisation.
std::function<bool(const std::string&)>& opener() {
  static std::function<bool(const std::string&)> o;
  return o;
}
}  // namespace

bool openURL(std::string_view address) {
  std::string a(address);
  if (Engine::hasCurrent()) Engine::current().transcript().record("url", {{"address", a}});
  if (std::string why = checkWebAddress(address, AddressUse::Open); !why.empty()) {
    // A hostile address may be huge: the log shows its start.
    log::error("refused to open '{}': {}", a.size() > 200 ? a.substr(0, 200) + "..." : a, why);
    return false;
  }
  log::info("open {}", a);
  if (!opener()) return true;  // headless: recorded, not launched
  return opener()(a);
}

void setUrlOpener(std::function<bool(const std::string&)> o) { opener() = std::move(o); }

std::function<void()>& quitHandler() {
  static std::function<void()> h;
  return h;
}

void setQuitHandler(std::function<void()> handler) { quitHandler() = std::move(handler); }

void quit() {
  if (quitHandler()) {
    quitHandler()();
    return;
  }
  if (Engine::hasCurrent()) Engine::current().requestQuit();
}

}  // namespace ys::Application
