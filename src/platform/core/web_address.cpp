/*
 * Checks an address from left to right and returns the first problem as text; an empty string
 * means it passed. checkWebAddress filters length and bytes, splits off scheme, authority and
 * port, gives the host to hostError, then walks the remaining path, query and fragment character
 * by character. Nothing is kept between calls, and the pieces are views into the caller's text.
 */
#include "platform/core/web_address.h"

#include <algorithm>

namespace ys {

namespace {

// The ASCII ranges are spelled out, so the result does not depend on the locale and bytes outside
// ASCII never match.
bool alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool hex(char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Characters a path, query or fragment may hold besides '%' escapes (RFC 3986).
bool urlChar(char c) {
  if (alpha(c) || digit(c)) return true;
  static constexpr std::string_view kOthers = "-._~!$&'()*+,;=:@/?#";
  return kOthers.find(c) != std::string_view::npos;
}

std::string hostError(std::string_view host) {
  if (host.empty()) return "no host";
  if (host.front() == '[') {
    // The shortest bracketed host that passes is "[::]", four characters.
    if (host.size() < 4 || host.back() != ']') return "a bracketed host that is not an IPv6 address";
    const std::string_view inner = host.substr(1, host.size() - 2);
    if (!std::all_of(inner.begin(), inner.end(), [](char c) { return hex(c) || c == ':' || c == '.'; }) ||
        inner.find(':') == std::string_view::npos)
      return "a bracketed host that is not an IPv6 address";
    return {};
  }
  if (host.size() > 253) return "a host name longer than 253 characters";
  size_t start = 0;
  // The `<=` gives a trailing dot one more round: for "a." the start reaches 2, the host's size,
  // and the empty label is refused. Without a trailing dot the start ends one past the size and
  // the loop stops.
  while (start <= host.size()) {
    size_t dot = host.find('.', start);
    if (dot == std::string_view::npos) dot = host.size();
    const std::string_view label = host.substr(start, dot - start);
    if (label.empty()) return "an empty part in the host name";
    if (label.size() > 63) return "a host name part longer than 63 characters";
    if (label.front() == '-' || label.back() == '-') return "a host name part that starts or ends with '-'";
    if (!std::all_of(label.begin(), label.end(), [](char c) { return alpha(c) || digit(c) || c == '-'; }))
      return "a host name with characters other than letters, digits, '-' and '.'";
    start = dot + 1;
  }
  return {};
}

}  // namespace

std::string checkWebAddress(std::string_view a, AddressUse use) {
  if (a.empty()) return "empty address";
  if (a.size() > kMaxAddressLength)
    return "address of " + std::to_string(a.size()) + " bytes (at most " + std::to_string(kMaxAddressLength) + ")";
  // Read as unsigned, bytes from 0x80 up compare as large values and are caught by the second
  // test.
  for (unsigned char c : a)
    if (c <= 0x20 || c >= 0x7F) return "a control, space or non-ASCII character in the address";
  const size_t colon = a.find(':');
  if (colon == std::string_view::npos || colon == 0 || !alpha(a[0])) return "no scheme";
  std::string scheme;
  for (char c : a.substr(0, colon)) {
    if (!alpha(c) && !digit(c) && c != '+' && c != '-' && c != '.') return "no scheme";
    // Lower-casing lets "HTTPS" match the comparisons below.
    scheme += lower(c);
  }
  const bool web = scheme == "http" || scheme == "https";
  if (!web && !(use == AddressUse::Open && scheme == "market"))
    return "scheme '" + scheme + "' (only http and https" + std::string(use == AddressUse::Open ? " and market" : "") +
           ")";
  std::string_view rest = a.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return "no '//' and host after '" + scheme + ":'";
  rest.remove_prefix(2);
  // With no delimiter find_first_of gives npos, which min turns into the whole length. For
  // "example.com:8080/a" the authority ends at 16.
  const size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
  const std::string_view authority = rest.substr(0, authorityEnd);
  if (authority.find('@') != std::string_view::npos) return "a user name or password in the address";
  std::string_view host = authority;
  // The port follows the last ':' outside an IPv6 address's brackets.
  const size_t bracket = authority.rfind(']');
  const size_t portColon = authority.rfind(':');
  // In "[::1]:80" the last ':' is at 5, after the bracket at 4, so a port follows. In "[::1]" it
  // is at 2 and belongs to the host.
  if (portColon != std::string_view::npos && (bracket == std::string_view::npos || portColon > bracket)) {
    const std::string_view port = authority.substr(portColon + 1);
    host = authority.substr(0, portColon);
    if (!web) return "a port in a store address";
    // One to five digits keep stoi from throwing: the largest value it can see is 99999.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), digit)) return "a bad port";
    const int p = std::stoi(std::string(port));
    if (p < 1 || p > 65535) return "a bad port";
  }
  if (std::string why = hostError(host); !why.empty()) return why;
  const std::string_view tail = rest.substr(authorityEnd);
  for (size_t i = 0; i < tail.size(); ++i) {
    if (tail[i] == '%') {
      // Both digits must lie inside the tail, so "%4" at the very end is refused before anything
      // past it is read.
      if (i + 2 >= tail.size() || !hex(tail[i + 1]) || !hex(tail[i + 2])) return "a '%' without two hex digits";
      i += 2;
    } else if (!urlChar(tail[i])) {
      return std::string("the character '") + tail[i] + "' in the address";
    }
  }
  return {};
}

}  // namespace ys
