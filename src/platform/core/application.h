#pragma once
// The application as the game sees it: opening an address in the platform's browser or store,
// and quitting.
#include <functional>
#include <string>
#include <string_view>

namespace ys::Application {

// Opens an address in the browser or the store. Only well-formed http, https and market
// addresses are opened (checkWebAddress, platform/core/web_address.h); anything else (an
// option-like "-x", a file: or javascript: address, "http:", a user name, a control character,
// an address over 2048 bytes) is refused at error level. Every address asked for is a "url" line in the transcript;
// nothing is launched in headless runs and tests. Returns whether the address was handed on.
bool openURL(std::string_view address);
// Who launches addresses in a windowed run (the app sets it).
void setUrlOpener(std::function<bool(const std::string&)> opener);
// Ends the run at the end of this frame; the quit hooks run. With a quit handler set (the
// monkey's), the handler runs instead.
void quit();
void setQuitHandler(std::function<void()> handler);

}  // namespace ys::Application
