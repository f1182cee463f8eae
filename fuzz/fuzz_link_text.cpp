// Texts downloaded for the cross-promotion tiles (their link and show status): logged, written
// to the transcript and, for a link, opened; hostile addresses are refused by the one check.
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/core/application.h"
#include "platform/core/web_address.h"
#include "platform/web/http_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ys::fuzz::QuietEngine* quiet = new ys::fuzz::QuietEngine;
  (void)quiet;
  const std::string t = ys::fuzz::text(data, size);
  ys::log::info(t);  // the status text goes to the log as it came
  const bool open = ys::isWebAddress(t, ys::AddressUse::Open);
  const bool fetch = ys::isWebAddress(t, ys::AddressUse::Fetch);
  if (fetch && !open) std::abort();  // whatever may be fetched may be opened
  if (fetch != ys::HttpClient::allowedAddress(t)) std::abort();
  if (ys::Application::openURL(t) != open) std::abort();
  return 0;
}
