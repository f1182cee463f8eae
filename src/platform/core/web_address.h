#pragma once
// Web addresses from outside the game's code (scene settings, downloaded link texts, run
// options): the one check both the HTTP client and the link opener apply before using one.
//
// An address is taken when it is at most kMaxAddressLength bytes of printable ASCII (no
// control, space or separator character: non-ASCII text such as U+2028 or NEL must come
// percent-encoded), and is `scheme://authority[path][?query][#fragment]` with
// - scheme http or https (and market for addresses opened in the store),
// - an authority that is a host name, an IPv4 address or a bracketed IPv6 address, with an
//   optional port 1-65535, and no user name or password,
// - path, query and fragment of URL characters only, every '%' followed by two hex digits.
#include <cstddef>
#include <string>
#include <string_view>

namespace ys {

inline constexpr size_t kMaxAddressLength = 2048;

enum class AddressUse {
  Fetch,  // downloaded by the HTTP client: http, https
  Open,   // opened in the browser or the store: http, https, market
};

// Empty when the address may be used so; otherwise what is wrong with it, for a log line.
std::string checkWebAddress(std::string_view address, AddressUse use);
inline bool isWebAddress(std::string_view address, AddressUse use) { return checkWebAddress(address, use).empty(); }

}  // namespace ys
